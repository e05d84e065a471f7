#include "Probe.h"
#include "Trace.h"

// A CGA (6845) at 0x3D4 has cursor-low; the MCGA's CRTC also has register 0x13.
int Probe_CGA(int *id)
{
    int found = 0;
    int saved = rdinx(VGA_CRTC_INDEX_COLOR, CRTC_CURSOR_LOW);
    if (testinx2(VGA_CRTC_INDEX_COLOR, CRTC_CURSOR_LOW, 0xFF)) {
        *id = testinx2(VGA_CRTC_INDEX_COLOR, CRTC_OFFSET, 0xFF) ? CLASS_MCGA : CLASS_CGA;
        found = 1;
    }
    wrinx(VGA_CRTC_INDEX_COLOR, CRTC_CURSOR_LOW, saved);
    Trace_Note(!found                ? "→ no CGA at 0x3D4"
               : *id == CLASS_MCGA   ? "→ MCGA at 0x3D4"
                                     : "→ CGA at 0x3D4");
    return found;
}
