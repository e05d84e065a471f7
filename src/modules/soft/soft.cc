/*
 * libdpysoft.so: a display module that draws into a frame buffer in memory
 * and writes the finished frame as a PNG file at end_screen.
 *
 * Settings come from the configuration's info2vendorlib text as
 * comma-separated key=value pairs without blanks, for example
 *   "png=/tmp/dpysoft.png,visual=PseudoColor,depth=8,version=1,caps=all"
 * Keys (all optional):
 *   png=PATH        where end_screen writes the picture; "none" writes
 *                   nothing; default "/tmp/dpysoft-<pid>.png".  The file is
 *                   replaced atomically (written beside it, then renamed).
 *   visual=NAME     StaticGray, GrayScale, StaticColor, PseudoColor,
 *                   TrueColor or DirectColor (or the class number);
 *                   default: the configuration's visual.
 *   depth=N         bits per pixel; default: the configuration's fb_depth.
 *                   TrueColor and DirectColor take 4, 8, 15, 16, 24 or 32;
 *                   the colour-map classes 1 to 32.
 *   version=N       module_version to report (C notation, 0x101 default);
 *                   0 makes an old module with the older argument layouts.
 *   caps=LIST       capabilities offered: "all" (default), "none", or names
 *                   joined by '+': fill, line, bitmap, copy, clip.  clip
 *                   asks for set_clip (bit 19 of the capability words).
 *   getcmap=0|1     whether get_colormap works (default 1).
 *   initfail=0|1    make initialisation fail (default 0), after filling in
 *                   module_version and the vendor string.
 *   trace=PATH      append one line per call to PATH (created 0644; a
 *                   link, FIFO, device or world-writable file there is
 *                   refused).  DM_RestoreScreen, which has no screen mode to
 *                   put back, records "restore_screen" there (and removes
 *                   a picture it was writing).
 *   stall=CALL      never return from CALL: init, state, colormap, fill,
 *                   line, copy, bitmap, end or restore (a wedged board).
 *   delay=CALL:MS   take MS milliseconds over every CALL (a slow board).
 *   count=PATH      at end_screen, write into PATH the number of bytes the
 *                   drawing stored into the frame (for the benchmark).
 *   crash=SIG       raise SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGTRAP
 *                   or SIGSYS (segv, bus, fpe, abort, ill, trap, sys) in the
 *                   first fill_rects call; "fault" writes to a page that
 *                   may not be touched instead (a real SIGSEGV), "stack"
 *                   recurses until the stack is used up.
 * A bad setting makes initialisation fail with the reason in the vendor
 * string.
 *
 * The picture: colour-map visuals of depth 8 or less are written as a
 * palette PNG whose indices are the pixel values; everything else as 8-bit
 * RGB.
 */
#include <errno.h>
#include <png.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dm_interface.h"
#include "debug.h"
#include "raster.h"
#include "settings.h"
#include "slot.h"

namespace {

enum Cap { CAP_FILL = 1, CAP_LINE = 2, CAP_BITMAP = 4, CAP_COPY = 8, CAP_CLIP = 16 };
enum ClipKind { CLIP_BITMAP, CLIP_FILL, CLIP_LINE, CLIP_COPY, CLIP_TEXT, NCLIPS };

struct Rgb {
    uint16_t r = 0, g = 0, b = 0;
};

// The frame: fresh zero pages from the kernel, on huge pages where it
// offers them (the test's vertical lines touch every row).
class FrameMemory {
public:
    FrameMemory() = default;
    FrameMemory(const FrameMemory &) = delete;
    FrameMemory &operator=(const FrameMemory &) = delete;
    FrameMemory &operator=(FrameMemory &&o) noexcept
    {
        std::swap(map_, o.map_);
        std::swap(len_, o.len_);
        std::swap(base_, o.base_);
        return *this;
    }
    ~FrameMemory() { release(); }

