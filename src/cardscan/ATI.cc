// ATI 18800 / 28800 family, recognised by its video BIOS.
#include <stdio.h>
#include <string.h>
#include "Probe.h"

// Recognises the ATI family from the video BIOS alone. A nine-byte signature at offset 0x31 has to
// match, then four bytes at 0x40 must start with '3' and '1', and the fourth picks the chip
// number. A short read or a mismatch returns 0 and leaves *Chipset as it was.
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
    // An unlisted code still counts as a find, under chip number 0: 'c' gives 7, while 'b' falls
    // to the default.
    switch (data[3]) {
    case '1': id = MAKE_CHIP(VENDOR_ATI, 1, CLASS_VGA); break;
    case '2': id = MAKE_CHIP(VENDOR_ATI, 2, CLASS_VGA); break;
    case '3': id = MAKE_CHIP(VENDOR_ATI, 3, CLASS_VGA); break;
    case '4': id = MAKE_CHIP(VENDOR_ATI, 4, CLASS_VGA); break;
    case '5': id = MAKE_CHIP(VENDOR_ATI, 5, CLASS_VGA); break;
    case 'a': id = MAKE_CHIP(VENDOR_ATI, 6, CLASS_VGA); break;
    case 'c': id = MAKE_CHIP(VENDOR_ATI, 7, CLASS_VGA); break;
    default:  id = MAKE_CHIP(VENDOR_ATI, 0, CLASS_VGA); break;
    }
    *Chipset = id;
    return 1;
}

ProbeDescriptor ATI_Descriptor = {
    .name = "ATI",
    .probe = Probe_ATI,
    .memory_size = NullEntry,
    .reads_bios = 1,
    .probe_coprocessors = 1,
};
