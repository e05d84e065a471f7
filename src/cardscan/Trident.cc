// Trident 8800 / 8900 / 9000 family.
#include "Probe.h"
#include "Trace.h"

int Probe_Trident(int *Chipset)
{
    // Writing SR 0B selects the "old" register bank; reading it back gives
    // the version and switches to the "new" bank.
    int oldSR0B = rdinx(VGA_SEQ_INDEX, 0x0B);
    wrinx(VGA_SEQ_INDEX, 0x0B, 0x00);
    // wrinx has left index 0x0B selected, so the data port alone gives the version. This read must
    // precede the SR0E access, as it is what switches to the new bank.
    int version = inp(VGA_SEQ_DATA);

    // In the new bank bit 1 of SR 0E is written inverted.
    int held = rdinx(VGA_SEQ_INDEX, 0x0E);
    outp(VGA_SEQ_DATA, 0x00);
    int test = inp(VGA_SEQ_DATA);
    // Undoes the inversion: if SR0E read 0x02, writing 0x00 makes it read 0x02 again.
    outp(VGA_SEQ_DATA, held ^ 0x02);

    wrinx(VGA_SEQ_INDEX, 0x0B, oldSR0B);
    Trace_Note("version 0x%02X; SR0E test byte 0x%02X, low bits 0x%X (a Trident gives 0x2)",
               version, test, test & 0x0F);

    if ((test & 0x0F) != 0x02) {
        return 0;
    }

    int id;
    // The SR0E test has already settled that this is a Trident, so an unlisted version still
    // counts as found, with chip 0.
    switch (version) {
    case 0x01: id = MAKE_CHIP(VENDOR_TRIDENT, 1, CLASS_VGA); break;
    case 0x02: id = MAKE_CHIP(VENDOR_TRIDENT, 2, CLASS_VGA); break;
    case 0x03: id = MAKE_CHIP(VENDOR_TRIDENT, 3, CLASS_VGA); break;
    case 0x04:
    case 0x13: id = MAKE_CHIP(VENDOR_TRIDENT, 4, CLASS_VGA); break;
    case 0x33: id = MAKE_CHIP(VENDOR_TRIDENT, 5, CLASS_VGA); break;
    case 0x23: id = MAKE_CHIP(VENDOR_TRIDENT, 6, CLASS_VGA); break;
    case 0x93: id = MAKE_CHIP(VENDOR_TRIDENT, 7, CLASS_VGA); break;
    case 0x83: id = MAKE_CHIP(VENDOR_TRIDENT, 8, CLASS_VGA); break;
    default:   id = MAKE_CHIP(VENDOR_TRIDENT, 0, CLASS_VGA); break;
    }
    *Chipset = id;
    return 1;
}

// Bit 0 of Miscellaneous Output tells which CRTC address is live. The low two bits of CR1F then
// pick the size in KB, so 2 gives 768.
int TridentMemory(void)
{
    int base = (inp(VGA_MISC_READ) & 0x01) ? VGA_COLOR_BASE : VGA_MONO_BASE;
    outp(base + 4, 0x1F);
    static const int sizes[4] = {256, 512, 768, 1024};
    return sizes[inp(base + 5) & 0x03];
}

ProbeDescriptor Trident_Descriptor = {
    .name = "Trident",
    .probe = Probe_Trident,
    .memory_size = TridentMemory,
    .reads_bios = 0,
    .probe_coprocessors = 0,
};
