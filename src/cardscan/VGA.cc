#include "Probe.h"
#include "Trace.h"

ProbeDescriptor VGA_Descriptor = {
    .name = "VGA",
    .probe = Probe_VGA,
    .memory_size = NullEntry,
    .reads_bios = 0,
    .probe_coprocessors = 0,
};

// Only a VGA can read back its attribute controller: flip the colour-select
// register (index 0x14, palette address source set) and look.
int Probe_VGA(int *id)
{
    int saved = rdinx(VGA_ATTR_INDEX, ATTR_PALETTE_SOURCE | ATTR_COLOR_SELECT);
    outp(VGA_ATTR_INDEX, saved ^ 0x0F);
    int now = rdinx(VGA_ATTR_INDEX, ATTR_PALETTE_SOURCE | ATTR_COLOR_SELECT);
    outp(VGA_ATTR_INDEX, saved);
    if (now == (saved ^ 0x0F)) {
        *id = CLASS_VGA;
        Trace_Note("→ VGA (AR14 kept 0x%02X)", now);
        return 1;
    }
    return 0;
}
