// Drawing into a frame buffer in memory, shared by the display modules:
// rectangles, lines, overlapping copies and 1-bit bitmaps with the X
// raster operations, a plane mask and one clip rectangle per primitive.
#ifndef DPY_RASTER_H
#define DPY_RASTER_H

#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include <algorithm>
#include <vector>

#include "dm_interface.h"

namespace raster {

// The graphics state a module keeps (set_state/select_state).
struct State {
    uint32_t planemask = ~0u;
    int rop = SI_GX_COPY;
    uint32_t fg = 1;
    uint32_t bg = 0;
};

// The module's four graphics states and the one selected, as set_state
// and select_state keep them.
struct States {
    State slot[4];
    State cur;

    SIBool set(int32_t index, uint32_t mask, const SIAttrs *a)
    {
        if (index < 0 || index > 3 || !a)
            return SI_FAIL;
        State &s = slot[index];
        if (mask & (1u << SI_ATTR_PLANEMASK))
            s.planemask = static_cast<uint32_t>(a->attr[SI_ATTR_PLANEMASK]);
        if (mask & (1u << SI_ATTR_MODE))
            s.rop = a->attr[SI_ATTR_MODE] & 15;
        if (mask & (1u << SI_ATTR_FG))
            s.fg = static_cast<uint32_t>(a->attr[SI_ATTR_FG]);
        if (mask & (1u << SI_ATTR_BG))
            s.bg = static_cast<uint32_t>(a->attr[SI_ATTR_BG]);
        return SI_SUCCEED;
    }
    SIBool select(int32_t index)
    {
        if (index < 0 || index > 3)
            return SI_FAIL;
        cur = slot[index];
        return SI_SUCCEED;
    }
};

// An old module's rectangle (inclusive corners) as x, y, width, height.
inline SIRect rect_of_corners(const SIRect &r)
{
    return SIRect{r.x, r.y, static_cast<int16_t>(r.w - r.x + 1), static_cast<int16_t>(r.h - r.y + 1)};
}

// The points of draw_polyline made absolute: coordinate mode 2 gives each
// point relative to the one before; the origin is added to all.
inline std::vector<SIPoint> absolute_points(int32_t xorg, int32_t yorg, int32_t count,
                                            const SIPoint *p, int32_t mode)
{
    std::vector<SIPoint> pts(p, p + (count > 0 ? count : 0));
    for (size_t i = 1; mode == 2 && i < pts.size(); ++i) {
        pts[i].x = static_cast<int16_t>(pts[i].x + pts[i - 1].x);
        pts[i].y = static_cast<int16_t>(pts[i].y + pts[i - 1].y);
    }
    for (auto &q : pts) {
        q.x = static_cast<int16_t>(q.x + xorg);
        q.y = static_cast<int16_t>(q.y + yorg);
    }
    return pts;
}

// The component layout of a direct visual from the bits of its red, green
// and blue: blue from bit 0, green above it, red at the top.
inline void set_components(SIVisual &v, int red, int green, int blue)
{
    v.blue_shift = 0;
    v.green_shift = blue;
    v.red_shift = blue + green;
    v.blue_mask = (1 << blue) - 1;
    v.green_mask = ((1 << green) - 1) << v.green_shift;
    v.red_mask = ((1 << red) - 1) << v.red_shift;
}

// A clip rectangle, inclusive corners.
struct Clip {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};

inline uint32_t apply_rop(int rop, uint32_t s, uint32_t d)
{
    switch (rop & 15) {
    case 0: return 0;
    case 1: return s & d;
    case 2: return s & ~d;
    case 3: return s;
    case 4: return ~s & d;
    case 5: return d;
    case 6: return s ^ d;
    case 7: return s | d;
    case 8: return ~(s | d);
    case 9: return ~(s ^ d);
    case 10: return ~d;
    case 11: return s | ~d;
    case 12: return ~s;
    case 13: return ~s | d;
    case 14: return ~(s & d);
    default: return ~0u;
    }
}

// A frame buffer of pixels of type P (8, 16 or 32 bits), stride in pixels.
template <typename P> class Surface {
public:
    Surface() = default;
    Surface(P *base, int width, int height, int stride, int depth)
        : base_(base), w_(width), h_(height), stride_(stride),
          mask_(depth >= 32 ? ~0u : (1u << depth) - 1)
    {
    }

    int width() const { return w_; }
    int height() const { return h_; }
    // Bytes the drawing has written into the frame so far (each pixel
    // stored counts, also when it kept its value).
    uint64_t bytes_written() const { return written_ * sizeof(P); }
    uint32_t depth_mask() const { return mask_; }
    P *row(int y) const { return base_ + static_cast<ptrdiff_t>(y) * stride_; }
    uint32_t get(int x, int y) const { return row(y)[x]; }

    // The screen itself as a clip.
    Clip screen() const { return Clip{0, 0, w_ - 1, h_ - 1}; }
    Clip clamp(const Clip &c) const
    {
        return Clip{std::max(c.x1, 0), std::max(c.y1, 0), std::min(c.x2, w_ - 1),
                    std::min(c.y2, h_ - 1)};
    }

    void fill(int x, int y, int w, int h, const State &st, const Clip &clip)
    {
        Clip c = clamp(clip);
        int xa = std::max(x, c.x1), ya = std::max(y, c.y1);
        int xb = std::min(x + w - 1, c.x2), yb = std::min(y + h - 1, c.y2);
        if (xa > xb || ya > yb)
            return;
        const uint32_t pm = st.planemask & mask_;
        const uint32_t fg = st.fg & mask_;
        written_ += static_cast<uint64_t>(xb - xa + 1) * static_cast<uint64_t>(yb - ya + 1);
        if (pm == mask_ && st.rop == SI_GX_COPY) {
            const size_t n = static_cast<size_t>(xb - xa + 1);
            const P v = static_cast<P>(fg);
            if (n <= 8) {
                // A column or a few: the stores, no calls.
                for (int yy = ya; yy <= yb; ++yy)
                    std::fill_n(row(yy) + xa, n, v);
            } else if (sizeof(P) == 1 || same_bytes(v)) {
                for (int yy = ya; yy <= yb; ++yy)
                    memset(row(yy) + xa, v & 0xFF, n * sizeof(P));
            } else if constexpr (sizeof(P) == sizeof(wchar_t)) {
                // The C library's memset for 32-bit units.
                for (int yy = ya; yy <= yb; ++yy)
                    wmemset(reinterpret_cast<wchar_t *>(row(yy) + xa), static_cast<wchar_t>(v), n);
            } else {
                // One row by doubling copies, the others copied from it.
                P *first = row(ya) + xa;
                first[0] = v;
                for (size_t done = 1; done < n;) {
                    size_t k = std::min(done, n - done);
                    memcpy(first + done, first, k * sizeof(P));
                    done += k;
                }
                for (int yy = ya + 1; yy <= yb; ++yy)
                    memcpy(row(yy) + xa, first, n * sizeof(P));
            }
            return;
        }
        if (pm == mask_ && st.rop == SI_GX_XOR) {
            for (int yy = ya; yy <= yb; ++yy)
                for (P *p = row(yy) + xa, *e = row(yy) + xb + 1; p < e; ++p)
                    *p = static_cast<P>(*p ^ fg);
            return;
        }
        for (int yy = ya; yy <= yb; ++yy)
            for (P *p = row(yy) + xa, *e = row(yy) + xb + 1; p < e; ++p)
                *p = combine(st.rop, pm, fg, *p);
    }

    // A zero-width line with both end points drawn.
    void line(int x1, int y1, int x2, int y2, const State &st, const Clip &clip)
    {
        // A row or a column is a rectangle one pixel wide.
        if (y1 == y2) {
            fill(std::min(x1, x2), y1, (x1 < x2 ? x2 - x1 : x1 - x2) + 1, 1, st, clip);
            return;
        }
        if (x1 == x2) {
            fill(x1, std::min(y1, y2), 1, (y1 < y2 ? y2 - y1 : y1 - y2) + 1, st, clip);
            return;
        }
        Clip c = clamp(clip);
        const uint32_t pm = st.planemask & mask_;
        const uint32_t fg = st.fg & mask_;
        const bool inside = x1 >= c.x1 && x1 <= c.x2 && x2 >= c.x1 && x2 <= c.x2 && y1 >= c.y1 &&
                            y1 <= c.y2 && y2 >= c.y1 && y2 <= c.y2;
        const bool plain = pm == mask_ && st.rop == SI_GX_COPY;
        if (inside && pm == mask_ && (plain || st.rop == SI_GX_XOR)) {
            if (plain)
                stepped<false>(x1, y1, x2, y2, static_cast<P>(fg));
            else
                stepped<true>(x1, y1, x2, y2, static_cast<P>(fg));
            return;
        }
        int dx = x2 > x1 ? x2 - x1 : x1 - x2, sx = x1 < x2 ? 1 : -1;
        int dy = y2 > y1 ? y1 - y2 : y2 - y1, sy = y1 < y2 ? 1 : -1;
        int err = dx + dy;
        int x = x1, y = y1;
        for (;;) {
            if (inside || (x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2)) {
                P *p = row(y) + x;
                *p = plain ? static_cast<P>(fg) : combine(st.rop, pm, fg, *p);
                ++written_;
            }
            if (x == x2 && y == y2)
                break;
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }

    // Copies a w x h block; source and destination may overlap.  Pixels
    // whose source lies off the screen are left alone.
    void copy(int sx, int sy, int dx, int dy, int w, int h, const State &st, const Clip &clip)
    {
        Clip c = clamp(clip);
        // Clip the destination, then the source to the screen.
        int x0 = std::max({dx, c.x1, dx + (0 - sx)});
        int y0 = std::max({dy, c.y1, dy + (0 - sy)});
        int x1 = std::min({dx + w - 1, c.x2, dx + (w_ - 1 - sx)});
        int y1 = std::min({dy + h - 1, c.y2, dy + (h_ - 1 - sy)});
        if (x0 > x1 || y0 > y1)
            return;
        const int n = x1 - x0 + 1;
        written_ += static_cast<uint64_t>(n) * static_cast<uint64_t>(y1 - y0 + 1);
        const int ox = sx - dx, oy = sy - dy;
        const uint32_t pm = st.planemask & mask_;
        const bool plain = pm == mask_ && st.rop == SI_GX_COPY;
        if (!plain)
            tmp_.resize(static_cast<size_t>(n));
        const bool up = oy < 0; // source above: walk from the bottom
        for (int i = 0; i <= y1 - y0; ++i) {
            int y = up ? y1 - i : y0 + i;
            P *d = row(y) + x0;
            const P *s = row(y + oy) + x0 + ox;
            if (plain) {
                memmove(d, s, static_cast<size_t>(n) * sizeof(P));
            } else {
                std::copy(s, s + n, tmp_.begin());
                for (int k = 0; k < n; ++k)
                    d[k] = combine(st.rop, pm, tmp_[static_cast<size_t>(k)], d[k]);
            }
        }
    }

    // A 1-bit bitmap: set bits in the foreground, clear ones in the
    // background when opaque.
    void bitmap(const SIBitmap *bm, int sx, int sy, int dx, int dy, int w, int h, bool opaque,
                const State &st, const Clip &clip)
    {
        if (!bm || !bm->bptr || bm->bwidth <= 0 || bm->bheight <= 0)
            return;
        Clip c = clamp(clip);
        const uint32_t pm = st.planemask & mask_;
        const int stride = (bm->bwidth + 31) / 32 * 4;
        for (int j = 0; j < h; ++j) {
            int by = sy + j, y = dy + j;
            if (by < 0 || by >= bm->bheight || y < c.y1 || y > c.y2)
                continue;
            const unsigned char *bits = bm->bptr + static_cast<ptrdiff_t>(by) * stride;
            for (int i = 0; i < w; ++i) {
                int bx = sx + i, x = dx + i;
                if (bx < 0 || bx >= bm->bwidth || x < c.x1 || x > c.x2)
                    continue;
                bool on = bits[bx / 8] >> (bx % 8) & 1;
                if (!on && !opaque)
                    continue;
                P *p = row(y) + x;
                *p = combine(st.rop, pm, (on ? st.fg : st.bg) & mask_, *p);
                ++written_;
            }
        }
    }

private:
    // Whether every byte of the pixel is the same (memset can store it).
    static bool same_bytes(P v)
    {
        P b = static_cast<P>(v & 0xFF);
        for (size_t i = 1; i < sizeof(P); ++i)
            b = static_cast<P>(b << 8 | (v & 0xFF));
        return b == v;
    }

    // The common lines: no clip and no raster operation to ask per pixel.
    // The pixels of the general loop in line(), which steps the longer
    // axis at every pixel: so a count ends the line and one test per
    // pixel picks the step along the shorter; the pixel's address is
    // stepped, not computed.
    template <bool Xor> void stepped(int x1, int y1, int x2, int y2, P v)
    {
        const int adx = x2 > x1 ? x2 - x1 : x1 - x2, ady = y2 > y1 ? y2 - y1 : y1 - y2;
        const ptrdiff_t step_x = x1 < x2 ? 1 : -1;
        const ptrdiff_t step_y = y1 < y2 ? static_cast<ptrdiff_t>(stride_) : -static_cast<ptrdiff_t>(stride_);
        const bool x_major = adx >= ady;
        const int major = x_major ? adx : ady, minor = x_major ? ady : adx;
        const ptrdiff_t step_major = x_major ? step_x : step_y, step_minor = x_major ? step_y : step_x;
        // The general loop's error term, negated when y is the longer axis.
        int err = major - minor;
        P *p = row(y1) + x1;
        written_ += static_cast<uint64_t>(major) + 1;
        for (int n = major;; --n) {
            *p = Xor ? static_cast<P>(*p ^ v) : v;
            if (n == 0)
                return;
            const bool minor_step = 2 * err <= major;
            err += (minor_step ? major : 0) - minor;
            p += step_major + (minor_step ? step_minor : 0);
        }
    }

    P combine(int rop, uint32_t pm, uint32_t src, P dst) const
    {
        uint32_t r = apply_rop(rop, src, dst);
        return static_cast<P>(((dst & ~pm) | (r & pm)) & mask_);
    }

    P *base_ = nullptr;
    int w_ = 0, h_ = 0, stride_ = 0;
    uint32_t mask_ = 0;
    uint64_t written_ = 0; // pixels
    std::vector<P> tmp_;
};

// A frame of 1, 2 or 4 bytes a pixel: drawing calls go to the surface of
// its pixel size.
class Frame {
public:
    // height rows of stride pixels at base; depth gives the pixel mask.
    void reset(void *base, int bytes, int width, int height, int stride, int depth)
    {
        bytes_ = bytes;
        if (bytes == 1)
            s8_ = Surface<uint8_t>(static_cast<uint8_t *>(base), width, height, stride, depth);
        else if (bytes == 2)
            s16_ = Surface<uint16_t>(static_cast<uint16_t *>(base), width, height, stride, depth);
        else
            s32_ = Surface<uint32_t>(static_cast<uint32_t *>(base), width, height, stride, depth);
    }
    template <typename F> void with(F f)
    {
        if (bytes_ == 1)
            f(s8_);
        else if (bytes_ == 2)
            f(s16_);
        else
            f(s32_);
    }
    uint32_t get(int x, int y) const
    {
        return bytes_ == 1 ? s8_.get(x, y) : bytes_ == 2 ? s16_.get(x, y) : s32_.get(x, y);
    }
    uint64_t bytes_written() const
    {
        return bytes_ == 1 ? s8_.bytes_written() : bytes_ == 2 ? s16_.bytes_written() : s32_.bytes_written();
    }

private:
    int bytes_ = 1;
    Surface<uint8_t> s8_;
    Surface<uint16_t> s16_;
    Surface<uint32_t> s32_;
};

} // namespace raster

#endif
