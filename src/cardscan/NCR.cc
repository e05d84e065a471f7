// NCR 77C2x family.
#include "Probe.h"

// Shared by the enable and disable calls and by the descriptor.
static unsigned short Ports[] = {0x3C4, 0x3C5};
#define NUMPORTS (sizeof(Ports) / sizeof(Ports[0]))

int Probe_NCR(int *Chipset)
{
    EnableIOPorts(NUMPORTS, Ports);
    if (!testinx2(0x3C4, 0x05, 0x05)) {
        DisableIOPorts(NUMPORTS, Ports);
        return 0;
    }

    int result = 0;
    int oldSR05 = rdinx(0x3C4, 0x05);
    // SR 10 must be locked with SR 05 = 0 and open with SR 05 = 1.
    wrinx(0x3C4, 0x05, 0x00);
    if (!testinx(0x3C4, 0x10)) {
        wrinx(0x3C4, 0x05, 0x01);
        if (testinx(0x3C4, 0x10)) {
            result = 1;
            // The high four bits of SR 08 are the revision. A value of 0x20 gives 2 and id
            // 0xA0304: row 10, column 3 of SVGA_Names, "NCR 77C22E". Revisions 3 to 7 get column
            // 0, "chipset unknown".
            int rev = (rdinx(0x3C4, 0x08) >> 4) & 0x0F;
            int id;
            if (rev == 0)
                id = 0xA0204;
            else if (rev == 1)
                id = 0xA0104;
            else if (rev == 2)
                id = 0xA0304;
            else if (rev >= 8)
                id = 0xA0404;
            else
                id = 0xA0004;
            *Chipset = id;
        }
    }
    // Reached whether or not the lock test passed, so SR 05 gets its old value back.
    wrinx(0x3C4, 0x05, oldSR05);
    DisableIOPorts(NUMPORTS, Ports);
    return result;
}

ProbeDescriptor NCR_Descriptor = {
    "NCR", Probe_NCR, NullEntry, Ports, NUMPORTS, 0, 0, 0,
};
