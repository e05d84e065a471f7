#include "Probe.h"
#include "Trace.h"

// A Hercules card toggles bit 7 of the status port with the vertical retrace;
// a plain MDA leaves it alone.  Bits 4-6 then tell the model.
int Probe_Herc(int *id)
{
    int changes = 0;
    {
        TraceQuiet quiet;  // 65,537 reads: the note sums them up
        int last = inp(VGA_STATUS_MONO) & 0x80;
        for (int i = 0; i < 65536; i++) {
            int now = inp(VGA_STATUS_MONO) & 0x80;
            if (now != last)
                changes++;
            last = now;
        }
    }
    Trace_Note("0x3BA bit 7 changed %d times in 65,536 reads", changes);
    if (changes == 0) {
        Trace_Note("→ a plain MDA, no Hercules");
        return 0;
    }
    switch (inp(VGA_STATUS_MONO) & 0x70) {
    case 0x10: *id = MAKE_CHIP(0, 2, CLASS_MDA); break;  // Plus
    case 0x50: *id = MAKE_CHIP(0, 3, CLASS_MDA); break;  // InColor
    default: *id = MAKE_CHIP(0, 1, CLASS_MDA); break;    // Standard
    }
    Trace_Note("→ Hercules %s", Herc_Names[CHIP_NUMBER(*id)]);
    return 1;
}