    void *allocate(size_t bytes)
    {
        release();
        constexpr size_t kHuge = size_t{2} << 20;
        len_ = bytes + kHuge;
        void *m = mmap(nullptr, len_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) {
            len_ = 0;
            return nullptr;
        }
        map_ = m;
        uintptr_t a = (reinterpret_cast<uintptr_t>(m) + kHuge - 1) & ~(kHuge - 1);
        base_ = reinterpret_cast<void *>(a);
#ifdef MADV_HUGEPAGE
        madvise(base_, (bytes + kHuge - 1) & ~(kHuge - 1), MADV_HUGEPAGE);
#endif
        return base_;
    }
    void release()
    {
        if (map_)
            munmap(map_, len_);
        map_ = base_ = nullptr;
        len_ = 0;
    }

private:
    void *map_ = nullptr;
    size_t len_ = 0;
    void *base_ = nullptr;
};

struct Module {
    // settings
    std::string png;
    int vclass = SI_PseudoColor;
    int depth = 8;
    int version = 0x101;
    int caps = CAP_FILL | CAP_LINE | CAP_BITMAP | CAP_COPY | CAP_CLIP;
    bool getcmap = true;
    bool initfail = false;
    std::string stall;
    std::string delay_call;
    int delay_ms = 0;
    std::string count_path;
    int crash = 0; // a crash setting (debug::crash_signal)
    debug::Trace trace;

