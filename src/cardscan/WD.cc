// Western Digital / Paradise PVGA1 and WD90Cxx family.
#include "Probe.h"

int Probe_WD(int *Chipset)
{
    int result = 0;
    // The CRTC index port follows the adapter's colour or mono setting: a base of 0x3D0 gives
    // 0x3D4, a base of 0x3B0 gives 0x3B4.
    int CRTC = vgaIOBase + 4;

    int oldGR0F = rdinx(VGA_GC_INDEX, 0x0F);

    // GR 09 must be locked with the PR5 key cleared and open with it set.
    modinx(VGA_GC_INDEX, 0x0F, 0x17, 0x00);
    // Both halves of the lock test must agree before *Chipset is written; on any other outcome the
    // function returns 0 and leaves *Chipset as the caller had it.
    if (!testinx2(VGA_GC_INDEX, 0x09, 0x7F)) {
        wrinx(VGA_GC_INDEX, 0x0F, 0x05);
        if (testinx2(VGA_GC_INDEX, 0x09, 0x7F)) {
            int id;
            result = 1;
            // Saved before the write that changes it, because every later test runs with the new
            // CR 29 value in place.
            int oldCR29 = rdinx(CRTC, 0x29);
            modinx(CRTC, 0x29, 0x8F, 0x85);
            if (!testinx(CRTC, 0x2B)) {
                id = MAKE_CHIP(VENDOR_WD, 0, CLASS_VGA);
            } else {
                int oldSR06 = rdinx(VGA_SEQ_INDEX, 0x06);
                wrinx(VGA_SEQ_INDEX, 0x06, 0x48);
                if (!testinx2(VGA_SEQ_INDEX, 0x07, 0xF0)) {
                    id = MAKE_CHIP(VENDOR_WD, 1, CLASS_VGA);
                } else if (!testinx(VGA_SEQ_INDEX, 0x10)) {
                    if (testinx2(CRTC, 0x31, 0x68))
                        id = MAKE_CHIP(VENDOR_WD, 6, CLASS_VGA);
                    else if (testinx2(CRTC, 0x31, 0x90))
                        id = MAKE_CHIP(VENDOR_WD, 5, CLASS_VGA);
                    else
                        id = MAKE_CHIP(VENDOR_WD, 4, CLASS_VGA);
                    // Left as the chip expects it afterwards, not restored.
                    wrinx(CRTC, 0x34, 0xA6);
                    // CR 34 ends as 0xA6 if CR 32 reads 0 after the write above, and as 0x00
                    // otherwise.
                    if (rdinx(CRTC, 0x32) != 0)
                        wrinx(CRTC, 0x34, 0x00);
                } else if (testinx(VGA_SEQ_INDEX, 0x25)) {
                    id = MAKE_CHIP(VENDOR_WD, 7, CLASS_VGA);
                } else if (testinx2(VGA_SEQ_INDEX, 0x14, 0x0F)) {
                    // Unlike the branch for ids 4 to 6, this one puts CR 34 back, so 0xA0 holds
                    // just while 8, 9 and 10 are told apart.
                    int oldCR34 = rdinx(CRTC, 0x34);
                    wrinx(CRTC, 0x34, 0xA0);
                    if (testinx(CRTC, 0x31))
                        id = MAKE_CHIP(VENDOR_WD, 8, CLASS_VGA);
                    else if (rdinx(CRTC, 0x37) == 0x31)
                        id = MAKE_CHIP(VENDOR_WD, 10, CLASS_VGA);
                    else
                        id = MAKE_CHIP(VENDOR_WD, 9, CLASS_VGA);
                    wrinx(CRTC, 0x34, oldCR34);
                } else {
                    if (!testinx2(VGA_SEQ_INDEX, 0x10, 0x04))
                        id = MAKE_CHIP(VENDOR_WD, 2, CLASS_VGA);
                    else
                        id = MAKE_CHIP(VENDOR_WD, 3, CLASS_VGA);
                }
                // Registers go back in the reverse order of their change: SR 06, then CR 29, then
                // GR 0F, so the inner ones are rewritten while the outer ones still hold their
                // probing values.
                wrinx(VGA_SEQ_INDEX, 0x06, oldSR06);
            }
            *Chipset = id;
            wrinx(CRTC, 0x29, oldCR29);
        }
    }

    // Reached on the failing paths too, since GR 0F was changed before the first test.
    wrinx(VGA_GC_INDEX, 0x0F, oldGR0F);
    return result;
}

int WDMemory(void)
{
    return -1;
}

ProbeDescriptor WD_Descriptor = {
    .name = "WD",
    .probe = Probe_WD,
    .memory_size = WDMemory,
    .reads_bios = 0,
    .probe_coprocessors = 0,
};
