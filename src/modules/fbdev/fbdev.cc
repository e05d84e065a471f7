/*
 * libdpyfb.so: a display module that draws on the real screen through the
 * Linux frame buffer device.
 *
 * It asks the frame buffer for the configured resolution and depth
 * (display_size, fb_depth); when the device cannot show them, initialisation
 * fails and the reason is in the vendor string.  The previous video mode is
 * put back at end_screen, and by DM_RestoreScreen when the test ends on a
 * signal or its watchdog.
 *
 * Settings (info2vendorlib, comma-separated key=value pairs, all optional):
 *   fb=PATH       the frame buffer device (default "/dev/fb0")
 *   version=N     module_version to report (default 0x101); 0 offers the
 *                 older argument layouts of fill_rects and draw_polyline
 * Pixels of 8, 16 and 32 bits are drawn; packed 24-bit frame buffers are
 * refused.
 */
#include <errno.h>
#include <fcntl.h>
#include <linux/fb.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "dm_interface.h"
#include "frame_calls.h"
#include "settings.h"
#include "slot.h"

namespace {

struct Module {
    std::string path = "/dev/fb0";
    int version = 0x101;
    int fd = -1;
    void *mem = MAP_FAILED;
    size_t mem_len = 0;
    bool restore_var = false;
    fb_var_screeninfo saved_var{};
    fb_var_screeninfo var{};
    fb_fix_screeninfo fix{};
    SIVisual visual{};
    std::string vendor_string;
};

Module M;
raster::Screen display;
using Calls = raster::Calls<display>;

// The device whose mode DM_RestoreScreen puts back (M.saved_var), or -1;
// outside M, as it is read from a signal handler.
volatile sig_atomic_t restore_fd = -1;

void release()
{
    if (M.mem != MAP_FAILED)
        munmap(M.mem, M.mem_len);
    M.mem = MAP_FAILED;
    if (M.fd >= 0) {
        if (M.restore_var)
            ioctl(M.fd, FBIOPUT_VSCREENINFO, &M.saved_var);
        restore_fd = -1; // the mode is back
        close(M.fd);
    }
    M.fd = -1;
    M.restore_var = false;
    display.live = false;
}

SIBool fb_end_screen(void)
{
    release();
    return SI_SUCCEED;
}

bool has_cmap()
{
    return M.fix.visual == FB_VISUAL_PSEUDOCOLOR || M.fix.visual == FB_VISUAL_DIRECTCOLOR;
}

SIBool fb_set_colormap(int32_t, int32_t, SIColor *e, int32_t count)
{
    if (!display.live)
        return SI_FAIL;
    if (!has_cmap())
        return M.fix.visual == FB_VISUAL_TRUECOLOR ? SI_SUCCEED : SI_FAIL;
    for (int i = 0; i < count; ++i) {
        if (e[i].pixel < 0 || e[i].pixel > 255)
            continue;
        __u16 r = e[i].red, g = e[i].green, b = e[i].blue;
        int sel = e[i].flags ? e[i].flags : 7;
        if (M.fix.visual == FB_VISUAL_DIRECTCOLOR && sel != 7) {
            // One component of a DirectColor map: keep the other two.
            __u16 orr = 0, og = 0, ob = 0;
            fb_cmap old{static_cast<__u32>(e[i].pixel), 1, &orr, &og, &ob, nullptr};
            if (ioctl(M.fd, FBIOGETCMAP, &old) == 0) {
                if (!(sel & SI_COLOR_RED)) r = orr;
                if (!(sel & SI_COLOR_GREEN)) g = og;
                if (!(sel & SI_COLOR_BLUE)) b = ob;
            }
        }
        fb_cmap one{static_cast<__u32>(e[i].pixel), 1, &r, &g, &b, nullptr};
        if (ioctl(M.fd, FBIOPUTCMAP, &one) != 0)
            return SI_FAIL;
    }
    return SI_SUCCEED;
}

SIBool fb_get_colormap(int32_t, int32_t, SIColor *e, int32_t count)
{
    if (!display.live || !has_cmap())
        return SI_FAIL;
    for (int i = 0; i < count; ++i) {
        __u16 r = 0, g = 0, b = 0;
        fb_cmap one{static_cast<__u32>(e[i].pixel), 1, &r, &g, &b, nullptr};
        if (ioctl(M.fd, FBIOGETCMAP, &one) != 0)
            return SI_FAIL;
        e[i].red = r;
        e[i].green = g;
        e[i].blue = b;
    }
    return SI_SUCCEED;
}

SIBool fail_init(const Slot &slot, const std::string &why)
{
    release();
    return slot.fail(M.vendor_string, "dpyfb", why, M.version);
}

std::string parse_settings(const char *text)
{
    return settings::each_item(text, [](const settings::Item &it) -> std::string {
        if (it.key == "fb" && !it.value.empty()) {
            M.path = it.value;
        } else if (it.key == "version") {
            return settings::version_of(it.value, &M.version);
        } else if (it.key == "png" || it.key == "visual" || it.key == "depth") {
            // settings of the software module; a board may name both
        } else if (!settings::is_layout_item(it.key)) {
            return "unknown setting " + it.key;
        }
        return "";
    });
}

int mask_of(const fb_bitfield &f)
{
    return f.length ? static_cast<int>(((1u << f.length) - 1) << f.offset) : 0;
}

} // namespace

