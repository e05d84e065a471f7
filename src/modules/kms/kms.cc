/*
 * libdpykms.so: a display module that sets the mode through the kernel's
 * mode setting (DRM/KMS) and draws into a dumb buffer.
 *
 * Initialisation opens the DRM device, becomes its master, picks the
 * connector's mode of the configured display size and refresh (the
 * configuration's refresh rate, else the number after the last "_" of the
 * monitor name, else the monitor's preferred refresh for that size; a
 * refresh within 1 Hz matches), remembers what the CRTC shows, creates a
 * dumb buffer in the configured depth (8 bits: C8 with the palette in the
 * CRTC's gamma table, refused where the driver has none; 15: XRGB1555;
 * 16: RGB565; 24 and 32: XRGB8888) and sets the mode.  end_screen, and
 * DM_RestoreScreen on the ways out through a signal or the watchdog, put
 * the remembered CRTC back, so the console returns in the mode it had.  A
 * failing initialisation leaves the device as it found it and names the
 * reason in the vendor string.
 *
 * Settings (info2vendorlib, comma-separated key=value pairs, all optional):
 *   device=PATH      the DRM device (default: the first /dev/dri/card* that
 *                    has a connected connector)
 *   connector=NAME   the connector by its kernel name, such as HDMI-A-1,
 *                    DP-2, eDP-1 or Virtual-1 (default: the first connected)
 *   version=N        module_version to report (default 0x101); 0 offers the
 *                    older argument layouts of fill_rects and draw_polyline
 *   trace=PATH       append one line per step of the mode setting to PATH
 *                    (a link, FIFO, device or world-writable file there is
 *                    refused)
 *   stall=CALL       never return from CALL (fill, line, copy or bitmap): a
 *                    wedged board, for the mode test's watchdog
 *   crash=SIG        in the first fill_rects call, what the software module's
 *                    crash setting does: raise SIGSEGV, SIGBUS, SIGFPE,
 *                    SIGABRT, SIGILL, SIGTRAP or SIGSYS (segv, bus, fpe, abort,
 *                    ill, trap, sys); "fault" writes to a page that may not
 *                    be touched, "stack" uses up the stack
 *   scanout=memory   no device: draw into a memory mapping of a dumb
 *                    buffer's size, nothing is shown (for the benchmark)
 */
#include <errno.h>
#include <fcntl.h>
#include <glob.h>
#include <math.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <drm_fourcc.h>
#include <xf86drm.h>
#include <xf86drmMode.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "debug.h"
#include "dm_interface.h"
#include "frame_calls.h"
#include "modepick.h"
#include "settings.h"
#include "slot.h"

