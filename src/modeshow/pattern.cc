// What the user sees: the test pattern, the resolution banner and the
// three drawing demos.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bitmap.h"
#include "mode_test.h"
#include "numbers.h"

// Draws the colour pattern, a resolution banner built from 32-pixel glyphs and three moving demos
// on the output that pflags, HWroutines and pSIScreen point at. init_graphics has to run first,
// since size, depth and basic pixels come from its globals. The foreground colour persists between
// calls, so the drawing routines set it before they paint. A character's place in glyph_map is the
// number of its glyph in bdata.
const char glyph_map[17] = "0123456789@Hixz ";
SIBitmap bmap = {1, 1, 32, 32, 0, 0, nullptr, 0};

namespace {

// Without an area copy in the module this does nothing, and BitBltDemo shows just its black box.
void copy_area(int sx, int sy, int dx, int dy, int w, int h)
{
    if (!HWroutines->copy_area)
        return;
    ModuleCall c;
    HWroutines->copy_area(sx, sy, dx, dy, w, h);
}

// Stacks three ramps from dark to bright: grey, red and green. v must not be null.
void graded_bands(const SIVisual *v, int R, int B)
{
    // Rows 15 to B are B - 14 rows, split in three; 768 lines give B = 753 and bands of 246.
    int band = (B - 14) / 3;
    int nr = component_size(v->red_mask, v->red_shift);
    int ng = component_size(v->green_mask, v->green_shift);
    int nb = component_size(v->blue_mask, v->blue_shift);
    int nmin = nr < ng ? nr : ng;
    if (nb < nmin)
        nmin = nb;
    // One-level components and short bands would divide by zero below.
    int stripe = nmin > 1 ? (band - 1) / (nmin - 1) : band - 1;
    // y advances by stripe in the loop below, which would not end with a stripe of 0.
    if (stripe < 1)
        stripe = 1;
    // With 5, 6 and 5 bits and a band of 246, stripe is 245 / 31 = 7 and levels is 245 / 8 = 30,
    // so red, green and blue step by 1, 2 and 1.
    int levels = (band - 1) / (stripe + 1);
    if (levels < 1)
        levels = 1;
    int rstep = nr / levels, gstep = ng / levels, bstep = nb / levels;
    int half = static_cast<int>(levels * 0.5 + 0.5);
    // Counts the components whose division left at least half a level over; when two or more did,
    // all three steps are rounded up together.
    int big = (nr % levels >= half) + (ng % levels >= half) + (nb % levels >= half);
    if (big >= 2) {
        ++rstep;
        ++gstep;
        ++bstep;
    }
    for (int s = 0; s < 3; ++s) {
        int r = 0, g = 0, b = 0;
        for (int y = 15 + s * band; y <= 14 + (s + 1) * band; y += stripe) {
            int32_t pixel;
            if (s == 0) {
                pixel = (r << v->red_shift) + (g << v->green_shift) + (b << v->blue_shift);
                r += rstep;
                g += gstep;
                b += bstep;
            } else if (s == 1) {
                pixel = r << v->red_shift;
                r += rstep;
            } else {
                pixel = g << v->green_shift;
                g += gstep;
            }
            set_fg(pixel);
            // Reaches one row into the next stripe, which then paints over it.
            fill_rect(15, y, R, y + stripe);
            // Held at the top level, because a larger value would carry into the neighbouring
            // component's bits.
            if (r >= nr)
                r = nr - 1;
            if (g >= ng)
                g = ng - 1;
            if (b >= nb)
                b = nb - 1;
        }
    }
}

} // namespace