extern "C" int DM_InitFunction(int, SIScreen *screen)
{
    Slot slot;
    if (!slot.take(screen))
        return SI_FAIL;
    ScreenConfig *cfg = slot.cfg;

    release();
    M = Module();
    std::string bad = parse_settings(cfg->info2vendorlib);
    if (!bad.empty())
        return fail_init(slot, bad);

    const int want_w = cfg->display_width, want_h = cfg->display_height, want_d = cfg->fb_depth;
    M.fd = open(M.path.c_str(), O_RDWR | O_CLOEXEC);
    if (M.fd < 0)
        return fail_init(slot, "cannot open " + M.path + ": " + strerror(errno));
    if (ioctl(M.fd, FBIOGET_VSCREENINFO, &M.saved_var) != 0)
        return fail_init(slot, "FBIOGET_VSCREENINFO on " + M.path + ": " + strerror(errno));

    M.var = M.saved_var;
    int bpp = want_d == 15 ? 16 : want_d == 24 ? 32 : want_d;
    if (static_cast<int>(M.var.xres) != want_w || static_cast<int>(M.var.yres) != want_h ||
        static_cast<int>(M.var.bits_per_pixel) != bpp) {
        fb_var_screeninfo v = M.var;
        v.xres = static_cast<__u32>(want_w);
        v.yres = static_cast<__u32>(want_h);
        v.xres_virtual = v.xres;
        v.yres_virtual = v.yres;
        v.xoffset = v.yoffset = 0;
        v.bits_per_pixel = static_cast<__u32>(bpp);
        v.activate = FB_ACTIVATE_NOW;
        // Armed before the change: a signal during it must find the way back.
        restore_fd = M.fd;
        if (ioctl(M.fd, FBIOPUT_VSCREENINFO, &v) == 0)
            M.restore_var = true;
        else
            restore_fd = -1;
        ioctl(M.fd, FBIOGET_VSCREENINFO, &M.var);
    }
    if (static_cast<int>(M.var.xres) != want_w || static_cast<int>(M.var.yres) != want_h ||
        static_cast<int>(M.var.bits_per_pixel) != bpp)
        return fail_init(slot,
                         M.path + " cannot show " + std::to_string(want_w) + "x" + std::to_string(want_h) + "x" +
                             std::to_string(want_d) + " (it shows " + std::to_string(M.var.xres) + "x" +
                             std::to_string(M.var.yres) + "x" + std::to_string(M.var.bits_per_pixel) + ")");
    if (bpp != 8 && bpp != 16 && bpp != 32)
        return fail_init(slot, "unsupported pixel size " + std::to_string(bpp));
    if (ioctl(M.fd, FBIOGET_FSCREENINFO, &M.fix) != 0)
        return fail_init(slot, std::string("FBIOGET_FSCREENINFO: ") + strerror(errno));
    if (M.fix.type != FB_TYPE_PACKED_PIXELS)
        return fail_init(slot, "not a packed-pixel frame buffer");

    M.mem_len = static_cast<size_t>(M.fix.smem_len);
    // The visible part starts at the panning offset.
    const size_t offset = static_cast<size_t>(M.fix.line_length) * M.var.yoffset +
                          static_cast<size_t>(M.var.xoffset) * (static_cast<unsigned>(bpp) / 8);
    size_t need = offset + static_cast<size_t>(M.fix.line_length) * M.var.yres;
    if (need == 0 || need > M.mem_len || M.fix.line_length % (static_cast<unsigned>(bpp) / 8))
        return fail_init(slot, "frame buffer memory too small");
    M.mem = mmap(nullptr, M.mem_len, PROT_READ | PROT_WRITE, MAP_SHARED, M.fd, 0);
    if (M.mem == MAP_FAILED)
        return fail_init(slot, std::string("mmap: ") + strerror(errno));

    M.visual = SIVisual{};
    switch (M.fix.visual) {
    case FB_VISUAL_TRUECOLOR: M.visual.c_class = SI_TrueColor; break;
    case FB_VISUAL_DIRECTCOLOR: M.visual.c_class = SI_DirectColor; break;
    case FB_VISUAL_PSEUDOCOLOR: M.visual.c_class = SI_PseudoColor; break;
    case FB_VISUAL_STATIC_PSEUDOCOLOR: M.visual.c_class = SI_StaticColor; break;
    default: return fail_init(slot, "unsupported frame buffer visual");
    }
    M.visual.depth = want_d;
    M.visual.cmap_count = 1;
    M.visual.red_mask = mask_of(M.var.red);
    M.visual.green_mask = mask_of(M.var.green);
    M.visual.blue_mask = mask_of(M.var.blue);
    M.visual.red_shift = static_cast<int32_t>(M.var.red.offset);
    M.visual.green_shift = static_cast<int32_t>(M.var.green.offset);
    M.visual.blue_shift = static_cast<int32_t>(M.var.blue.offset);

    const int stride = static_cast<int>(M.fix.line_length) / (bpp / 8);
    unsigned char *base = static_cast<unsigned char *>(M.mem) + offset;
    const int mask_depth = bpp == 8 ? 8 : bpp == 16 ? want_d : want_d == 24 ? 24 : 32;
    display = raster::Screen();
    display.show(base, bpp / 8, want_w, want_h, stride, mask_depth);

    Calls::install(slot.flags, slot.funcs, M.version, want_w, want_h, &M.visual);
    SIFunctions *funcs = slot.funcs;
    funcs->end_screen = fb_end_screen;
    funcs->set_colormap = fb_set_colormap;
    funcs->get_colormap = fb_get_colormap;

    M.vendor_string = "dpyfb " + M.path + " " + std::string(M.fix.id, strnlen(M.fix.id, sizeof M.fix.id));
    cfg->vendor_string = const_cast<char *>(M.vendor_string.c_str());
    return SI_SUCCEED;
}

// From a signal handler: only the ioctl, on the descriptor and the mode
// saved at initialisation; nothing after end_screen.
extern "C" void DM_RestoreScreen(void)
{
    int fd = restore_fd;
    if (fd >= 0)
        ioctl(fd, FBIOPUT_VSCREENINFO, &M.saved_var);
}