namespace {

// ---- what the restore puts back ----

// Plain data only: DM_RestoreScreen reads it from a signal handler.  The
// flags are taken with an atomic exchange, so each step runs once however
// often and from wherever the restore is called.
constexpr int kMaxConnectors = 16;
struct Saved {
    int fd;
    int crtc_armed;  // the CRTC may show our frame buffer: put it back
    int gamma_armed; // the palette went into the CRTC's gamma table
    int master;      // we hold DRM master
    uint32_t crtc, fb, x, y;
    int mode_valid;
    drmModeModeInfo mode;
    uint32_t connectors[kMaxConnectors];
    int nconnectors;
    uint32_t gamma_size;
    uint16_t *gamma[3]; // the table as it was, in storage the module keeps
};
Saved R = {-1, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, 0, 0, {}};

bool take(int &flag)
{
    return __atomic_exchange_n(&flag, 0, __ATOMIC_SEQ_CST) != 0;
}

// Async-signal-safe: ioctls only (libdrm's calls allocate nothing), errno
// kept.  No lazy symbol lookup happens here: the module is linked to be
// bound when it is loaded, and the mode test loads it, and with it libdrm,
// with immediate binding.
void restore_screen()
{
    int saved_errno = errno;
    if (take(R.crtc_armed)) {
        if (R.mode_valid)
            drmModeSetCrtc(R.fd, R.crtc, R.fb, R.x, R.y, R.connectors, R.nconnectors, &R.mode);
        else
            drmModeSetCrtc(R.fd, R.crtc, 0, 0, 0, nullptr, 0, nullptr);
    }
    if (take(R.gamma_armed))
        drmModeCrtcSetGamma(R.fd, R.crtc, R.gamma_size, R.gamma[0], R.gamma[1], R.gamma[2]);
    if (take(R.master))
        drmDropMaster(R.fd);
    errno = saved_errno;
}

void arm(int &flag)
{
    __atomic_store_n(&flag, 1, __ATOMIC_SEQ_CST);
}

// ---- flushing, for drivers that show a dumb buffer only when told ----

// Drawing calls note where they drew; a thread of its own tells the
// driver shortly afterwards, so that no call waits on the device and the
// last picture is on the screen however the drawing ends.
class Flusher {
public:
    void start(int fd, uint32_t fb, int width, int height)
    {
        fd_ = fd;
        fb_ = fb;
        w_ = width;
        h_ = height;
        stop_ = false;
        dirty_ = false;
        // Signals stay with the program's thread: its handlers restore
        // the console.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        thread_ = std::thread([this] { run(); });
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    bool running() const { return thread_.joinable(); }
    void damage(int x1, int y1, int x2, int y2)
    {
        x1 = std::max(x1, 0), y1 = std::max(y1, 0);
        x2 = std::min(x2, w_ - 1), y2 = std::min(y2, h_ - 1);
        if (x1 > x2 || y1 > y2)
            return;
        std::lock_guard<std::mutex> lock(m_);
        if (!dirty_) {
            clip_ = drmModeClip{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
                                static_cast<uint16_t>(x2 + 1), static_cast<uint16_t>(y2 + 1)};
            dirty_ = true;
            cv_.notify_one();
            return;
        }
        clip_.x1 = std::min<uint16_t>(clip_.x1, static_cast<uint16_t>(x1));
        clip_.y1 = std::min<uint16_t>(clip_.y1, static_cast<uint16_t>(y1));
        clip_.x2 = std::max<uint16_t>(clip_.x2, static_cast<uint16_t>(x2 + 1));
        clip_.y2 = std::max<uint16_t>(clip_.y2, static_cast<uint16_t>(y2 + 1));
    }
    void stop()
    {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
            cv_.notify_one();
        }
        thread_.join();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return dirty_ || stop_; });
            if (stop_)
                return;
            // Gather what the next calls draw, then flush it at once.
            cv_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; });
            drmModeClip c = clip_;
            dirty_ = false;
            lock.unlock();
            drmModeDirtyFB(fd_, fb_, &c, 1);
            lock.lock();
        }
    }

    int fd_ = -1;
    uint32_t fb_ = 0;
    int w_ = 0, h_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool dirty_ = false, stop_ = false;
    drmModeClip clip_{};
};

// ---- the module ----

struct Format {
    uint32_t fourcc;
    int bpp;
    int bits[3]; // red, green, blue; 0 for the palette
};

// The pixel format the configured depth is drawn in.
const Format *format_of(int depth)
{
    static const Format c8{DRM_FORMAT_C8, 8, {0, 0, 0}};
    static const Format x1555{DRM_FORMAT_XRGB1555, 16, {5, 5, 5}};
    static const Format r565{DRM_FORMAT_RGB565, 16, {5, 6, 5}};
    static const Format x8888{DRM_FORMAT_XRGB8888, 32, {8, 8, 8}};
    switch (depth) {
    case 8: return &c8;
    case 15: return &x1555;
    case 16: return &r565;
    case 24:
    case 32: return &x8888;
    default: return nullptr;
    }
}