    // the screen
    bool live = false;
    int width = 0, height = 0;
    SIVisual visual{};
    FrameMemory fb;
    raster::Frame frame;
    raster::States gs;
    raster::Clip clips[NCLIPS];
    std::vector<Rgb> map;                  // colour-map classes
    std::vector<uint16_t> comp[3];         // DirectColor, per component
    std::string vendor_string;
};

Module M;

void maybe_stall(const char *call)
{
    if (M.stall == call)
        for (;;)
            pause();
    if (M.delay_ms > 0 && M.delay_call == call) {
        // To a deadline: signals arriving all the time must not stretch it.
        struct timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        t.tv_sec += M.delay_ms / 1000;
        t.tv_nsec += (M.delay_ms % 1000) * 1000000L;
        if (t.tv_nsec >= 1000000000L) {
            t.tv_sec++;
            t.tv_nsec -= 1000000000L;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
        }
    }
}

bool is_map_class(int c)
{
    return c == SI_StaticGray || c == SI_GrayScale || c == SI_StaticColor || c == SI_PseudoColor;
}

// Component masks of the direct visuals.
bool set_masks(SIVisual &v, int depth)
{
    int bits[3];
    switch (depth) {
    case 4: bits[0] = 1, bits[1] = 2, bits[2] = 1; break;
    case 8: bits[0] = 3, bits[1] = 3, bits[2] = 2; break;
    case 15: bits[0] = 5, bits[1] = 5, bits[2] = 5; break;
    case 16: bits[0] = 5, bits[1] = 6, bits[2] = 5; break;
    case 24:
    case 32: bits[0] = 8, bits[1] = 8, bits[2] = 8; break;
    default: return false;
    }
    raster::set_components(v, bits[0], bits[1], bits[2]);
    return true;
}

int comp_levels(const SIVisual &v, int k)
{
    const int32_t masks[3] = {v.red_mask, v.green_mask, v.blue_mask};
    const int32_t shifts[3] = {v.red_shift, v.green_shift, v.blue_shift};
    return static_cast<int>(static_cast<uint32_t>(masks[k]) >> shifts[k]) + 1;
}

int comp_value(const SIVisual &v, uint32_t pixel, int k)
{
    const int32_t masks[3] = {v.red_mask, v.green_mask, v.blue_mask};
    const int32_t shifts[3] = {v.red_shift, v.green_shift, v.blue_shift};
    return static_cast<int>((pixel & static_cast<uint32_t>(masks[k])) >> shifts[k]);
}

// The colour of a pixel of a TrueColor visual: each component scaled over
// its levels.
Rgb true_color(const SIVisual &v, uint32_t p)
{
    uint16_t c[3];
    for (int k = 0; k < 3; ++k) {
        int n = comp_levels(v, k);
        c[k] = static_cast<uint16_t>(n > 1 ? comp_value(v, p, k) * 65535 / (n - 1) : 0);
    }
    return Rgb{c[0], c[1], c[2]};
}

// The fixed map of StaticColor: 0 black, 1 white, then the PC colours at
// depth 4, a 3-3-2 cube at other small depths, the component layout of
// the same depth above 8.
Rgb static_color(uint32_t p, int depth)
{
    if (p == 0)
        return Rgb{0, 0, 0};
    if (p == 1)
        return Rgb{0xFFFF, 0xFFFF, 0xFFFF};
    if (depth == 4) {
        static const Rgb pc[16] = {
            {0, 0, 0},          {0xFFFF, 0xFFFF, 0xFFFF}, {0x8000, 0, 0},      {0, 0x8000, 0},
            {0, 0, 0x8000},     {0, 0x8000, 0x8000},      {0x8000, 0, 0x8000}, {0x8000, 0x8000, 0},
            {0xC000, 0xC000, 0xC000}, {0x8000, 0x8000, 0x8000}, {0xFFFF, 0, 0}, {0, 0xFFFF, 0},
            {0, 0, 0xFFFF},     {0, 0xFFFF, 0xFFFF},      {0xFFFF, 0, 0xFFFF}, {0xFFFF, 0xFFFF, 0},
        };
        return pc[p & 15];
    }
    if (depth <= 8) {
        uint32_t r = (p >> 5) & 7, g = (p >> 2) & 7, b = p & 3;
        return Rgb{static_cast<uint16_t>(r * 65535 / 7), static_cast<uint16_t>(g * 65535 / 7),
                   static_cast<uint16_t>(b * 65535 / 3)};
    }
    SIVisual v{};
    set_masks(v, depth >= 24 ? 24 : depth >= 16 ? 16 : 15);
    return true_color(v, p);
}

Rgb color_of(uint32_t p)
{
    switch (M.vclass) {
    case SI_StaticColor:
        return static_color(p, M.depth);
    case SI_StaticGray: {
        uint32_t top = M.depth >= 24 ? 0xFFFFFF : (1u << M.depth) - 1;
        uint16_t v = static_cast<uint16_t>(top ? (p & top) * 65535ull / top : 0);
        return Rgb{v, v, v};
    }
    case SI_TrueColor:
        return true_color(M.visual, p);
    case SI_DirectColor: {
        uint16_t c[3];
        for (int k = 0; k < 3; ++k) {
            size_t i = static_cast<size_t>(comp_value(M.visual, p, k));
            c[k] = i < M.comp[k].size() ? M.comp[k][i] : 0;
        }
        return Rgb{c[0], c[1], c[2]};
    }
    default:
        return p < M.map.size() ? M.map[p] : Rgb{};
    }
}

// ---- the function table ----

SIBool soft_set_state(int32_t index, uint32_t mask, SIAttrs *attrs)
{
    maybe_stall("state");
    if (M.trace.on() && attrs) {
        std::string line = "set_state " + std::to_string(index);
        char buf[32];
        snprintf(buf, sizeof buf, " 0x%x", mask);
        line += buf;
        for (int i = 0; i < SI_NATTRS; ++i)
            if (mask & (1u << i))
                line += " " + std::to_string(i) + "=" + std::to_string(attrs->attr[i]);
        M.trace.line("%s", line.c_str());
    }
    return M.gs.set(index, mask, attrs);
}

SIBool soft_select_state(int32_t index)
{
    M.trace.line("select_state %d", index);
    return M.gs.select(index);
}

SIBool soft_set_colormap(int32_t visual, int32_t cmap, SIColor *e, int32_t count)
{
    maybe_stall("colormap");
    if (M.trace.on())
        for (int i = 0; i < count; ++i)
            M.trace.line("set_colormap %d %d %d:%d:%x,%x,%x", visual, cmap, e[i].pixel, e[i].flags,
                  e[i].red, e[i].green, e[i].blue);
    if (!M.live)
        return SI_FAIL;
    if (M.vclass == SI_StaticColor || M.vclass == SI_StaticGray)
        return SI_FAIL; // read-only
    if (M.vclass == SI_TrueColor)
        return SI_SUCCEED; // nothing to load
    for (int i = 0; i < count; ++i) {
        uint32_t p = static_cast<uint32_t>(e[i].pixel);
        if (M.vclass == SI_DirectColor) {
            int sel = e[i].flags ? e[i].flags : (SI_COLOR_RED | SI_COLOR_GREEN | SI_COLOR_BLUE);
            const uint16_t v[3] = {e[i].red, e[i].green, e[i].blue};
            for (int k = 0; k < 3; ++k)
                if ((sel & (1 << k)) && p < M.comp[k].size())
                    M.comp[k][p] = v[k];
        } else if (p < M.map.size()) {
            M.map[p] = Rgb{e[i].red, e[i].green, e[i].blue};
        }
    }
    return SI_SUCCEED;
}

SIBool soft_get_colormap(int32_t, int32_t, SIColor *e, int32_t count)
{
    maybe_stall("colormap");
    M.trace.line("get_colormap %d -> %d", count, M.getcmap ? 1 : 0);
    if (!M.getcmap || !M.live)
        return SI_FAIL;
    for (int i = 0; i < count; ++i) {
        Rgb c = color_of(static_cast<uint32_t>(e[i].pixel));
        e[i].red = c.r;
        e[i].green = c.g;
        e[i].blue = c.b;
    }
    return SI_SUCCEED;
}

SIBool soft_fill_rects(int32_t, int32_t, int32_t count, SIRect *r)
{
    maybe_stall("fill");
    debug::crash(M.crash);
    if (!M.live)
        return SI_FAIL;
    for (int i = 0; i < count; ++i) {
        M.trace.line("fill_rects %d,%d %dx%d", r[i].x, r[i].y, r[i].w, r[i].h);
        M.frame.with([&](auto &s) { s.fill(r[i].x, r[i].y, r[i].w, r[i].h, M.gs.cur, M.clips[CLIP_FILL]); });
    }
    return SI_SUCCEED;
}

SIBool soft_fill_rects_old(int32_t count, SIRect *r)
{
    maybe_stall("fill");
    debug::crash(M.crash);
    if (!M.live)
        return SI_FAIL;
    for (int i = 0; i < count; ++i) {
        M.trace.line("fill_rects old %d,%d %d,%d", r[i].x, r[i].y, r[i].w, r[i].h);
        SIRect n = raster::rect_of_corners(r[i]);
        M.frame.with([&](auto &s) { s.fill(n.x, n.y, n.w, n.h, M.gs.cur, M.clips[CLIP_FILL]); });
    }
    return SI_SUCCEED;
}

void polyline(int count, const SIPoint *p, bool old)
{
    for (int i = 0; i + 1 < count; ++i) {
        M.trace.line("polyline%s %d,%d %d,%d", old ? " old" : "", p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
        M.frame.with([&](auto &s) {
            s.line(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, M.gs.cur, M.clips[CLIP_LINE]);
        });
    }
}

SIBool soft_draw_polyline(int32_t xorg, int32_t yorg, int32_t count, SIPoint *p, int32_t, int32_t mode)
{
    maybe_stall("line");
    if (!M.live || count < 1)
        return count < 1 ? SI_SUCCEED : SI_FAIL;
    std::vector<SIPoint> pts = raster::absolute_points(xorg, yorg, count, p, mode);
    polyline(count, pts.data(), false);
    return SI_SUCCEED;
}

SIBool soft_draw_polyline_old(int32_t count, SIPoint *p)
{
    maybe_stall("line");
    if (!M.live)
        return SI_FAIL;
    polyline(count, p, true);
    return SI_SUCCEED;
}

SIBool soft_copy_area(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w, int32_t h)
{
    maybe_stall("copy");
    M.trace.line("copy_area %d,%d %d,%d %dx%d", sx, sy, dx, dy, w, h);
    if (!M.live)
        return SI_FAIL;
    M.frame.with([&](auto &s) { s.copy(sx, sy, dx, dy, w, h, M.gs.cur, M.clips[CLIP_COPY]); });
    return SI_SUCCEED;
}

SIBool soft_draw_bitmap(SIBitmap *bm, int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w,
                        int32_t h, int32_t opaque, int32_t)
{
    maybe_stall("bitmap");
    M.trace.line("draw_bitmap %d,%d %dx%d", dx, dy, w, h);
    if (!M.live)
        return SI_FAIL;
    M.frame.with([&](auto &s) { s.bitmap(bm, sx, sy, dx, dy, w, h, opaque != 0, M.gs.cur, M.clips[CLIP_BITMAP]); });
    return SI_SUCCEED;
}

SIBool set_clip(ClipKind k, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    static const char *names[] = {"bitmap", "fill", "line", "copy", "text"};
    M.trace.line("set_clip %s %d,%d %d,%d", names[k], x1, y1, x2, y2);
    M.clips[k] = raster::Clip{x1, y1, x2, y2};
    return SI_SUCCEED;
}
SIBool soft_bitmap_clip(int32_t a, int32_t b, int32_t c, int32_t d) { return set_clip(CLIP_BITMAP, a, b, c, d); }
SIBool soft_fill_clip(int32_t a, int32_t b, int32_t c, int32_t d) { return set_clip(CLIP_FILL, a, b, c, d); }
SIBool soft_line_clip(int32_t a, int32_t b, int32_t c, int32_t d) { return set_clip(CLIP_LINE, a, b, c, d); }
SIBool soft_copy_clip(int32_t a, int32_t b, int32_t c, int32_t d) { return set_clip(CLIP_COPY, a, b, c, d); }
SIBool soft_text_clip(int32_t a, int32_t b, int32_t c, int32_t d) { return set_clip(CLIP_TEXT, a, b, c, d); }

// One row of the picture: palette indices, or 8-bit RGB.
void picture_row(int y, bool indexed, png_byte *row)
{
    for (int x = 0; x < M.width; ++x) {
        uint32_t p = M.frame.get(x, y);
        if (indexed) {
            row[x] = static_cast<png_byte>(p);
            continue;
        }
        png_byte *o = row + static_cast<size_t>(x) * 3;
        if (M.vclass == SI_TrueColor) {
            // 8-bit components scaled exactly, so pixel values can be read
            // back from the picture.
            for (int k = 0; k < 3; ++k) {
                int n = comp_levels(M.visual, k);
                o[k] = static_cast<png_byte>(n > 1 ? (comp_value(M.visual, p, k) * 255 + (n - 1) / 2) / (n - 1) : 0);
            }
        } else {
            Rgb c = color_of(p);
            o[0] = static_cast<png_byte>(c.r >> 8);
            o[1] = static_cast<png_byte>(c.g >> 8);
            o[2] = static_cast<png_byte>(c.b >> 8);
        }
    }
}

// libpng reports errors by longjmp; nothing here needs destroying but the
// png structures themselves.
bool png_to_stream(FILE *f, const png_color *pal, int npal, png_byte *row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(M.width), static_cast<png_uint_32>(M.height), 8,
                 npal ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (npal)
        png_set_PLTE(png, info, pal, npal);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < M.height; ++y) {
        picture_row(y, npal != 0, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The picture's new file while it is written, so that the restore on the
// way out of a killed test leaves nothing behind.
char picture_tmp[4096];
volatile sig_atomic_t picture_tmp_live = 0;

bool write_png(const std::string &path)
{
    std::string dir = ".";
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        dir = slash == 0 ? "/" : path.substr(0, slash);
    std::string tmp = dir + "/.dpysoft-XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back(0);
    if (name.size() > sizeof picture_tmp) {
        fprintf(stderr, "dpysoft: cannot write %s: %s\n", path.c_str(), strerror(ENAMETOOLONG));
        return false;
    }
    int fd = mkstemp(name.data());
    if (fd < 0) {
        fprintf(stderr, "dpysoft: cannot write %s: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    memcpy(picture_tmp, name.data(), name.size());
    picture_tmp_live = 1;
    const bool indexed = is_map_class(M.vclass) && M.depth <= 8;
    std::vector<png_color> pal(indexed ? size_t{1} << M.depth : 0);
    for (size_t i = 0; i < pal.size(); ++i) {
        Rgb c = color_of(static_cast<uint32_t>(i));
        pal[i] = png_color{static_cast<png_byte>(c.r >> 8), static_cast<png_byte>(c.g >> 8),
                           static_cast<png_byte>(c.b >> 8)};
    }
    std::vector<png_byte> row(static_cast<size_t>(M.width) * (indexed ? 1 : 3));
    FILE *f = fdopen(fd, "wb");
    bool ok = f && png_to_stream(f, pal.data(), static_cast<int>(pal.size()), row.data());
    if (f) {
        fchmod(fd, 0644);
        if (fclose(f) != 0)
            ok = false;
    } else {
        close(fd);
    }
    if (ok && rename(name.data(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        fprintf(stderr, "dpysoft: cannot write %s: %s\n", path.c_str(), strerror(errno));
        unlink(name.data());
    }
    picture_tmp_live = 0;
    return ok;
}

SIBool soft_end_screen(void)
{
    maybe_stall("end");
    M.trace.line("end_screen");
    if (!M.live)
        return SI_SUCCEED;
    M.live = false;
    bool ok = M.png == "none" || write_png(M.png);
    if (!M.count_path.empty()) {
        FILE *f = fopen(M.count_path.c_str(), "w");
        if (f) {
            fprintf(f, "%llu\n", static_cast<unsigned long long>(M.frame.bytes_written()));
            ok = fclose(f) == 0 && ok;
        } else {
            ok = false;
        }
    }
    M.fb.release();
    M.map = {};
    for (auto &c : M.comp)
        c = {};
    M.trace.close();
    return ok ? SI_SUCCEED : SI_FAIL;
}

// ---- settings ----

const char *const kClassNames[] = {"StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor", "DirectColor"};

int class_of(const std::string &v)
{
    for (int i = 0; i < 6; ++i)
        if (v == kClassNames[i])
            return i;
    if (v.size() == 1 && v[0] >= '0' && v[0] <= '5')
        return v[0] - '0';
    return -1;
}

bool parse_number(const std::string &v, int &out)
{
    std::optional<long> n = dpy::parse_c_int(v, -32768, 65535);
    if (n)
        out = static_cast<int>(*n);
    return n.has_value();
}

// Returns an empty string or the reason the settings are bad.
std::string parse_settings(const char *text)
{
    return settings::each_item(text, [](const settings::Item &it) -> std::string {
        const std::string &key = it.key, &val = it.value;
        if (!it.has_value)
            return "setting without a value: " + key;
        int n = 0;
        if (key == "png") {
            if (val.empty())
                return "empty png path";
            M.png = val;
        } else if (key == "visual") {
            M.vclass = class_of(val);
            if (M.vclass < 0)
                return "unknown visual " + val;
        } else if (key == "depth") {
            if (!parse_number(val, n))
                return "bad depth " + val;
            M.depth = n;
        } else if (key == "version") {
            if (!parse_number(val, n))
                return "bad version " + val;
            M.version = n;
        } else if (key == "caps") {
            M.caps = 0;
            if (val == "all")
                M.caps = CAP_FILL | CAP_LINE | CAP_BITMAP | CAP_COPY | CAP_CLIP;
            else if (val != "none")
                return settings::each(val, '+', [](const std::string &c) -> std::string {
                    if (c == "fill") M.caps |= CAP_FILL;
                    else if (c == "line") M.caps |= CAP_LINE;
                    else if (c == "bitmap") M.caps |= CAP_BITMAP;
                    else if (c == "copy") M.caps |= CAP_COPY;
                    else if (c == "clip") M.caps |= CAP_CLIP;
                    else return "unknown capability " + c;
                    return "";
                });
        } else if (key == "getcmap") {
            if (val != "0" && val != "1")
                return "bad getcmap " + val;
            M.getcmap = val == "1";
        } else if (key == "initfail") {
            if (val != "0" && val != "1")
                return "bad initfail " + val;
            M.initfail = val == "1";
        } else if (key == "trace") {
            std::string why;
            if (!M.trace.open(val, &why))
                return "cannot open trace " + val + ": " + why;
        } else if (key == "stall") {
            M.stall = val;
        } else if (key == "delay") {
            size_t colon = val.find(':');
            if (colon == std::string::npos || !parse_number(val.substr(colon + 1), n) || n < 0)
                return "bad delay " + val;
            M.delay_call = val.substr(0, colon);
            M.delay_ms = n;
        } else if (key == "count") {
            M.count_path = val;
        } else if (key == "crash") {
            M.crash = debug::crash_signal(val);
            if (!M.crash)
                return "unknown crash " + val;
        } else if (!settings::is_layout_item(key)) {
            return "unknown setting " + key;
        }
        return "";
    });
}

SIBool fail_init(const Slot &slot, const std::string &why)
{
    M.trace.line("init failed: %s", why.c_str());
    return slot.fail(M.vendor_string, "dpysoft", why, M.version);
}

} // namespace

extern "C" int DM_InitFunction(int, SIScreen *screen)
{
    Slot slot;
    if (!slot.take(screen))
        return SI_FAIL;
    ScreenConfig *cfg = slot.cfg;
    SIFlags *flags = slot.flags;
    SIFunctions *funcs = slot.funcs;

    soft_end_screen(); // a previous screen that was never ended
    M.trace.close();
    M = Module();
    M.png = "/tmp/dpysoft-" + std::to_string(getpid()) + ".png";
    M.vclass = cfg->visual;
    M.depth = cfg->fb_depth;
    std::string bad = parse_settings(cfg->info2vendorlib);
    maybe_stall("init");
    if (!bad.empty())
        return fail_init(slot, bad);

    M.width = cfg->display_width > 0 ? cfg->display_width : cfg->virtual_width;
    M.height = cfg->display_height > 0 ? cfg->display_height : cfg->virtual_height;
    M.trace.line("init %dx%dx%d class %d version 0x%x", M.width, M.height, M.depth, M.vclass, M.version);
    if (M.width < 1 || M.height < 1 || M.width > 8192 || M.height > 8192)
        return fail_init(slot, "unsupported size " + std::to_string(M.width) + "x" + std::to_string(M.height));
    if (M.vclass < 0 || M.vclass > 5)
        return fail_init(slot, "unknown visual class " + std::to_string(M.vclass));

    M.visual = SIVisual{};
    M.visual.c_class = M.vclass;
    M.visual.depth = M.depth;
    M.visual.cmap_count = 1;
    if (M.vclass == SI_TrueColor || M.vclass == SI_DirectColor) {
        if (!set_masks(M.visual, M.depth))
            return fail_init(slot, "unsupported depth " + std::to_string(M.depth));
        for (int k = 0; k < 3; ++k)
            M.comp[k].assign(static_cast<size_t>(comp_levels(M.visual, k)), 0);
        M.visual.cmap_size = comp_levels(M.visual, 1);
    } else {
        if (M.depth < 1 || M.depth > 32)
            return fail_init(slot, "unsupported depth " + std::to_string(M.depth));
        size_t n = size_t{1} << (M.depth > 24 ? 24 : M.depth);
        if (M.vclass != SI_StaticColor && M.vclass != SI_StaticGray)
            M.map.assign(n, Rgb{});
        M.visual.cmap_size = static_cast<int32_t>(n);
    }

    if (M.initfail)
        return fail_init(slot, "initialisation refused (initfail=1)");

    size_t pixels = static_cast<size_t>(M.width) * static_cast<size_t>(M.height);
    const int bpp = M.depth <= 8 ? 1 : M.depth <= 16 ? 2 : 4;
    void *mem = M.fb.allocate(pixels * static_cast<size_t>(bpp));
    if (!mem)
        return fail_init(slot, "no memory for the frame buffer");
    M.frame.reset(mem, bpp, M.width, M.height, M.width, M.depth);
    for (auto &c : M.clips)
        c = raster::Clip{0, 0, M.width - 1, M.height - 1};
    M.live = true;

    const bool old = M.version == 0;
    const int32_t clip = (M.caps & CAP_CLIP) ? SI_CLIP_REQUESTED : 0;
    flags->module_version = static_cast<int16_t>(M.version);
    flags->width = M.width;
    flags->height = M.height;
    flags->bitmap_caps = (M.caps & CAP_BITMAP) ? 1 : 0;
    flags->fill_caps = ((M.caps & CAP_FILL) ? SI_FILL_RECT_CAPS : 0) | clip;
    flags->line_caps = ((M.caps & CAP_LINE) ? SI_LINE_CAPS : 0) | clip;
    flags->copy_caps = ((M.caps & CAP_COPY) ? 1 : 0) | clip;
    flags->text_caps = 0;
    flags->visual = &M.visual;

    memset(funcs, 0, sizeof *funcs);
    funcs->end_screen = soft_end_screen;
    funcs->set_state = soft_set_state;
    funcs->select_state = soft_select_state;
    funcs->set_colormap = soft_set_colormap;
    funcs->get_colormap = soft_get_colormap;
    if (M.caps & CAP_COPY)
        funcs->copy_area = soft_copy_area;
    if (M.caps & CAP_BITMAP)
        funcs->draw_bitmap = soft_draw_bitmap;
    if (M.caps & CAP_FILL)
        funcs->fill_rects = old ? reinterpret_cast<SIGenericFunc>(soft_fill_rects_old)
                                : reinterpret_cast<SIGenericFunc>(soft_fill_rects);
    if (M.caps & CAP_LINE)
        funcs->draw_polyline = old ? reinterpret_cast<SIGenericFunc>(soft_draw_polyline_old)
                                   : reinterpret_cast<SIGenericFunc>(soft_draw_polyline);
    if (clip) {
        funcs->bitmap_clip = soft_bitmap_clip;
        funcs->fill_clip = soft_fill_clip;
        funcs->line_clip = soft_line_clip;
        funcs->copy_clip = soft_copy_clip;
        funcs->text_clip = soft_text_clip;
    }

    M.vendor_string = std::string("dpysoft software frame buffer ") + std::to_string(M.width) + "x" +
                      std::to_string(M.height) + "x" + std::to_string(M.depth) + " " + kClassNames[M.vclass];
    cfg->vendor_string = const_cast<char *>(M.vendor_string.c_str());
    return SI_SUCCEED;
}

// Nothing on a real screen to put back; a picture half written goes, and
// the trace shows that it was asked.
extern "C" void DM_RestoreScreen(void)
{
    maybe_stall("restore");
    if (picture_tmp_live) {
        picture_tmp_live = 0;
        unlink(picture_tmp);
    }
    M.trace.raw("restore_screen");
}
