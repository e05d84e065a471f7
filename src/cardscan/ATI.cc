// ATI 18800 / 28800 family, recognised by its video BIOS.
#include <stdio.h>
#include <string.h>
#include "Probe.h"

// Needs the nine-byte signature at BIOS offset 0x31, then '3' and '1' at 0x40; the byte at 0x43
// picks the id, so '5' there gives 0x30504. *Chipset is written only on success.
int Probe_ATI(int *Chipset)
{
    unsigned char sig[9];
    unsigned char data[4];

    if (ReadBIOS(0x31, sig, 9) != 9) {
        fprintf(stderr, "%s: Failed to read ATI signature\n", MyName);
        return 0;
    }
    if (memcmp(sig, "761295520", 9) != 0)
        return 0;
    if (ReadBIOS(0x40, data, 4) != 4) {
        fprintf(stderr, "%s: Failed to read ATI BIOS data\n", MyName);
        return 0;
    }
    if (data[0] != '3' || data[1] != '1')
        return 0;

    int id;
    switch (data[3]) {
    case '1': id = 0x30104; break;
    case '2': id = 0x30204; break;
    case '3': id = 0x30304; break;
    case '4': id = 0x30404; break;
    case '5': id = 0x30504; break;
    case 'a': id = 0x30604; break;
    case 'c': id = 0x30704; break;
    // An unlisted byte still counts as a found chip, under the general id 0x30004.
    default:  id = 0x30004; break;
    }
    *Chipset = id;
    return 1;
}

ProbeDescriptor ATI_Descriptor = {
    "ATI", Probe_ATI, NullEntry, NULL, 0, 0, 1, 1,
};
