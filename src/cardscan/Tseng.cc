// Tseng Labs ET3000 / ET4000 / ET4000-W32 family.
#include "Probe.h"

// Set once a W32-family chip was seen; the W32 memory layout differs, so
// TsengMemory then refuses to guess.
int is_w32 = 0;

// The old values of both key ports are read before the key is written and put back in reverse
// order on every path, found or not. *Chipset is set only when the test of 0x3CD succeeds.
int Probe_Tseng(int *Chipset)
{
    int result = 0;
    int CRTC = vgaIOBase + 4;
    int ModeCtl = (inp(VGA_MISC_READ) & 0x01) ? VGA_MODE_COLOR : VGA_MODE_MONO;

    int old3BF = inp(0x3BF);
    int oldMode = inp(ModeCtl);

    // The "KEY" sequence that opens the extended registers.
    outp(0x3BF, 0x03);
    outp(ModeCtl, 0xA0);

    if (tstrg(0x3CD, 0x3F)) {
        int id;
        result = 1;
        // Narrows down by which CRTC registers exist: a fully writable CR1B means chip 0, then a
        // CR30 whose low five bits do not hold means chip 1. What remains is the W32 family.
        if (testinx(CRTC, 0x1B)) {
            id = MAKE_CHIP(VENDOR_TSENG, 0, CLASS_VGA);
        } else if (!testinx2(CRTC, 0x30, 0x1F)) {
            id = MAKE_CHIP(VENDOR_TSENG, 1, CLASS_VGA);
        } else {
            is_w32 = 1;
            // Selects index 0xEC at 0x217A; the high nibble read from 0x217B names the chip, with
            // 2 for unlisted values.
            outp(0x217A, 0xEC);
            switch (inp(0x217B) & 0xF0) {
            case 0x10: id = MAKE_CHIP(VENDOR_TSENG, 3, CLASS_VGA); break;
            case 0x20: id = MAKE_CHIP(VENDOR_TSENG, 5, CLASS_VGA); break;
            case 0x30: id = MAKE_CHIP(VENDOR_TSENG, 4, CLASS_VGA); break;
            case 0x50: id = MAKE_CHIP(VENDOR_TSENG, 6, CLASS_VGA); break;
            case 0x70: id = MAKE_CHIP(VENDOR_TSENG, 7, CLASS_VGA); break;
            default:   id = MAKE_CHIP(VENDOR_TSENG, 2, CLASS_VGA); break;
            }
        }
        *Chipset = id;
    }

    outp(ModeCtl, oldMode);
    outp(0x3BF, old3BF);
    return result;
}

// Relies on Probe_Tseng having run first, since that sets is_w32. For other chips CR37 gives the
// size: 0x83 has low bits 3 for 1024 KB, and bit 7 doubles it to 2048.
int TsengMemory(void)
{
    if (is_w32)
        return -1;
    int base = (inp(VGA_MISC_READ) & 0x01) ? VGA_COLOR_BASE : VGA_MONO_BASE;
    outp(base + 4, 0x37);
    int cfg = inp(base + 5);
    int mem;
    switch (cfg & 0x03) {
    case 1: mem = 256; break;
    case 2: mem = 512; break;
    case 3: mem = 1024; break;
    default: return -1;
    }
    if (cfg & 0x80)
        mem *= 2;
    return mem;
}

ProbeDescriptor Tseng_Descriptor = {
    .name = "Tseng",
    .probe = Probe_Tseng,
    .memory_size = TsengMemory,
    .reads_bios = 0,
    .probe_coprocessors = 0,
};