void test_pattern(void)
{
    const int W = screenWidth, H = screenHeight;
    // Leaves 15 pixels on each side, inside the 10-pixel white border draw_picture has laid down.
    const int R = W - 15, B = H - 15;
    const SIVisual *v = pflags->visual;
    const int vclass = v ? v->c_class : -1;

    set_fg(whitePixel);
    if (vclass == SI_StaticColor) {
        // With 480 lines h is 150: white covers rows 15 to 165, red 166 to 316 and green 317 to
        // 465.
        int h = (B - 15) / 3;
        set_fg(whitePixel);
        fill_rect(15, 15, R, 15 + h);
        set_fg(redPixel);
        fill_rect(15, 16 + h, R, 16 + 2 * h);
        set_fg(greenPixel);
        fill_rect(15, 17 + 2 * h, R, B);
    } else if (vclass == SI_TrueColor || vclass == SI_DirectColor) {
        graded_bands(v, R, B);
    }

    if (!(vclass == SI_StaticColor || vclass == SI_TrueColor || vclass == SI_DirectColor) ||
        !is_getcolormap_avail) {
        // A width of 30 would divide by zero, and a smaller one would give negative pixels. At 640
        // pixels and 256 colours, row 255 gets 240 * 255 / 610 = 100.
        if (W - 30 > 0)
            for (int y = 15; y < B; y += 8) {
                // 64-bit: (colors - 1) times a line number overflows int.
                set_fg(static_cast<int32_t>(static_cast<int64_t>(y - 15) * (colors - 1) / (W - 30)));
                fill_rect(15, y, R, y + 8);
            }
    }

    set_fg(whitePixel);
    draw_line(15, 15, 15, B);
    draw_line(15, 15, R, 15);
    draw_line(15, B, R, B);
    draw_line(R, 15, R, B);

    // Exclusive or with white changes whatever lies beneath, so the grid shows on light and dark
    // alike; where two lines cross, the second undoes the first.
    set_rop(SI_GX_XOR);
    for (int x = 15; x < R; x += 32)
        draw_line(x, 15, x, B);
    for (int y = 15; y < B; y += 32)
        draw_line(15, y, R, y);
    // Needed before the diagonals, which would otherwise be combined with the picture as well.
    set_rop(SI_GX_COPY);

    set_fg(whitePixel);
    draw_line(0, 0, W, H);
    draw_line(W, 0, 0, H);
    draw_line(0, H / 2, W, H / 2);
    draw_line(W / 2, 0, W / 2, H);
}

void display_resoln(void)
{
    if (pflags->bitmap_caps == 0)
        return;
    const int W = screenWidth, H = screenHeight;
    const ScreenConfig *cfg = pSIScreen->config;

    // A configured refresh rate wins over the one derived from the monitor; a result of 0 or below
    // leaves the rate out of the banner.
    int rate = 0;
    const double rr = cfg->refresh_rate;
    if (rr != 0) {
        // Truncated; a rate beyond an int (or not a number) is held to one.
        rate = rr != rr ? 0 : rr >= INT_MAX ? INT_MAX : rr <= INT_MIN ? INT_MIN : static_cast<int>(rr);
    } else {
        rate = dpy::monitor_name_rate(cfg->monitor);
    }

    char text[80];
    if (rate > 0)
        snprintf(text, sizeof text, rate > 85 ? " %dx%dx%d @%di Hz " : " %dx%dx%d @%d Hz ", W, H,
                 depth, rate);
    else
        snprintf(text, sizeof text, " %dx%dx%d ", W, H, depth);

    int len = static_cast<int>(strlen(text));
    int index[80];
    for (int i = 0; i < len; ++i) {
        const char *at = strchr(glyph_map, text[i]);
        // Characters without a glyph are shown as the blank, number 15.
        index[i] = at ? static_cast<int>(at - glyph_map) : 15;
    }

    set_fg(blackPixel);
    // " 640x480x8 @60 Hz " has 18 characters, so tw is 576 and x0 is 320 - 288 = 32. The box is 64
    // high and the glyphs 32, which leaves 16 black rows above and below.
    int tw = 32 * len, x0 = W / 2 - tw / 2, top = H / 2 - 32;
    if ((pflags->fill_caps & SI_FILL_RECT_CAPS) && HWroutines->fill_rects) {
        ModuleCall c;
        SIRect r;
        r.x = static_cast<int16_t>(x0);
        r.y = static_cast<int16_t>(top);
        if (pflags->module_version == 0) {
            r.w = static_cast<int16_t>(x0 + tw);
            r.h = static_cast<int16_t>(top + 64);
            reinterpret_cast<SIFillRectsOldFunc>(HWroutines->fill_rects)(1, &r);
        } else {
            r.w = static_cast<int16_t>(tw);
            r.h = 64;
            reinterpret_cast<SIFillRectsFunc>(HWroutines->fill_rects)(0, 0, 1, &r);
        }
    }

    set_fg(whitePixel);
    if (!HWroutines->draw_bitmap)
        return;
    for (int i = 0; i < len; ++i) {
        // A 32 by 32 glyph at one bit per pixel takes 128 bytes, so glyph 10, the @, starts at
        // byte 1280.
        bmap.bptr = bdata.data() + 128 * index[i];
        ModuleCall c;
        HWroutines->draw_bitmap(&bmap, 0, 0, x0 + 32 * i, H / 2 - 16, 32, 32, 0, 1);
    }
}

