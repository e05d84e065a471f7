// NCR 77C2x family.
#include "Probe.h"

int Probe_NCR(int *Chipset)
{
    if (!testinx2(VGA_SEQ_INDEX, 0x05, 0x05)) {
        return 0;
    }

    int result = 0;
    // Saved before the lock test overwrites it; line order matters because both outcomes restore
    // this value at the end.
    int oldSR05 = rdinx(VGA_SEQ_INDEX, 0x05);
    // SR 10 must be locked with SR 05 = 0 and open with SR 05 = 1.
    wrinx(VGA_SEQ_INDEX, 0x05, 0x00);
    // A register that still accepts writes while locked rules the family out, and result stays 0.
    if (!testinx(VGA_SEQ_INDEX, 0x10)) {
        wrinx(VGA_SEQ_INDEX, 0x05, 0x01);
        if (testinx(VGA_SEQ_INDEX, 0x10)) {
            result = 1;
            // The revision is the high nibble: 0x2F gives 2, hence chip number 3. Revisions 3 to 7
            // fall through to number 0.
            int rev = (rdinx(VGA_SEQ_INDEX, 0x08) >> 4) & 0x0F;
            int id;
            if (rev == 0)
                id = MAKE_CHIP(VENDOR_NCR, 2, CLASS_VGA);
            else if (rev == 1)
                id = MAKE_CHIP(VENDOR_NCR, 1, CLASS_VGA);
            else if (rev == 2)
                id = MAKE_CHIP(VENDOR_NCR, 3, CLASS_VGA);
            else if (rev >= 8)
                id = MAKE_CHIP(VENDOR_NCR, 4, CLASS_VGA);
            else
                id = MAKE_CHIP(VENDOR_NCR, 0, CLASS_VGA);
            *Chipset = id;
        }
    }
    wrinx(VGA_SEQ_INDEX, 0x05, oldSR05);
    return result;
}

ProbeDescriptor NCR_Descriptor = {
    .name = "NCR",
    .probe = Probe_NCR,
    .memory_size = NullEntry,
    .reads_bios = 0,
    .probe_coprocessors = 0,
};