// The name the kernel's headers give a format (XRGB8888); its four
// letters (XR24) for the rarer ones.
std::string format_name(uint32_t fourcc)
{
    static const struct {
        uint32_t fourcc;
        const char *name;
    } known[] = {
        {DRM_FORMAT_C8, "C8"},
        {DRM_FORMAT_RGB565, "RGB565"},
        {DRM_FORMAT_BGR565, "BGR565"},
        {DRM_FORMAT_XRGB1555, "XRGB1555"},
        {DRM_FORMAT_ARGB1555, "ARGB1555"},
        {DRM_FORMAT_RGB888, "RGB888"},
        {DRM_FORMAT_BGR888, "BGR888"},
        {DRM_FORMAT_XRGB8888, "XRGB8888"},
        {DRM_FORMAT_ARGB8888, "ARGB8888"},
        {DRM_FORMAT_XBGR8888, "XBGR8888"},
        {DRM_FORMAT_ABGR8888, "ABGR8888"},
        {DRM_FORMAT_RGBX8888, "RGBX8888"},
        {DRM_FORMAT_BGRX8888, "BGRX8888"},
        {DRM_FORMAT_XRGB2101010, "XRGB2101010"},
        {DRM_FORMAT_XBGR2101010, "XBGR2101010"},
        {DRM_FORMAT_ARGB2101010, "ARGB2101010"},
        {DRM_FORMAT_ABGR2101010, "ABGR2101010"},
    };
    for (const auto &k : known)
        if (k.fourcc == fourcc)
            return k.name;
    char *n = drmGetFormatName(fourcc);
    std::string s = n ? n : "?";
    free(n);
    return s;
}

struct Module {
    // settings
    std::string device;
    std::string connector;
    int version = 0x101;
    std::string stall;
    int crash = 0;
    bool memory = false;
    debug::Trace trace;

    // the device
    int fd = -1;
    std::string driver;
    std::string conn_name;
    uint32_t handle = 0;
    bool have_handle = false;
    uint32_t fb = 0;
    void *map = MAP_FAILED;
    size_t map_len = 0;
    std::vector<uint16_t> saved_gamma; // R.gamma points into it
    std::vector<uint16_t> palette;     // 3 x 256, C8 only
    bool palette_dirty = false;        // not yet in the gamma table
    bool c8 = false;

    SIVisual visual{};
    std::string vendor_string;
};

Module M;
Flusher flusher;
raster::Screen display;
using Calls = raster::Calls<display>;

// Everything back as it was, the device closed.
void release()
{
    flusher.stop();
    if (M.fd >= 0 && (R.crtc_armed || R.gamma_armed))
        M.trace.line("restore crtc %u fb %u", R.crtc, R.fb);
    restore_screen();
    display.live = false;
    if (M.map != MAP_FAILED)
        munmap(M.map, M.map_len);
    M.map = MAP_FAILED;
    if (M.fd >= 0) {
        if (M.fb)
            drmModeRmFB(M.fd, M.fb);
        if (M.have_handle)
            drmModeDestroyDumbBuffer(M.fd, M.handle);
        R.fd = -1;
        close(M.fd);
    }
    M.fd = -1;
    M.fb = 0;
    M.have_handle = false;
    M.trace.close();
}

void load_palette()
{
    M.palette_dirty = false;
    uint16_t *pal = M.palette.data();
    if (drmModeCrtcSetGamma(M.fd, R.crtc, 256, pal, pal + 256, pal + 512) != 0)
        M.trace.line("palette: %s", strerror(errno));
}

void on_call(const char *call)
{
    if (M.palette_dirty)
        load_palette();
    if (M.stall == call)
        for (;;)
            pause();
    if (!strcmp(call, "fill"))
        debug::crash(M.crash);
}

void on_damage(int x1, int y1, int x2, int y2)
{
    if (flusher.running())
        flusher.damage(x1, y1, x2, y2);
}

SIBool kms_end_screen(void)
{
    M.trace.line("end_screen");
    release();
    return SI_SUCCEED;
}