void BitBltDemo(int W, int H, int n)
{
    if (n < 1)
        return;
    int x0 = W / 16, y0 = H / 16, xmax = 7 * W / 16, ymax = 7 * H / 16;
    set_fg(blackPixel);
    fill_rect(x0, y0, xmax, ymax);
    // Picks up the block from the middle of the screen, where the pattern's diagonals cross.
    copy_area((W - x0) / 2, (H - y0) / 2, x0, y0, x0, y0);
    int x = x0, y = y0, dx = 3, dy = 1;
    for (int i = 0; i < n; ++i) {
        // Turns round before a step would leave the box. At W = 1024, x0 is 64 and xmax 448: from
        // x = 382 the block would end at 385 + 64 = 449, so dx becomes -3.
        if (x + dx < x0 || x + dx + x0 > xmax)
            dx = -dx;
        if (y + dy < y0 || y + dy + y0 > ymax)
            dy = -dy;
        // Source and destination overlap, so the picture survives only if the module orders its
        // copy accordingly.
        copy_area(x, y, x + dx, y + dy, x0, y0);
        x += dx;
        y += dy;
    }
}

void LinesDemo(int W, int H, int n)
{
    if (n < 1)
        return;
    int x0 = 9 * W / 16, y0 = H / 16, x1 = 15 * W / 16, y1 = 7 * H / 16;
    set_fg(blackPixel);
    fill_rect(x0, y0, x1, y1);
    int w = x1 - x0, h = y1 - y0;
    // A fixed seed repeats the same lines in each run; ScrollDemo continues the sequence when it
    // runs next.
    srand(0);
    if (w <= 0 || h <= 0)
        return;
    for (int i = 0; i < n; ++i) {
        set_fg(i % colors);
        // Drawn in separate statements because C++ leaves the evaluation order of function
        // arguments open.
        int r1 = rand();
        int r2 = rand();
        int r3 = rand();
        int r4 = rand();
        draw_line(x0 + r4 % w, y0 + r3 % h, x0 + r2 % w, y0 + r1 % h);
    }
}

void ScrollDemo(int W, int H, int m)
{
    if (m < 1)
        return;
    int x0 = W / 16, y0 = 9 * H / 16, x1 = 7 * W / 16, y1 = 15 * H / 16;
    set_fg(whitePixel);
    fill_rect(x0, y0, x1, y1);
    int sw = 6 * W / 16, sh = 6 * H / 16 - 7, most = sw / 5;
    for (int i = 0; i < m; ++i) {
        set_fg(blackPixel);
        // A very narrow screen makes most 0, which cannot be a divisor.
        int k = most > 0 ? rand() % most : 0;
        // The pieces are 5 pixels wide and touch, so they form one black bar of random length.
        for (int j = 0; j < k; ++j)
            fill_rect(x0 + 5 + 5 * j, y1 - 7, x0 + 9 + 5 * j, y1 - 1);
        // Moves the box up 7 rows, dropping the oldest bar; the bottom strip is then whitened for
        // the next one.
        copy_area(x0, y0 + 7, x0, y0, sw, sh);
        set_fg(whitePixel);
        fill_rect(x0, y1 - 7, x1, y1);
    }
}
