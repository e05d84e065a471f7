#include "Probe.h"
#include "Trace.h"

// An MDA: the cursor-low register of the 6845 at 0x3B4 holds all 8 bits.
int Probe_MDA(int *id)
{
    int found = 0;
    int saved = rdinx(VGA_CRTC_INDEX_MONO, CRTC_CURSOR_LOW);
    if (testinx2(VGA_CRTC_INDEX_MONO, CRTC_CURSOR_LOW, 0xFF)) {
        *id = CLASS_MDA;
        found = 1;
    }
    wrinx(VGA_CRTC_INDEX_MONO, CRTC_CURSOR_LOW, saved);
    Trace_Note(found ? "→ MDA at 0x3B4" : "→ no MDA at 0x3B4");
    return found;
}