SIBool kms_set_colormap(int32_t, int32_t, SIColor *e, int32_t count)
{
    if (!display.live)
        return SI_FAIL;
    if (!M.c8)
        return SI_SUCCEED; // nothing to load
    for (int i = 0; i < count; ++i) {
        if (e[i].pixel < 0 || e[i].pixel > 255)
            continue;
        const size_t p = static_cast<size_t>(e[i].pixel);
        M.palette[p] = e[i].red;
        M.palette[256 + p] = e[i].green;
        M.palette[512 + p] = e[i].blue;
    }
    // Loaded with the next drawing call: a table commit may wait for a
    // frame, and the test sets its colours one entry at a time.
    M.palette_dirty = !M.memory;
    return SI_SUCCEED;
}

SIBool kms_get_colormap(int32_t, int32_t, SIColor *e, int32_t count)
{
    if (!display.live || !M.c8)
        return SI_FAIL;
    for (int i = 0; i < count; ++i) {
        const size_t p = static_cast<size_t>(e[i].pixel) & 255;
        e[i].red = M.palette[p];
        e[i].green = M.palette[256 + p];
        e[i].blue = M.palette[512 + p];
    }
    return SI_SUCCEED;
}

std::string parse_settings(const char *text)
{
    return settings::each_item(text, [](const settings::Item &it) -> std::string {
        const std::string &v = it.value;
        if (!it.has_value || v.empty())
            return "setting without a value: " + it.key;
        if (it.key == "device") {
            M.device = v;
        } else if (it.key == "connector") {
            M.connector = v;
        } else if (it.key == "version") {
            return settings::version_of(v, &M.version);
        } else if (it.key == "trace") {
            if (!M.trace.open(v))
                return "cannot open " + v + ": " + strerror(errno);
        } else if (it.key == "stall") {
            if (v != "fill" && v != "line" && v != "copy" && v != "bitmap")
                return "unknown call to stall: " + v;
            M.stall = v;
        } else if (it.key == "crash") {
            M.crash = debug::crash_signal(v);
            if (!M.crash)
                return "unknown signal to crash with: " + v;
        } else if (it.key == "scanout") {
            if (v != "memory")
                return "unknown scanout " + v;
            M.memory = true;
        } else {
            return "unknown setting " + it.key;
        }
        return "";
    });
}

std::string connector_name(const drmModeConnector *c)
{
    const char *type = drmModeGetConnectorTypeName(c->connector_type);
    return std::string(type ? type : "Unknown") + "-" + std::to_string(c->connector_type_id);
}

struct Resources {
    drmModeRes *res = nullptr;
    explicit Resources(int fd) : res(drmModeGetResources(fd)) {}
    Resources(const Resources &) = delete;
    Resources &operator=(const Resources &) = delete;
    ~Resources() { drmModeFreeResources(res); }
};

struct Connector {
    drmModeConnector *c = nullptr;
    Connector() = default;
    Connector(const Connector &) = delete;
    Connector &operator=(const Connector &) = delete;
    Connector(Connector &&o) noexcept : c(o.c) { o.c = nullptr; }
    Connector &operator=(Connector &&o) noexcept
    {
        std::swap(c, o.c);
        return *this;
    }
    ~Connector() { drmModeFreeConnector(c); }
};

// The connector to use on an open device: the named one, else the first
// connected one.  Empty with the reason in why.
Connector find_connector(int fd, const std::string &path, std::string *why)
{
    Resources r(fd);
    if (!r.res) {
        *why = path + " is not a mode-setting device: " + strerror(errno);
        return Connector();
    }
    std::string names;
    for (int i = 0; i < r.res->count_connectors; ++i) {
        Connector c;
        c.c = drmModeGetConnector(fd, r.res->connectors[i]);
        if (!c.c)
            continue;
        const std::string name = connector_name(c.c);
        const bool connected = c.c->connection == DRM_MODE_CONNECTED;
        names += (names.empty() ? "" : ", ") + name + (connected ? "" : " (not connected)");
        if (M.connector.empty() ? connected : name == M.connector) {
            if (!connected) {
                *why = name + " on " + path + " is not connected";
                return Connector();
            }
            return c;
        }
    }
    if (!M.connector.empty())
        *why = "no connector " + M.connector + " on " + path + " (it has " + (names.empty() ? "none" : names) + ")";
    else
        *why = "no connected connector on " + path + (names.empty() ? "" : " (" + names + ")");
    return Connector();
}

