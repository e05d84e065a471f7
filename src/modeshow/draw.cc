// The few primitives the test draws with, and the colour set-up.
#include <signal.h>
#include <string.h>

#include <vector>

#include "mode_test.h"

// Turns the module's visual into pixel values for the basic colours, then fills rectangles and
// draws lines through the module's function table. init_graphics comes first: it reads size and
// depth, picks the colours by visual class, sends a full starting state and sets the clips. After
// that, set_fg and set_rop change one attribute of a shared record and pass it on, and fill_rect
// and draw_line draw with whatever state was sent last. Calls into the module sit inside a
// ModuleCall so that the watchdog can time them, and a function the module left null is skipped.
int32_t screenWidth, screenHeight, depth, colors;
int32_t blackPixel, whitePixel, redPixel, greenPixel, bluePixel;
int32_t steps, delta;
// Cleared when a StaticColor map cannot be read; init_graphics then loads own_palette, and
// test_pattern adds its indexed bands.
int32_t is_getcolormap_avail = 1;

namespace {

// Kept between calls: a setter changes one entry, and the mask sent along names the entries that
// count.
SIAttrs attrs;

// Entries asked of a StaticColor module; larger maps are looked at only
// this far (the basic colours of the usual fixed maps lie below).
constexpr int kMaxStaticEntries = 65536;

// True when module_version is 0, the value run_mode_test stores for the first screen before the
// module initialises. The drawing calls then cast to the older function types.
bool old_module()
{
    return pflags->module_version == 0;
}

void call_set_state(uint32_t mask)
{
    if (HWroutines->set_state) {
        ModuleCall c;
        HWroutines->set_state(0, mask, &attrs);
    }
    if (HWroutines->select_state) {
        ModuleCall c;
        HWroutines->select_state(0);
    }
}

void set_colormap(SIColor *e, int count)
{
    if (HWroutines->set_colormap) {
        ModuleCall c;
        HWroutines->set_colormap(0, 0, e, count);
    }
}

} // namespace

// A signal mask survives exec, so SIGUSR1 may arrive here blocked and would then stay pending.
void screenInit(void)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Shifts out the trailing zeros; what is left must be all ones, so that adding 1 shares no bit
// with it. 0xFF00 becomes 0xFF, and 0xFF & 0x100 is 0: accepted. 0xA000 becomes 5, and 5 & 6 is 4:
// refused.
int is_basic_color(uint16_t v)
{
    // Zero has no set bit to stop the loop below.
    if (v == 0)
        return 0;
    unsigned u = v;
    while (!(u & 1))
        u >>= 1;
    return (u & (u + 1)) == 0; // one run of ones
}

// An entry counts as red when its green and blue add up to 0 and its red bits form one run; green
// and blue work alike. The last match in the map wins. The search starts at 2 because static_color
// uses entries 0 and 1 for black and white.
void look_up_basic_colors(SIColor *entries, int count)
{
    int spare[3];
    int nspare = 0;
    redPixel = greenPixel = bluePixel = 0;
    for (int j = 2; j < count; ++j) {
        int r = static_cast<int16_t>(entries[j].red);
        int g = static_cast<int16_t>(entries[j].green);
        int b = static_cast<int16_t>(entries[j].blue);
        int s = r + g + b;
        if (s == 0)
            continue;
        if (s == r) {
            if (is_basic_color(entries[j].red))
                redPixel = j;
        } else if (s == g) {
            if (is_basic_color(entries[j].green))
                greenPixel = j;
        } else if (s == b) {
            if (is_basic_color(entries[j].blue))
                bluePixel = j;
        } else if (nspare < 3) {
            // The first three mixed colours are kept to stand in for basic ones that are not
            // found.
            spare[nspare++] = j;
        }
    }
    int next = 0;
    int32_t *basic[3] = {&redPixel, &greenPixel, &bluePixel};
    // Spares are handed out in map order; when they run out, the colour stays at pixel 0.
    for (int32_t *p : basic)
        if (*p == 0)
            *p = next < nspare ? spare[next++] : 0;
}

// Levels run from 0 to 255 and are scaled to 16 bits, so 255 becomes 65280. A level of 256 would
// wrap to 0.
void load_color(int32_t pixel, int red, int green, int blue)
{
    SIColor e;
    memset(&e, 0, sizeof e);
    e.pixel = pixel;
    e.flags = SI_COLOR_RED | SI_COLOR_GREEN | SI_COLOR_BLUE;
    e.red = static_cast<uint16_t>(red * 256);
    e.green = static_cast<uint16_t>(green * 256);
    e.blue = static_cast<uint16_t>(blue * 256);
    set_colormap(&e, 1);
}

