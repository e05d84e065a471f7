// A test of several outputs: the slots the module lit, drawing on one of
// them at a time, and the name of each output above its banner.
#include "mode_test.h"
#include "vconfig.h"

namespace {

SIFlags *flags_of(int slot)
{
    return static_cast<SIFlags *>(siscreens[slot].flags);
}

} // namespace

int modeshow_lit_outputs(int blocks, int lit[SI_MAX_SCREENS])
{
    int n = 0;
    for (int i = 0; i < blocks && i < SI_MAX_SCREENS; ++i) {
        const SIFunctions *f = static_cast<const SIFunctions *>(siscreens[i].funcs);
        if (i == 0 || (siscreens[i].config && flags_of(i) && flags_of(i)->width > 0 && f && f->fill_rects))
            lit[n++] = i;
    }
    return n;
}

void modeshow_use_output(int slot)
{
    pSIScreen = &siscreens[slot];
    pflags = flags_of(slot);
    HWroutines = static_cast<SIFunctions *>(siscreens[slot].funcs);
}

void display_output_name(void)
{
    const char *name = pflags->output_name;
    if (!name)
        return;
    // Taller than the question's letters: grid squares 3 pixels high.
    draw_letter_line(name, screenHeight / 2 - 32 - 44, 3, 5);
}