// /dev/dri/card0, card1, ... in the order of their numbers.
std::vector<std::string> cards()
{
    std::vector<std::string> out;
    glob_t g;
    if (glob("/dev/dri/card*", 0, nullptr, &g) == 0) {
        for (size_t i = 0; i < g.gl_pathc; ++i)
            out.push_back(g.gl_pathv[i]);
        globfree(&g);
    }
    auto number = [](const std::string &p) { return atol(p.c_str() + strlen("/dev/dri/card")); };
    std::sort(out.begin(), out.end(), [&](const std::string &a, const std::string &b) {
        return number(a) != number(b) ? number(a) < number(b) : a < b;
    });
    return out;
}

// Opens the device and finds its connector: the configured device, else
// the first card with a connected connector (the named one, if named).
Connector open_device(std::string *why)
{
    std::vector<std::string> paths = M.device.empty() ? cards() : std::vector<std::string>{M.device};
    if (paths.empty()) {
        *why = "no DRM device (no /dev/dri/card*)";
        return Connector();
    }
    std::string first_why;
    for (const std::string &path : paths) {
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        std::string reason;
        Connector c;
        if (fd < 0)
            reason = "cannot open " + path + ": " + strerror(errno);
        else
            c = find_connector(fd, path, &reason);
        if (c.c) {
            M.fd = fd;
            M.device = path;
            M.trace.line("open %s connector %s", path.c_str(), connector_name(c.c).c_str());
            return c;
        }
        if (fd >= 0)
            close(fd);
        M.trace.line("skip %s: %s", path.c_str(), reason.c_str());
        if (first_why.empty())
            first_why = reason;
    }
    *why = first_why;
    return Connector();
}

// The CRTC for the connector: the one driving it now, else the first its
// encoders can use.  The CRTC's index in the resources goes to *index.
uint32_t crtc_for(const drmModeConnector *c, const drmModeRes *res, int *index)
{
    auto index_of = [&](uint32_t id) {
        for (int i = 0; i < res->count_crtcs; ++i)
            if (res->crtcs[i] == id)
                return i;
        return -1;
    };
    if (c->encoder_id) {
        drmModeEncoder *e = drmModeGetEncoder(M.fd, c->encoder_id);
        uint32_t id = e ? e->crtc_id : 0;
        drmModeFreeEncoder(e);
        if (id && (*index = index_of(id)) >= 0)
            return id;
    }
    for (int k = 0; k < c->count_encoders; ++k) {
        drmModeEncoder *e = drmModeGetEncoder(M.fd, c->encoders[k]);
        uint32_t possible = e ? e->possible_crtcs : 0;
        drmModeFreeEncoder(e);
        for (int i = 0; i < res->count_crtcs && i < 32; ++i)
            if (possible & (1u << i)) {
                *index = i;
                return res->crtcs[i];
            }
    }
    return 0;
}

// The formats the CRTC's primary plane scans out; empty when the driver
// does not say (no universal planes).
std::vector<uint32_t> primary_formats(int crtc_index)
{
    std::vector<uint32_t> out;
    drmModePlaneRes *pr = drmModeGetPlaneResources(M.fd);
    for (uint32_t i = 0; pr && i < pr->count_planes && out.empty(); ++i) {
        drmModePlane *p = drmModeGetPlane(M.fd, pr->planes[i]);
        if (!p)
            continue;
        bool primary = false;
        if (p->possible_crtcs & (1u << crtc_index)) {
            drmModeObjectProperties *props = drmModeObjectGetProperties(M.fd, p->plane_id, DRM_MODE_OBJECT_PLANE);
            for (uint32_t k = 0; props && k < props->count_props; ++k) {
                drmModePropertyRes *prop = drmModeGetProperty(M.fd, props->props[k]);
                if (prop && !strcmp(prop->name, "type"))
                    primary = props->prop_values[k] == DRM_PLANE_TYPE_PRIMARY;
                drmModeFreeProperty(prop);
            }
            drmModeFreeObjectProperties(props);
        }
        if (primary)
            out.assign(p->formats, p->formats + p->count_formats);
        drmModeFreePlane(p);
    }
    drmModeFreePlaneResources(pr);
    return out;
}

