// The drawing half of a display module whose screen is one frame in memory
// (a frame buffer device's, a dumb buffer of the kernel's mode setting):
// the graphics states, one clip rectangle and the function-table entries
// that draw into the frame.  The entries are plain C functions, so each
// module keeps its one Screen in a variable of its own and instantiates
// the calls on it.
#ifndef DPY_FRAME_CALLS_H
#define DPY_FRAME_CALLS_H

#include <string.h>

#include <algorithm>
#include <vector>

#include "dm_interface.h"
#include "raster.h"

namespace raster {

struct Screen {
    Frame frame;
    States gs;
    Clip clip{0, 0, -1, -1};
    bool live = false; // drawing calls fail while false
    // Optional: called first in every drawing call with its name ("fill",
    // "line", "copy", "bitmap"), for a module's debugging settings.
    void (*enter)(const char *call) = nullptr;
    // Optional: told the corners (inclusive, not clipped) of what each
    // drawing call may have changed, for a screen that must be flushed.
    void (*damage)(int x1, int y1, int x2, int y2) = nullptr;

    // The frame at base, the whole of it the clip, drawing allowed.
    void show(void *base, int bytes, int width, int height, int stride, int depth)
    {
        frame.reset(base, bytes, width, height, stride, depth);
        clip = Clip{0, 0, width - 1, height - 1};
        gs = States();
        live = true;
    }
};

template <Screen &S> struct Calls {
    static void touched(int x1, int y1, int x2, int y2)
    {
        if (S.damage)
            S.damage(x1, y1, x2, y2);
    }
    static bool begin(const char *call)
    {
        if (S.enter)
            S.enter(call);
        return S.live;
    }

    static SIBool set_state(int32_t index, uint32_t mask, SIAttrs *a) { return S.gs.set(index, mask, a); }
    static SIBool select_state(int32_t index) { return S.gs.select(index); }

    static void fill(const SIRect &r)
    {
        S.frame.with([&](auto &s) { s.fill(r.x, r.y, r.w, r.h, S.gs.cur, S.clip); });
        touched(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1);
    }
    static SIBool fill_rects(int32_t, int32_t, int32_t count, SIRect *r)
    {
        if (!begin("fill"))
            return SI_FAIL;
        for (int i = 0; i < count; ++i)
            fill(r[i]);
        return SI_SUCCEED;
    }
    // The older argument layout (module_version 0): inclusive corners.
    static SIBool fill_rects_old(int32_t count, SIRect *r)
    {
        if (!begin("fill"))
            return SI_FAIL;
        for (int i = 0; i < count; ++i)
            fill(rect_of_corners(r[i]));
        return SI_SUCCEED;
    }

    static SIBool draw_polyline(int32_t xorg, int32_t yorg, int32_t count, SIPoint *p, int32_t, int32_t mode)
    {
        if (!begin("line"))
            return SI_FAIL;
        std::vector<SIPoint> pts = absolute_points(xorg, yorg, count, p, mode);
        for (size_t i = 1; i < pts.size(); ++i) {
            const SIPoint a = pts[i - 1], b = pts[i];
            S.frame.with([&](auto &s) { s.line(a.x, a.y, b.x, b.y, S.gs.cur, S.clip); });
            touched(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        }
        return SI_SUCCEED;
    }
    static SIBool draw_polyline_old(int32_t count, SIPoint *p) { return draw_polyline(0, 0, count, p, 0, 1); }

    static SIBool copy_area(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w, int32_t h)
    {
        if (!begin("copy"))
            return SI_FAIL;
        S.frame.with([&](auto &s) { s.copy(sx, sy, dx, dy, w, h, S.gs.cur, S.clip); });
        touched(dx, dy, dx + w - 1, dy + h - 1);
        return SI_SUCCEED;
    }

    static SIBool draw_bitmap(SIBitmap *bm, int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w, int32_t h,
                              int32_t opaque, int32_t)
    {
        if (!begin("bitmap"))
            return SI_FAIL;
        S.frame.with([&](auto &s) { s.bitmap(bm, sx, sy, dx, dy, w, h, opaque != 0, S.gs.cur, S.clip); });
        touched(dx, dy, dx + w - 1, dy + h - 1);
        return SI_SUCCEED;
    }

    // The flags a frame offers (size, capabilities, the visual) and the
    // drawing slots of the table in the layout of the version; the table's
    // other slots are cleared for the module's own.
    static void install(SIFlags *flags, SIFunctions *funcs, int version, int width, int height, SIVisual *visual)
    {
        flags->module_version = static_cast<int16_t>(version);
        flags->width = width;
        flags->height = height;
        flags->bitmap_caps = 1;
        flags->fill_caps = SI_FILL_RECT_CAPS;
        flags->line_caps = SI_LINE_CAPS;
        flags->copy_caps = 1;
        flags->text_caps = 0;
        flags->visual = visual;

        memset(funcs, 0, sizeof *funcs);
        funcs->set_state = set_state;
        funcs->select_state = select_state;
        funcs->copy_area = copy_area;
        funcs->draw_bitmap = draw_bitmap;
        const bool old = version == 0;
        funcs->fill_rects = old ? reinterpret_cast<SIGenericFunc>(fill_rects_old)
                                : reinterpret_cast<SIGenericFunc>(fill_rects);
        funcs->draw_polyline = old ? reinterpret_cast<SIGenericFunc>(draw_polyline_old)
                                   : reinterpret_cast<SIGenericFunc>(draw_polyline);
    }
};

} // namespace raster

#endif
