// Cirrus Logic CL-GD542x / 543x family.
#include "Probe.h"
#include "Trace.h"

// Identifies the chip from CR 27 with the low two bits masked off, so 0x88 to 0x8B all give chip
// 6. A value outside the table returns 0 and leaves *Chipset alone. The memory routine does not
// use the probe's answer: it unlocks the extension registers, then decodes SR 0A, so the unlock
// has to come before that read.
int Probe_Cirrus(int *Chipset)
{
    // CR 27 (chip id) is read on the colour CRTC whatever the current base.
    outp(VGA_CRTC_INDEX_COLOR, 0x27);
    int id;
    int part = inp(VGA_CRTC_DATA_COLOR);
    switch (part & 0xFC) {
    case 0x88: id = MAKE_CHIP(VENDOR_CIRRUS, 6, CLASS_VGA); break;
    case 0x8C: id = MAKE_CHIP(VENDOR_CIRRUS, 8, CLASS_VGA); break;
    case 0x94: id = MAKE_CHIP(VENDOR_CIRRUS, 9, CLASS_VGA); break;
    case 0x90: id = MAKE_CHIP(VENDOR_CIRRUS, 10, CLASS_VGA); break;
    case 0x98: id = MAKE_CHIP(VENDOR_CIRRUS, 11, CLASS_VGA); break;
    case 0xA8: id = MAKE_CHIP(VENDOR_CIRRUS, 19, CLASS_VGA); break;
    case 0xA0: id = MAKE_CHIP(VENDOR_CIRRUS, 20, CLASS_VGA); break;
    case 0x9C: id = MAKE_CHIP(VENDOR_CIRRUS, 21, CLASS_VGA); break;
    default:
        Trace_Note("CR27 = 0x%02X, not in the table", part);
        return 0;
    }
    Trace_Note("CR27 = 0x%02X, in the table", part);
    *Chipset = id;
    return 1;
}

int CirrusMemory(void)
{
    // SR 06 = 0x12 unlocks the extension registers; it stays unlocked.
    outp(VGA_SEQ_INDEX, 0x06);
    outp(VGA_SEQ_DATA, 0x12);
    outp(VGA_CRTC_INDEX_COLOR, 0x27);
    outp(VGA_SEQ_INDEX, 0x0A);
    static const int sizes[4] = {256, 512, 1024, 2048};
    // Bits 3 and 4 pick the size in KB: a reading of 0x10 shifts down to 2, which gives 1024.
    return sizes[(inp(VGA_SEQ_DATA) >> 3) & 0x03];
}

ProbeDescriptor Cirrus_Descriptor = {
    .name = "Cirrus",
    .probe = Probe_Cirrus,
    .memory_size = CirrusMemory,
    .reads_bios = 0,
    .probe_coprocessors = 0,
};
