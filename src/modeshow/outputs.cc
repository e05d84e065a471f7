// A test of several outputs: the slots the module lit, drawing on one of
// them at a time, and the name of each output above its banner.
#include <ctype.h>
#include <string.h>

#include "mode_test.h"
#include "vconfig.h"

namespace {

// Upper-case letters, digits and "-" on a 5 x 7 grid: the characters of
// the kernel's connector names.
constexpr int kGridW = 5, kGridH = 7;
struct Glyph {
    char c;
    const char *rows[kGridH];
};
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
};

const Glyph *glyph(char c)
{
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    for (const Glyph &g : kGlyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

// The 32 x 32 bitmap of two characters side by side, each grid square 2
// pixels wide and 3 high, in the banner font's layout.
void pair(char a, char b, unsigned char out[128])
{
    memset(out, 0, 128);
    const Glyph *both[2] = {glyph(a), glyph(b)};
    for (int half = 0; half < 2; ++half)
        for (int r = 0; both[half] && r < kGridH; ++r)
            for (int c = 0; c < kGridW; ++c)
                if (both[half]->rows[r][c] == '#')
                    for (int dy = 0; dy < 3; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            int y = 5 + 3 * r + dy, x = 16 * half + 3 + 2 * c + dx;
                            out[y * 4 + x / 8] |= static_cast<unsigned char>(1u << (x % 8));
                        }
}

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
        pair(text[2 * i], text[2 * i + 1], bits);
        SIBitmap b = bmap;
        b.bptr = bits;
        ModuleCall c;
        HWroutines->draw_bitmap(&b, 0, 0, x0 + 32 * i, top + 4, 32, 32, 0, 1);
    }
}
