// IBM 8514/A and true clones.
#include "Probe.h"

int Probe_8514(int *Chipset)
{
    int result = 0;

    // Reset the engine, then enable it, before the pattern test on the
    // error-term register (which keeps the last pattern).
    outpw(0x42E8, 0x9000);
    outpw(0x42E8, 0x5000);
    outpw(0x92E8, 0x5A5A);
    if (inpw(0x92E8) == 0x5A5A) {
        outpw(0x92E8, 0x5555);
        if (inpw(0x92E8) == 0x5555) {
            *Chipset = MAKE_CHIP(0, 0, CLASS_COPROC);
            result = 1;
        }
    }
    return result;
}

ProbeDescriptor IBM8514_Descriptor = {
    .name = "8514/A",
    .probe = Probe_8514,
    .memory_size = NullEntry,
    .reads_bios = 0,
    .probe_coprocessors = 0,
};
