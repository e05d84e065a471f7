#include "Probe.h"
#include "Trace.h"

// An MDA: the cursor-low register of the 6845 at 0x3B4 holds all 8 bits.
int Probe_MDA(int *id)
{
    int found = 0;
    int saved = rdinx(0x3B4, 0x0F);
    if (testinx2(0x3B4, 0x0F, 0xFF)) {
        *id = CLASS_MDA;
        found = 1;
    }
    wrinx(0x3B4, 0x0F, saved);
    Trace_Note(found ? "→ MDA at 0x3B4" : "→ no MDA at 0x3B4");
    return found;
}