// Remembers what the CRTC shows and which connectors it drives.
bool remember_crtc(uint32_t crtc, const drmModeRes *res, uint32_t own_connector)
{
    drmModeCrtc *c = drmModeGetCrtc(M.fd, crtc);
    if (!c)
        return false;
    R.crtc = crtc;
    R.fb = c->buffer_id;
    R.x = c->x;
    R.y = c->y;
    R.mode_valid = c->mode_valid;
    R.mode = c->mode;
    R.gamma_size = static_cast<uint32_t>(c->gamma_size);
    drmModeFreeCrtc(c);
    R.nconnectors = 0;
    for (int i = 0; i < res->count_connectors && R.nconnectors < kMaxConnectors; ++i) {
        drmModeConnector *k = drmModeGetConnectorCurrent(M.fd, res->connectors[i]);
        drmModeEncoder *e = k && k->encoder_id ? drmModeGetEncoder(M.fd, k->encoder_id) : nullptr;
        if (e && e->crtc_id == crtc)
            R.connectors[R.nconnectors++] = k->connector_id;
        drmModeFreeEncoder(e);
        drmModeFreeConnector(k);
    }
    if (R.mode_valid && R.nconnectors == 0)
        R.connectors[R.nconnectors++] = own_connector;
    M.trace.line("crtc %u shows fb %u %ux%u, %d connectors", R.crtc, R.fb, R.mode_valid ? R.mode.hdisplay : 0,
          R.mode_valid ? R.mode.vdisplay : 0, R.nconnectors);
    return true;
}

double refresh_of(const drmModeModeInfo &m)
{
    if (!m.htotal || !m.vtotal)
        return m.vrefresh;
    double r = m.clock * 1000.0 / (static_cast<double>(m.htotal) * m.vtotal);
    if (m.flags & DRM_MODE_FLAG_INTERLACE)
        r *= 2;
    if (m.flags & DRM_MODE_FLAG_DBLSCAN)
        r /= 2;
    if (m.vscan > 1)
        r /= m.vscan;
    return r;
}

void set_visual(const Format &f, int depth)
{
    M.visual = SIVisual{};
    M.visual.depth = depth;
    M.visual.cmap_count = 1;
    if (f.bits[0] == 0) {
        M.visual.c_class = SI_PseudoColor;
        M.visual.cmap_size = 256;
        return;
    }
    M.visual.c_class = SI_TrueColor;
    raster::set_components(M.visual, f.bits[0], f.bits[1], f.bits[2]);
}

