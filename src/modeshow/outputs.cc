// A test of several outputs: the slots the module lit, drawing on one of
// them at a time, and the name of each output above its banner.
#include <ctype.h>
#include <string.h>

#include "bitmap.h"
#include "mode_test.h"
#include "vconfig.h"

namespace {

char upper(char c) { return static_cast<char>(toupper(static_cast<unsigned char>(c))); }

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
    if (!name || pflags->bitmap_caps == 0 || !HWroutines->draw_bitmap)
        return;
    char text[40];
    size_t len = strlen(name) < 32 ? strlen(name) : 32;
    // A blank before and after, an even count.
    text[0] = ' ';
    memcpy(text + 1, name, len);
    text[len + 1] = ' ';
    text[len + 2] = ' ';
    text[len + 3] = 0;
    const int pairs = static_cast<int>(len + 2 + 1) / 2;
    const int tw = 32 * pairs, x0 = screenWidth / 2 - tw / 2, top = screenHeight / 2 - 32 - 44;

    set_fg(blackPixel);
    fill_rect(x0, top, x0 + tw, top + 40);
    set_fg(whitePixel);
    static unsigned char bits[128];
    for (int i = 0; i < pairs; ++i) {
        // Taller than the question's letters: grid squares 3 pixels high.
        prompt::pair(upper(text[2 * i]), upper(text[2 * i + 1]), bits, 3, 5);
        SIBitmap b = bmap;
        b.bptr = bits;
        ModuleCall c;
        HWroutines->draw_bitmap(&b, 0, 0, x0 + 32 * i, top + 4, 32, 32, 0, 1);
    }
}