namespace {

// A component at its highest level equals its mask, so white is the three masks together.
void true_color(const SIVisual *v)
{
    blackPixel = 0;
    whitePixel = v->red_mask | v->green_mask | v->blue_mask;
    redPixel = v->red_mask;
    greenPixel = v->green_mask;
    bluePixel = v->blue_mask;
}

// A fixed map: its colours are asked for and the basic ones picked out.
void static_color()
{
    // Black and white are taken as entries 0 and 1 without looking at the map; only the other
    // three are searched for.
    blackPixel = 0;
    whitePixel = 1;
    int count = colors < kMaxStaticEntries ? colors : kMaxStaticEntries;
    std::vector<SIColor> entries(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        entries[static_cast<size_t>(i)].pixel = i;
    // Stays 0 when the module has no get_colormap, so a missing function and a failing one both
    // lead to own_palette.
    int ok = 0;
    if (HWroutines->get_colormap) {
        ModuleCall c;
        ok = HWroutines->get_colormap(0, 0, entries.data(), count);
    }
    if (!ok)
        is_getcolormap_avail = 0;
    else
        look_up_basic_colors(entries.data(), count);
}

// A linear ramp in each component's map, red first.
void direct_color(const SIVisual *v)
{
    const int32_t masks[3] = {v->red_mask, v->green_mask, v->blue_mask};
    const int32_t shifts[3] = {v->red_shift, v->green_shift, v->blue_shift};
    const int16_t sel[3] = {SI_COLOR_RED, SI_COLOR_GREEN, SI_COLOR_BLUE};
    for (int k = 0; k < 3; ++k) {
        int n = component_size(masks[k], shifts[k]);
        for (int i = 0; i < n; ++i) {
            SIColor e;
            memset(&e, 0, sizeof e);
            e.pixel = i;
            e.flags = sel[k];
            // Since i is below n, the level stays under 65536 and fits 16 bits: with 32 levels, i
            // = 31 gives 63488.
            uint16_t level = static_cast<uint16_t>(static_cast<int64_t>(i) * 65536 / n);
            (k == 0 ? e.red : k == 1 ? e.green : e.blue) = level;
            set_colormap(&e, 1);
        }
    }
    // The ramps rise with the index, so a full mask still selects the brightest entry of each map.
    true_color(v);
}

// The program's own palette: a grey, a red, a green and a blue ramp.
void own_palette()
{
    // Each ramp gets a quarter of the map. With 256 colours steps is 64, and red takes entries 64
    // to 127.
    steps = colors / 4;
    if (steps == 0) {
        // Two colours: nothing to ramp.
        delta = 0;
        blackPixel = 0;
        whitePixel = redPixel = greenPixel = bluePixel = 1;
        return;
    }
    delta = 256 / steps;
    for (int i = 0; i < steps; ++i) {
        // i * delta, but without dropping to 0 when there are more than 256
        // steps (delta 0 would make every ramp black).
        int c = static_cast<int>(static_cast<int64_t>(i) * 256 / steps);
        load_color(i, c, c, c);
        load_color(steps + i, c, 0, 0);
        load_color(2 * steps + i, 0, c, 0);
        load_color(3 * steps + i, 0, 0, c);
    }
    // The last entry of a ramp is its brightest. With 64 steps that is level 252, not 255.
    blackPixel = 0;
    whitePixel = steps - 1;
    redPixel = 2 * steps - 1;
    greenPixel = 3 * steps - 1;
    bluePixel = 4 * steps - 1;
}

// The attributes init_graphics sets: 0x1CB.
constexpr uint32_t kInitialState = 1u << SI_ATTR_PLANEMASK | 1u << SI_ATTR_MODE | 1u << SI_ATTR_STIPPLE |
                                   1u << SI_ATTR_FILLSTYLE | 1u << SI_ATTR_FG | 1u << SI_ATTR_BG;
static_assert(kInitialState == 0x1CB);

// Has to follow the choice of colours, because it copies whitePixel and blackPixel into the state.
void initial_state()
{
    memset(&attrs, 0, sizeof attrs);
    attrs.attr[SI_ATTR_PLANEMASK] = -1;
    attrs.attr[SI_ATTR_MODE] = SI_GX_COPY;
    attrs.attr[SI_ATTR_STIPPLE] = 1;
    attrs.attr[SI_ATTR_FILLSTYLE] = 1;
    attrs.attr[SI_ATTR_FG] = whitePixel;
    attrs.attr[SI_ATTR_BG] = blackPixel;
    call_set_state(kInitialState);
}

// The four words are joined, so a request in one of them sets every clip function the module has.
void clip_to_screen()
{
    int32_t words = pflags->fill_caps | pflags->line_caps | pflags->copy_caps | pflags->text_caps;
    if (!(words & SI_CLIP_REQUESTED))
        return;
    SISetClipFunc clips[5] = {HWroutines->bitmap_clip, HWroutines->fill_clip, HWroutines->line_clip,
                              HWroutines->copy_clip, HWroutines->text_clip};
    for (SISetClipFunc f : clips)
        if (f) {
            ModuleCall c;
            f(0, 0, screenWidth, screenHeight);
        }
}

} // namespace

// Needs pflags, pSIScreen and HWroutines to point at the output already, and has to run again
// after a switch to another one, since the globals it fills describe a single output.
void init_graphics(void)
{
    const SIVisual *v = pflags->visual;
    int vclass = v ? v->c_class : -1;
    screenWidth = pflags->width;
    screenHeight = pflags->height;
    depth = v ? v->depth : pSIScreen->config->fb_depth;
    // A shift by 31 or more does not fit an int, so such depths, and those of 0 or below, get the
    // 24-bit count. Depth 16 gives 65536.
    if (depth >= 31 || depth <= 0 || depth == 24)
        colors = 16777216; // also for depth 32
    else
        colors = 1 << depth;

    bool mapped = true;
    switch (vclass) {
    case SI_TrueColor:
        true_color(v);
        break;
    case SI_StaticColor:
        static_color();
        break;
    case SI_DirectColor:
        direct_color(v);
        break;
    default:
        mapped = false;
        break;
    }
    // Also replaces the colours static_color chose when its map could not be read.
    if (!mapped || !is_getcolormap_avail)
        own_palette();
    initial_state();
    clip_to_screen();
}

void set_fg(int32_t pixel)
{
    attrs.attr[SI_ATTR_FG] = pixel;
    call_set_state(1u << SI_ATTR_FG);
}

// The operation stays in force for later drawing, so a caller that changes it has to put
// SI_GX_COPY back.
void set_rop(int32_t rop)
{
    attrs.attr[SI_ATTR_MODE] = rop;
    call_set_state(1u << SI_ATTR_MODE);
}

// Both corners belong to the rectangle: x from 15 to 17 is 3 pixels wide. Without the capability
// or the function nothing is drawn and no error is reported.
void fill_rect(int x1, int y1, int x2, int y2)
{
    if (!(pflags->fill_caps & SI_FILL_RECT_CAPS) || !HWroutines->fill_rects)
        return;
    ModuleCall c;
    SIRect r;
    r.x = static_cast<int16_t>(x1);
    r.y = static_cast<int16_t>(y1);
    // The older interface expects the far corner in w and h; the newer one expects a width and
    // height.
    if (old_module()) {
        r.w = static_cast<int16_t>(x2);
        r.h = static_cast<int16_t>(y2);
        reinterpret_cast<SIFillRectsOldFunc>(HWroutines->fill_rects)(1, &r);
    } else {
        r.w = static_cast<int16_t>(x2 - x1 + 1);
        r.h = static_cast<int16_t>(y2 - y1 + 1);
        reinterpret_cast<SIFillRectsFunc>(HWroutines->fill_rects)(0, 0, 1, &r);
    }
}

void draw_line(int x1, int y1, int x2, int y2)
{
    if (!(pflags->line_caps & SI_LINE_CAPS) || !HWroutines->draw_polyline)
        return;
    ModuleCall c;
    SIPoint p[2];
    p[0].x = static_cast<int16_t>(x1);
    p[0].y = static_cast<int16_t>(y1);
    p[1].x = static_cast<int16_t>(x2);
    p[1].y = static_cast<int16_t>(y2);
    if (old_module())
        reinterpret_cast<SIPolylineOldFunc>(HWroutines->draw_polyline)(2, p);
    else
        reinterpret_cast<SIPolylineFunc>(HWroutines->draw_polyline)(0, 0, 2, p, 0, 1);
}