// The mapping a dumb buffer of that size would have (pitch in 64-byte
// steps, shared pages faulted in one by one), for drawing without a
// device; cleared as a dumb buffer is before it is shown.
std::string map_memory(int w, int h, int bpp, uint32_t *pitch)
{
    *pitch = static_cast<uint32_t>((w * bpp / 8 + 63) / 64 * 64);
    M.map_len = static_cast<size_t>(*pitch) * static_cast<size_t>(h);
    M.map = mmap(nullptr, M.map_len, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (M.map == MAP_FAILED)
        return std::string("cannot map ") + std::to_string(M.map_len) + " bytes: " + strerror(errno);
    memset(M.map, 0, M.map_len);
    return "";
}

// Opens the device, sets the mode; "" or the reason it cannot.
std::string set_mode(int w, int h, double refresh, const Format &fmt, int depth, uint32_t *pitch,
                     std::string *shown)
{
    std::string why;
    Connector conn = open_device(&why);
    if (!conn.c)
        return why;
    M.conn_name = connector_name(conn.c);
    drmVersionPtr ver = drmGetVersion(M.fd);
    M.driver = ver && ver->name ? ver->name : "?";
    drmFreeVersion(ver);

    // Master first: a device another master holds is not touched at all.
    if (drmSetMaster(M.fd) != 0 || drmIsMaster(M.fd) == 0) {
        if (errno == EBUSY || errno == 0)
            return M.device + " is held by another DRM master (a running X server?)";
        return "cannot become DRM master of " + M.device + ": " + strerror(errno);
    }
    R.fd = M.fd;
    arm(R.master);
    M.trace.line("master %s (%s)", M.device.c_str(), M.driver.c_str());

    uint64_t dumb = 0;
    if (drmGetCap(M.fd, DRM_CAP_DUMB_BUFFER, &dumb) != 0 || !dumb)
        return M.driver + " on " + M.device + " offers no dumb buffers";
    drmSetClientCap(M.fd, DRM_CLIENT_CAP_UNIVERSAL_PLANES, 1);

    std::vector<kms::Mode> modes;
    for (int i = 0; i < conn.c->count_modes; ++i) {
        const drmModeModeInfo &m = conn.c->modes[i];
        modes.push_back(kms::Mode{m.hdisplay, m.vdisplay, refresh_of(m), (m.type & DRM_MODE_TYPE_PREFERRED) != 0});
    }
    kms::Pick pick = kms::pick_mode(modes, w, h, refresh, M.conn_name);
    if (pick.index < 0)
        return pick.why;
    const drmModeModeInfo mode = conn.c->modes[pick.index];
    const long hz = lround(modes[static_cast<size_t>(pick.index)].refresh);
    M.trace.line("mode %s %ux%u@%ld", mode.name, mode.hdisplay, mode.vdisplay, hz);

    Resources res(M.fd);
    int crtc_index = -1;
    uint32_t crtc = res.res ? crtc_for(conn.c, res.res, &crtc_index) : 0;
    if (!crtc)
        return "no CRTC can drive " + M.conn_name;
    std::vector<uint32_t> formats = primary_formats(crtc_index);
    if (!formats.empty() && std::find(formats.begin(), formats.end(), fmt.fourcc) == formats.end()) {
        std::string offered;
        for (uint32_t f : formats)
            offered += (offered.empty() ? "" : ", ") + format_name(f);
        return M.driver + " cannot scan out " + std::to_string(depth) + " bits (" + format_name(fmt.fourcc) +
               ") on " + M.conn_name + "; it offers " + offered;
    }
    if (!remember_crtc(crtc, res.res, conn.c->connector_id))
        return "cannot read CRTC " + std::to_string(crtc) + ": " + strerror(errno);
    if (M.c8) {
        if (R.gamma_size != 256)
            return "8 bits need a palette, and the CRTC of " + M.conn_name + " has " +
                   (R.gamma_size ? "a gamma table of " + std::to_string(R.gamma_size) + " entries, not 256"
                                 : std::string("no gamma table (") + M.driver + ")");
        M.saved_gamma.assign(3 * 256, 0);
        for (int k = 0; k < 3; ++k)
            R.gamma[k] = M.saved_gamma.data() + 256 * k;
        if (drmModeCrtcGetGamma(M.fd, crtc, 256, R.gamma[0], R.gamma[1], R.gamma[2]) != 0)
            return "cannot read the gamma table of " + M.conn_name + ": " + strerror(errno);
        M.palette = M.saved_gamma; // a grey ramp until the test loads its colours
    }

    uint64_t size = 0;
    if (drmModeCreateDumbBuffer(M.fd, static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                static_cast<uint32_t>(fmt.bpp), 0, &M.handle, pitch, &size) != 0)
        return "cannot create a " + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(fmt.bpp) +
               " dumb buffer: " + strerror(errno);
    M.have_handle = true;
    const uint32_t handles[4] = {M.handle}, pitches[4] = {*pitch}, offsets[4] = {0};
    if (drmModeAddFB2(M.fd, static_cast<uint32_t>(w), static_cast<uint32_t>(h), fmt.fourcc, handles, pitches,
                      offsets, &M.fb, 0) != 0) {
        M.fb = 0;
        return M.driver + " refuses a " + format_name(fmt.fourcc) + " frame buffer: " + strerror(errno);
    }
    uint64_t offset = 0;
    if (drmModeMapDumbBuffer(M.fd, M.handle, &offset) != 0)
        return std::string("cannot map the dumb buffer: ") + strerror(errno);
    M.map_len = static_cast<size_t>(size);
    M.map = mmap(nullptr, M.map_len, PROT_READ | PROT_WRITE, MAP_SHARED, M.fd, static_cast<off_t>(offset));
    if (M.map == MAP_FAILED)
        return std::string("cannot map the dumb buffer: ") + strerror(errno);
    memset(M.map, 0, M.map_len); // video memory may hold an old picture
    M.trace.line("dumb %dx%d bpp %d pitch %u fb %u", w, h, fmt.bpp, *pitch, M.fb);

    uint32_t id = conn.c->connector_id;
    drmModeModeInfo m = mode;
    arm(R.crtc_armed); // from here a signal puts the old state back
    if (drmModeSetCrtc(M.fd, crtc, M.fb, 0, 0, &id, 1, &m) != 0) {
        int e = errno;
        __atomic_store_n(&R.crtc_armed, 0, __ATOMIC_SEQ_CST); // nothing changed
        return "cannot set " + std::string(mode.name) + " at " + std::to_string(hz) + " Hz on " + M.conn_name +
               ": " + strerror(e);
    }
    if (M.c8)
        arm(R.gamma_armed);
    M.trace.line("set %s on crtc %u", mode.name, crtc);

    // Drivers that show the buffer only when told say so by taking this.
    if (drmModeDirtyFB(M.fd, M.fb, nullptr, 0) == 0) {
        flusher.start(M.fd, M.fb, w, h);
        M.trace.line("flushing");
    }
    *shown = M.device + " " + M.driver + " " + M.conn_name + " " + mode.name + "@" + std::to_string(hz);
    return "";
}

SIBool fail_init(const Slot &slot, const std::string &why)
{
    M.trace.line("fail: %s", why.c_str());
    release();
    return slot.fail(M.vendor_string, "dpykms", why, M.version);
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
    display = raster::Screen();
    std::string bad = parse_settings(cfg->info2vendorlib);
    if (!bad.empty())
        return fail_init(slot, bad);

    const int w = cfg->display_width, h = cfg->display_height, depth = cfg->fb_depth;
    const Format *fmt = format_of(depth);
    if (!fmt)
        return fail_init(slot, "cannot show " + std::to_string(depth) + " bits (8, 15, 16, 24 or 32)");
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return fail_init(slot, "no display size " + std::to_string(w) + "x" + std::to_string(h));
    M.c8 = fmt->bits[0] == 0;
    if (M.c8 && M.memory)
        M.palette.assign(3 * 256, 0);

    uint32_t pitch = 0;
    std::string shown;
    std::string why = M.memory ? map_memory(w, h, fmt->bpp, &pitch)
                               : set_mode(w, h, kms::wanted_refresh(cfg->refresh_rate, cfg->monitor), *fmt, depth,
                                          &pitch, &shown);
    if (!why.empty())
        return fail_init(slot, why);
    if (M.memory)
        shown = "memory " + std::to_string(w) + "x" + std::to_string(h);

    set_visual(*fmt, depth);
    const int bytes = fmt->bpp / 8;
    display.enter = on_call;
    display.damage = on_damage;
    display.show(M.map, bytes, w, h, static_cast<int>(pitch) / bytes, depth == 24 ? 24 : fmt->bpp == 16 ? depth : fmt->bpp);

    Calls::install(slot.flags, slot.funcs, M.version, w, h, &M.visual);
    SIFunctions *funcs = slot.funcs;
    funcs->end_screen = kms_end_screen;
    funcs->set_colormap = kms_set_colormap;
    funcs->get_colormap = kms_get_colormap;

    M.vendor_string = "dpykms " + shown;
    cfg->vendor_string = const_cast<char *>(M.vendor_string.c_str());
    return SI_SUCCEED;
}

extern "C" void DM_RestoreScreen(void)
{
    restore_screen();
}
