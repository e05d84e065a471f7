/*
 * libdpykms.so: a display module that sets the mode through the kernel's
 * mode setting (DRM/KMS) and draws into a dumb buffer.
 *
 * Initialisation opens the DRM device, becomes its master and reads the
 * board once (CRTCs, connectors with their modes, encoders); then, for
 * every output of the layout that is on (one screen block each, see
 * dm_interface.h), it picks the connector's mode of the block's display
 * size and refresh (the configuration's refresh rate, else the number
 * after the last "_" of the monitor name, else the monitor's preferred
 * refresh for that size; a refresh within 1 Hz matches) and a CRTC of its
 * own, remembers what those CRTCs show, creates a dumb buffer per output
 * in its depth (8 bits: C8 with the palette in the CRTC's gamma table,
 * refused where the driver has none; 15: XRGB1555; 16: RGB565; 24 and 32:
 * XRGB8888) and sets the modes.  end_screen, and DM_RestoreScreen on the
 * ways out through a signal or the watchdog, put every remembered CRTC
 * back, so the console returns in the modes it had.  A failing
 * initialisation (a mode an output does not list, too few CRTCs, ...)
 * leaves the device as it found it and names the reason in the vendor
 * string.
 *
 * Settings (info2vendorlib, comma-separated key=value pairs, all optional):
 *   device=PATH      the DRM device (default: the first /dev/dri/card* that
 *                    has a connected connector)
 *   connector=NAME   the block's connector by its kernel name, such as
 *                    HDMI-A-1, DP-2, eDP-1 or Virtual-1 (default: the first
 *                    connected one that no other block names)
 *   state=off        the block's output is left as it is (not for screen 0)
 *   place=, rotate=  the layout's, for the X server: the test shows every
 *                    output on its own and unrotated
 * All but connector= and state= are taken from the first block.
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
 *   scanout=memory   no device: draw into a shared memory mapping of a dumb
 *                    buffer's size, nothing is shown (for the benchmark)
 *   memory=PATH      with scanout=memory: map PATH, a regular file standing
 *                    for the board's memory (its pages there before the
 *                    test, the last picture still in them), the outputs'
 *                    buffers one after the other in it; else fresh pages
 */
#include <errno.h>
#include <fcntl.h>
#include <glob.h>
#include <math.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <drm_fourcc.h>
#include <xf86drm.h>
#include <xf86drmMode.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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
constexpr int kMaxOutputs = SI_MAX_SCREENS;
constexpr int kMaxConnectors = 16;
struct SavedCrtc {
    int crtc_armed;  // the CRTC may show our frame buffer: put it back
    int gamma_armed; // the palette went into the CRTC's gamma table
    uint32_t crtc, fb, x, y;
    int mode_valid;
    drmModeModeInfo mode;
    uint32_t connectors[kMaxConnectors];
    int nconnectors;
    uint32_t gamma_size;
    uint16_t *gamma[3]; // the table as it was, in storage the module keeps
};
struct Saved {
    int fd;
    int master; // we hold DRM master
    int ncrtcs;
    SavedCrtc crtcs[kMaxOutputs];
};
Saved R = {-1, 0, 0, {}};

bool take(int &flag)
{
    return __atomic_exchange_n(&flag, 0, __ATOMIC_SEQ_CST) != 0;
}

void put_back(SavedCrtc &s)
{
    if (take(s.crtc_armed)) {
        if (s.mode_valid)
            drmModeSetCrtc(R.fd, s.crtc, s.fb, s.x, s.y, s.connectors, s.nconnectors, &s.mode);
        else
            drmModeSetCrtc(R.fd, s.crtc, 0, 0, 0, nullptr, 0, nullptr);
    }
    if (take(s.gamma_armed))
        drmModeCrtcSetGamma(R.fd, s.crtc, s.gamma_size, s.gamma[0], s.gamma[1], s.gamma[2]);
}

// Async-signal-safe: ioctls only (libdrm's calls allocate nothing), errno
// kept.  No lazy symbol lookup happens here: the module is linked to be
// bound when it is loaded, and the mode test loads it, and with it libdrm,
// with immediate binding.  The CRTCs that were off go off first, so that
// a connector one of ours took from another CRTC is free again when that
// one gets it back.
void restore_screen()
{
    int saved_errno = errno;
    const int n = __atomic_load_n(&R.ncrtcs, __ATOMIC_SEQ_CST);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n && i < kMaxOutputs; ++i)
            if ((R.crtcs[i].mode_valid != 0) == (pass == 1))
                put_back(R.crtcs[i]);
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

// The module-wide settings come from the first screen block; a further
// block adds only its output's.
struct Settings {
    std::string device;
    std::string connector;
    bool off = false;
    int version = 0x101;
    std::string trace;
    std::string stall;
    int crash = 0;
    bool memory = false;
    std::string memory_file;
};

// One screen block of the layout.
struct Output {
    Slot slot;
    std::string connector; // as configured, "" for the first free connected one
    bool off = false;
    int w = 0, h = 0, depth = 0;
    const Format *fmt = nullptr;
    double refresh = 0;

    // the device
    std::string name; // the connector's kernel name
    uint32_t conn_id = 0;
    drmModeModeInfo mode{};
    long hz = 0;
    int crtc_index = -1;
    SavedCrtc *saved = nullptr;
    uint32_t handle = 0;
    bool have_handle = false;
    uint32_t fb = 0;
    uint32_t pitch = 0;
    void *map = MAP_FAILED;
    size_t map_len = 0;
    std::vector<uint16_t> saved_gamma; // saved->gamma points into it
    std::vector<uint16_t> palette;     // 3 x 256, C8 only
    bool palette_dirty = false;        // not yet in the gamma table
    bool c8 = false;
    bool drawn = false; // a drawing call came (for the trace)

    SIVisual visual{};
};

struct Module {
    Settings set;
    debug::Trace trace;

    int fd = -1;
    std::string device;
    std::string driver;
    std::vector<Output> out; // the blocks, in file order
    std::string vendor_string;
};

Module M;
Flusher flushers[kMaxOutputs];
raster::Screen displays[kMaxOutputs];

// Everything back as it was, the device closed.
void release()
{
    for (Flusher &f : flushers)
        f.stop();
    if (M.fd >= 0)
        for (int i = 0; i < R.ncrtcs; ++i)
            if (R.crtcs[i].crtc_armed || R.crtcs[i].gamma_armed)
                M.trace.line("restore crtc %u fb %u", R.crtcs[i].crtc, R.crtcs[i].fb);
    restore_screen();
    for (raster::Screen &d : displays)
        d.live = false;
    for (Output &o : M.out) {
        if (o.map != MAP_FAILED)
            munmap(o.map, o.map_len);
        o.map = MAP_FAILED;
        if (M.fd >= 0) {
            if (o.fb)
                drmModeRmFB(M.fd, o.fb);
            if (o.have_handle)
                drmModeDestroyDumbBuffer(M.fd, o.handle);
        }
        o.fb = 0;
        o.have_handle = false;
    }
    if (M.fd >= 0) {
        R.fd = -1;
        close(M.fd);
    }
    __atomic_store_n(&R.ncrtcs, 0, __ATOMIC_SEQ_CST);
    M.fd = -1;
    M.trace.close();
}

void load_palette(Output &o)
{
    o.palette_dirty = false;
    uint16_t *pal = o.palette.data();
    if (drmModeCrtcSetGamma(M.fd, o.saved->crtc, 256, pal, pal + 256, pal + 512) != 0)
        M.trace.line("palette: %s", strerror(errno));
}

void on_call(size_t i, const char *call)
{
    if (i < M.out.size() && !M.out[i].drawn) {
        M.out[i].drawn = true;
        M.trace.line("drawing on %s", M.out[i].name.c_str());
    }
    if (i < M.out.size() && M.out[i].palette_dirty)
        load_palette(M.out[i]);
    if (M.set.stall == call)
        for (;;)
            pause();
    if (!strcmp(call, "fill"))
        debug::crash(M.set.crash);
}

void on_damage(size_t i, int x1, int y1, int x2, int y2)
{
    if (flushers[i].running())
        flushers[i].damage(x1, y1, x2, y2);
}

SIBool kms_end_screen(void)
{
    M.trace.line("end_screen");
    release();
    return SI_SUCCEED;
}

SIBool set_colormap(size_t i, SIColor *e, int32_t count)
{
    if (i >= M.out.size() || !displays[i].live)
        return SI_FAIL;
    Output &o = M.out[i];
    if (!o.c8)
        return SI_SUCCEED; // nothing to load
    for (int k = 0; k < count; ++k) {
        if (e[k].pixel < 0 || e[k].pixel > 255)
            continue;
        const size_t p = static_cast<size_t>(e[k].pixel);
        o.palette[p] = e[k].red;
        o.palette[256 + p] = e[k].green;
        o.palette[512 + p] = e[k].blue;
    }
    // Loaded with the next drawing call: a table commit may wait for a
    // frame, and the test sets its colours one entry at a time.
    o.palette_dirty = !M.set.memory;
    return SI_SUCCEED;
}

SIBool get_colormap(size_t i, SIColor *e, int32_t count)
{
    if (i >= M.out.size() || !displays[i].live || !M.out[i].c8)
        return SI_FAIL;
    const Output &o = M.out[i];
    for (int k = 0; k < count; ++k) {
        const size_t p = static_cast<size_t>(e[k].pixel) & 255;
        e[k].red = o.palette[p];
        e[k].green = o.palette[256 + p];
        e[k].blue = o.palette[512 + p];
    }
    return SI_SUCCEED;
}

// The table entries of output I: plain C functions, one set per output.
template <size_t I> struct Entries {
    using Calls = raster::Calls<displays[I]>;
    static void enter(const char *call) { on_call(I, call); }
    static void damage(int x1, int y1, int x2, int y2) { on_damage(I, x1, y1, x2, y2); }
    static SIBool set_cmap(int32_t, int32_t, SIColor *e, int32_t n) { return set_colormap(I, e, n); }
    static SIBool get_cmap(int32_t, int32_t, SIColor *e, int32_t n) { return get_colormap(I, e, n); }
    static void install(SIFlags *flags, SIFunctions *funcs, int version, int w, int h, SIVisual *visual)
    {
        displays[I].enter = enter;
        displays[I].damage = damage;
        Calls::install(flags, funcs, version, w, h, visual);
        funcs->set_colormap = set_cmap;
        funcs->get_colormap = get_cmap;
    }
};

using InstallFunc = void (*)(SIFlags *, SIFunctions *, int, int, int, SIVisual *);
template <size_t... I> constexpr std::array<InstallFunc, sizeof...(I)> installers(std::index_sequence<I...>)
{
    return {Entries<I>::install...};
}
constexpr auto kInstall = installers(std::make_index_sequence<kMaxOutputs>());

// One block's settings into s; "" or the reason they are bad.
std::string parse_settings(const char *text, Settings &s)
{
    return settings::each_item(text, [&](const settings::Item &it) -> std::string {
        const std::string &v = it.value;
        if (!it.has_value || v.empty())
            return "setting without a value: " + it.key;
        if (it.key == "device") {
            s.device = v;
        } else if (it.key == "connector") {
            s.connector = v;
        } else if (it.key == "state") {
            if (v != "on" && v != "off")
                return "unknown state " + v + " (on or off)";
            s.off = v == "off";
        } else if (it.key == "place" || it.key == "rotate") {
            // The layout's: where the X server puts the output.  The test
            // shows each output on its own, unrotated.
            if (it.key == "rotate" && v != "normal" && v != "left" && v != "right" && v != "inverted")
                return "unknown rotation " + v;
        } else if (it.key == "version") {
            return settings::version_of(v, &s.version);
        } else if (it.key == "trace") {
            s.trace = v;
        } else if (it.key == "stall") {
            if (v != "fill" && v != "line" && v != "copy" && v != "bitmap")
                return "unknown call to stall: " + v;
            s.stall = v;
        } else if (it.key == "crash") {
            s.crash = debug::crash_signal(v);
            if (!s.crash)
                return "unknown signal to crash with: " + v;
        } else if (it.key == "scanout") {
            if (v != "memory")
                return "unknown scanout " + v;
            s.memory = true;
        } else if (it.key == "memory") {
            s.memory_file = v;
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

// ---- what the board has, read once ----

struct Encoder {
    uint32_t id = 0, crtc_id = 0, possible = 0;
};

struct Conn {
    uint32_t id = 0;
    std::string name;
    bool connected = false;
    uint32_t encoder_id = 0;
    std::vector<uint32_t> encoders;
    std::vector<drmModeModeInfo> modes;
};

struct Board {
    std::vector<uint32_t> crtcs;
    std::vector<Conn> conns;
    std::vector<Encoder> encoders;

    const Conn *conn(const std::string &name) const
    {
        for (const Conn &c : conns)
            if (c.name == name)
                return &c;
        return nullptr;
    }
    const Encoder *encoder(uint32_t id) const
    {
        for (const Encoder &e : encoders)
            if (e.id == id)
                return &e;
        return nullptr;
    }
    int crtc_index(uint32_t id) const
    {
        for (size_t i = 0; i < crtcs.size(); ++i)
            if (crtcs[i] == id)
                return static_cast<int>(i);
        return -1;
    }
    std::string names() const
    {
        std::string s;
        for (const Conn &c : conns)
            s += (s.empty() ? "" : ", ") + c.name + (c.connected ? "" : " (not connected)");
        return s;
    }
};

// The device's CRTCs, connectors (with their modes) and encoders; false
// when it has no mode setting.
bool read_board(int fd, Board *b)
{
    drmModeRes *res = drmModeGetResources(fd);
    if (!res)
        return false;
    b->crtcs.assign(res->crtcs, res->crtcs + res->count_crtcs);
    for (int i = 0; i < res->count_connectors; ++i) {
        drmModeConnector *c = drmModeGetConnector(fd, res->connectors[i]);
        if (!c)
            continue;
        Conn k;
        k.id = c->connector_id;
        k.name = connector_name(c);
        k.connected = c->connection == DRM_MODE_CONNECTED;
        k.encoder_id = c->encoder_id;
        k.encoders.assign(c->encoders, c->encoders + c->count_encoders);
        k.modes.assign(c->modes, c->modes + c->count_modes);
        b->conns.push_back(std::move(k));
        drmModeFreeConnector(c);
    }
    for (int i = 0; i < res->count_encoders; ++i) {
        drmModeEncoder *e = drmModeGetEncoder(fd, res->encoders[i]);
        if (e)
            b->encoders.push_back(Encoder{e->encoder_id, e->crtc_id, e->possible_crtcs});
        drmModeFreeEncoder(e);
    }
    drmModeFreeResources(res);
    return true;
}

// The connector of every output that is on, on this board: the named one,
// else the first connected one no other block names.  "" or the reason.
std::string find_connectors(const Board &b, const std::string &path)
{
    std::vector<std::string> taken;
    for (const Output &o : M.out)
        if (!o.connector.empty())
            taken.push_back(o.connector);
    for (Output &o : M.out) {
        if (o.off)
            continue;
        const Conn *c = nullptr;
        if (!o.connector.empty()) {
            c = b.conn(o.connector);
            if (!c)
                return "no connector " + o.connector + " on " + path + " (it has " +
                       (b.conns.empty() ? "none" : b.names()) + ")";
            if (!c->connected)
                return o.connector + " on " + path + " is not connected";
        } else {
            for (const Conn &k : b.conns)
                if (k.connected && std::find(taken.begin(), taken.end(), k.name) == taken.end()) {
                    c = &k;
                    break;
                }
            if (!c)
                return (M.out.size() > 1 ? "no further connected connector on " : "no connected connector on ") +
                       path + (b.conns.empty() ? "" : " (" + b.names() + ")");
            taken.push_back(c->name);
        }
        o.name = c->name;
        o.conn_id = c->id;
    }
    return "";
}

// Opens the device and reads its board: the configured device, else the
// first card that has the outputs' connectors.  "" or the reason.
std::string open_device(Board *board)
{
    std::vector<std::string> paths = M.set.device.empty() ? cards() : std::vector<std::string>{M.set.device};
    if (paths.empty())
        return "no DRM device (no /dev/dri/card*)";
    std::string first_why;
    for (const std::string &path : paths) {
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        std::string reason;
        Board b;
        if (fd < 0)
            reason = "cannot open " + path + ": " + strerror(errno);
        else if (!read_board(fd, &b))
            reason = path + " is not a mode-setting device: " + strerror(errno);
        else
            reason = find_connectors(b, path);
        if (reason.empty()) {
            M.fd = fd;
            M.device = path;
            for (const Output &o : M.out)
                if (!o.off)
                    M.trace.line("open %s connector %s", path.c_str(), o.name.c_str());
            *board = std::move(b);
            return "";
        }
        if (fd >= 0)
            close(fd);
        M.trace.line("skip %s: %s", path.c_str(), reason.c_str());
        if (first_why.empty())
            first_why = reason;
    }
    return first_why;
}

// The formats a CRTC's primary plane scans out; empty when the driver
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
bool remember_crtc(SavedCrtc &s, uint32_t crtc, const Board &b, uint32_t own_connector)
{
    drmModeCrtc *c = drmModeGetCrtc(M.fd, crtc);
    if (!c)
        return false;
    s.crtc = crtc;
    s.fb = c->buffer_id;
    s.x = c->x;
    s.y = c->y;
    s.mode_valid = c->mode_valid;
    s.mode = c->mode;
    s.gamma_size = static_cast<uint32_t>(c->gamma_size);
    drmModeFreeCrtc(c);
    s.nconnectors = 0;
    for (const Conn &k : b.conns) {
        const Encoder *e = k.encoder_id ? b.encoder(k.encoder_id) : nullptr;
        if (e && e->crtc_id == crtc && s.nconnectors < kMaxConnectors)
            s.connectors[s.nconnectors++] = k.id;
    }
    if (s.mode_valid && s.nconnectors == 0)
        s.connectors[s.nconnectors++] = own_connector;
    M.trace.line("crtc %u shows fb %u %ux%u, %d connectors", s.crtc, s.fb, s.mode_valid ? s.mode.hdisplay : 0,
                 s.mode_valid ? s.mode.vdisplay : 0, s.nconnectors);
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

void set_visual(Output &o)
{
    o.visual = SIVisual{};
    o.visual.depth = o.depth;
    o.visual.cmap_count = 1;
    if (o.fmt->bits[0] == 0) {
        o.visual.c_class = SI_PseudoColor;
        o.visual.cmap_size = 256;
        return;
    }
    o.visual.c_class = SI_TrueColor;
    raster::set_components(o.visual, o.fmt->bits[0], o.fmt->bits[1], o.fmt->bits[2]);
}

// Maps len bytes of a dumb buffer's memory and clears them: the pages
// put in at once (a no-op where the driver maps the buffer by page
// frames, which each fault then maps), then cleared, since video memory
// may hold an old picture.
void *map_cleared(size_t len, int flags, int fd, off_t offset)
{
    void *p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE | flags, fd, offset);
    if (p != MAP_FAILED)
        memset(p, 0, len);
    return p;
}

// The file memory= names, opened for the len bytes the buffers take:
// only a regular file of that size with this one name that no one else
// may write (it is not created, grown or followed through a link).
int open_memory_file(const std::string &path, size_t len, std::string *why)
{
    int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = errno == ELOOP ? "it is a symbolic link" : strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0)
        *why = strerror(errno);
    else if (!S_ISREG(st.st_mode))
        *why = "not a regular file";
    else if (st.st_nlink != 1)
        *why = "it has other names (a hard link)";
    else if (st.st_mode & S_IWOTH)
        *why = "it is world-writable";
    else if (static_cast<uint64_t>(st.st_size) < len)
        *why = "it holds " + std::to_string(st.st_size) + " bytes, the buffers need " + std::to_string(len);
    else
        return fd;
    close(fd);
    return -1;
}

// The buffers dumb buffers of the outputs' sizes would be (pitch in
// 64-byte steps), for drawing without a device: shared mappings of fresh
// pages, or of the memory file, one after the other from page boundaries;
// a file too small for all of them is not touched.
std::string map_memory(const std::vector<Output *> &lit)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<size_t> offsets;
    size_t end = 0;
    for (Output *o : lit) {
        o->pitch = static_cast<uint32_t>((o->w * o->fmt->bpp / 8 + 63) / 64 * 64);
        o->map_len = static_cast<size_t>(o->pitch) * static_cast<size_t>(o->h);
        offsets.push_back(end);
        end = offsets.back() + (o->map_len + page - 1) / page * page;
    }
    int fd = -1;
    if (!M.set.memory_file.empty() && !lit.empty()) {
        std::string why;
        fd = open_memory_file(M.set.memory_file, offsets.back() + lit.back()->map_len, &why);
        if (fd < 0)
            return "cannot draw into " + M.set.memory_file + ": " + why;
    }
    std::string why;
    for (size_t i = 0; i < lit.size() && why.empty(); ++i) {
        Output &o = *lit[i];
        o.map = fd < 0 ? map_cleared(o.map_len, MAP_ANONYMOUS, -1, 0)
                       : map_cleared(o.map_len, 0, fd, static_cast<off_t>(offsets[i]));
        if (o.map == MAP_FAILED)
            why = "cannot map " + std::to_string(o.map_len) + " bytes: " + strerror(errno);
        else
            M.trace.line("memory %s %dx%d", o.name.c_str(), o.w, o.h);
    }
    if (fd >= 0)
        close(fd);
    return why;
}

std::string and_list(const std::vector<std::string> &names)
{
    std::string s;
    for (size_t i = 0; i < names.size(); ++i)
        s += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return s;
}

// ---- the mode setting: the board read once, then pick, buffer, set ----

// Each output's mode from its connector's list, a CRTC of its own that
// scans out its format, and what those CRTCs show now.
std::string pick(const Board &b, std::vector<Output *> &lit)
{
    for (Output *o : lit) {
        const Conn &c = *b.conn(o->name);
        std::vector<kms::Mode> modes;
        for (const drmModeModeInfo &m : c.modes)
            modes.push_back(kms::Mode{m.hdisplay, m.vdisplay, refresh_of(m), (m.type & DRM_MODE_TYPE_PREFERRED) != 0});
        kms::Pick p = kms::pick_mode(modes, o->w, o->h, o->refresh, o->name);
        if (p.index < 0)
            return p.why;
        o->mode = c.modes[static_cast<size_t>(p.index)];
        o->hz = lround(modes[static_cast<size_t>(p.index)].refresh);
        M.trace.line("mode %s %s %ux%u@%ld", o->name.c_str(), o->mode.name, o->mode.hdisplay, o->mode.vdisplay,
                     o->hz);
    }

    std::vector<uint32_t> possible;
    std::vector<int> current;
    for (const Output *o : lit) {
        const Conn &c = *b.conn(o->name);
        uint32_t bits = 0;
        for (uint32_t id : c.encoders)
            if (const Encoder *e = b.encoder(id))
                bits |= e->possible;
        bits &= b.crtcs.size() >= 32 ? ~0u : (1u << b.crtcs.size()) - 1;
        const Encoder *e = c.encoder_id ? b.encoder(c.encoder_id) : nullptr;
        possible.push_back(bits);
        current.push_back(e && e->crtc_id ? b.crtc_index(e->crtc_id) : -1);
    }
    kms::CrtcPlan plan = kms::assign_crtcs(possible, current);
    if (plan.crtc.empty()) {
        if (lit.size() == 1)
            return "no CRTC can drive " + lit[0]->name;
        std::vector<std::string> names;
        for (const Output *o : lit)
            names.push_back(o->name);
        return "not enough CRTCs: " + and_list(names) + " need one each, and the board can drive " +
               std::to_string(plan.most) + " of them at once (it has " + std::to_string(b.crtcs.size()) + ")";
    }

    for (size_t i = 0; i < lit.size(); ++i) {
        Output &o = *lit[i];
        o.crtc_index = plan.crtc[i];
        const uint32_t crtc = b.crtcs[static_cast<size_t>(o.crtc_index)];
        std::vector<uint32_t> formats = primary_formats(o.crtc_index);
        if (!formats.empty() && std::find(formats.begin(), formats.end(), o.fmt->fourcc) == formats.end()) {
            std::string offered;
            for (uint32_t f : formats)
                offered += (offered.empty() ? "" : ", ") + format_name(f);
            return M.driver + " cannot scan out " + std::to_string(o.depth) + " bits (" + format_name(o.fmt->fourcc) +
                   ") on " + o.name + "; it offers " + offered;
        }
        o.saved = &R.crtcs[i];
        if (!remember_crtc(*o.saved, crtc, b, o.conn_id))
            return "cannot read CRTC " + std::to_string(crtc) + ": " + strerror(errno);
        __atomic_store_n(&R.ncrtcs, static_cast<int>(i + 1), __ATOMIC_SEQ_CST);
        if (o.c8) {
            SavedCrtc &s = *o.saved;
            if (s.gamma_size != 256)
                return "8 bits need a palette, and the CRTC of " + o.name + " has " +
                       (s.gamma_size ? "a gamma table of " + std::to_string(s.gamma_size) + " entries, not 256"
                                     : std::string("no gamma table (") + M.driver + ")");
            o.saved_gamma.assign(3 * 256, 0);
            for (int k = 0; k < 3; ++k)
                s.gamma[k] = o.saved_gamma.data() + 256 * k;
            if (drmModeCrtcGetGamma(M.fd, crtc, 256, s.gamma[0], s.gamma[1], s.gamma[2]) != 0)
                return "cannot read the gamma table of " + o.name + ": " + strerror(errno);
            o.palette = o.saved_gamma; // a grey ramp until the test loads its colours
        }
    }
    return "";
}

// The output's dumb buffer, its frame buffer and its mapping, cleared.
std::string buffer(Output &o)
{
    uint64_t size = 0;
    if (drmModeCreateDumbBuffer(M.fd, static_cast<uint32_t>(o.w), static_cast<uint32_t>(o.h),
                                static_cast<uint32_t>(o.fmt->bpp), 0, &o.handle, &o.pitch, &size) != 0)
        return "cannot create a " + std::to_string(o.w) + "x" + std::to_string(o.h) + "x" +
               std::to_string(o.fmt->bpp) + " dumb buffer: " + strerror(errno);
    o.have_handle = true;
    const uint32_t handles[4] = {o.handle}, pitches[4] = {o.pitch}, offsets[4] = {0};
    if (drmModeAddFB2(M.fd, static_cast<uint32_t>(o.w), static_cast<uint32_t>(o.h), o.fmt->fourcc, handles,
                      pitches, offsets, &o.fb, 0) != 0) {
        o.fb = 0;
        return M.driver + " refuses a " + format_name(o.fmt->fourcc) + " frame buffer: " + strerror(errno);
    }
    uint64_t offset = 0;
    if (drmModeMapDumbBuffer(M.fd, o.handle, &offset) != 0)
        return std::string("cannot map the dumb buffer: ") + strerror(errno);
    o.map_len = static_cast<size_t>(size);
    o.map = map_cleared(o.map_len, 0, M.fd, static_cast<off_t>(offset));
    if (o.map == MAP_FAILED)
        return std::string("cannot map the dumb buffer: ") + strerror(errno);
    M.trace.line("dumb %dx%d bpp %d pitch %u fb %u", o.w, o.h, o.fmt->bpp, o.pitch, o.fb);
    return "";
}

// Shows the output's buffer in its mode on its CRTC.
std::string set(Output &o, size_t index)
{
    uint32_t id = o.conn_id;
    drmModeModeInfo m = o.mode;
    arm(o.saved->crtc_armed); // from here a signal puts the old state back
    if (drmModeSetCrtc(M.fd, o.saved->crtc, o.fb, 0, 0, &id, 1, &m) != 0) {
        int e = errno;
        // The call failed, so this CRTC shows what it showed; the outputs
        // set before it are put back by the caller's release.
        __atomic_store_n(&o.saved->crtc_armed, 0, __ATOMIC_SEQ_CST);
        return "cannot set " + std::string(o.mode.name) + " at " + std::to_string(o.hz) + " Hz on " + o.name +
               ": " + strerror(e);
    }
    if (o.c8)
        arm(o.saved->gamma_armed);
    M.trace.line("set %s on crtc %u", o.mode.name, o.saved->crtc);

    // Drivers that show the buffer only when told say so by taking this.
    if (drmModeDirtyFB(M.fd, o.fb, nullptr, 0) == 0) {
        flushers[index].start(M.fd, o.fb, o.w, o.h);
        M.trace.line("flushing");
    }
    return "";
}

// Opens the device and lights every output that is on; "" or the reason
// it cannot, with everything as it was.
std::string set_modes(std::vector<Output *> &lit)
{
    Board board;
    std::string why = open_device(&board);
    if (!why.empty())
        return why;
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

    if (!(why = pick(board, lit)).empty())
        return why;
    for (Output *o : lit)
        if (!(why = buffer(*o)).empty())
            return why;
    for (size_t i = 0; i < lit.size(); ++i)
        if (!(why = set(*lit[i], static_cast<size_t>(lit[i] - M.out.data()))).empty())
            return why;
    return "";
}

SIBool fail_init(const Slot &slot, const std::string &why)
{
    M.trace.line("fail: %s", why.c_str());
    release();
    return slot.fail(M.vendor_string, "dpykms", why, M.set.version);
}

// The blocks the caller handed over, with their settings and modes; ""
// or what is wrong with them.
std::string read_layout(SIScreen *screen, int count)
{
    for (int i = 0; i < count; ++i) {
        Output o;
        if (!o.slot.take(&screen[i]))
            return "screen " + std::to_string(i) + " has no configuration";
        Settings s;
        std::string bad = parse_settings(o.slot.cfg->info2vendorlib, s);
        if (i == 0)
            M.set = s;
        if (i == 0 && bad.empty() && !s.memory_file.empty() && !s.memory)
            bad = "memory= is the memory drawn into with scanout=memory";
        if (!bad.empty())
            return count > 1 ? "screen " + std::to_string(i) + ": " + bad : bad;
        if (i > 0 && !s.device.empty() && s.device != M.set.device)
            return "screen " + std::to_string(i) + " is on " + s.device + ", not on " +
                   (M.set.device.empty() ? "the first screen's device" : M.set.device);
        o.connector = s.connector;
        o.off = s.off;
        if (i == 0 && o.off)
            return "screen 0, the primary output, cannot be off";
        for (const Output &other : M.out)
            if (!o.connector.empty() && other.connector == o.connector)
                return "two screens name " + o.connector;
        const ScreenConfig *cfg = o.slot.cfg;
        o.w = cfg->display_width;
        o.h = cfg->display_height;
        o.depth = cfg->fb_depth;
        o.refresh = kms::wanted_refresh(cfg->refresh_rate, cfg->monitor);
        M.out.push_back(std::move(o));
    }
    for (Output &o : M.out) {
        if (o.off)
            continue;
        const std::string who = M.out.size() > 1 ? (o.connector.empty() ? "screen " + std::to_string(&o - M.out.data())
                                                                         : o.connector) + ": " : "";
        o.fmt = format_of(o.depth);
        if (!o.fmt)
            return who + "cannot show " + std::to_string(o.depth) + " bits (8, 15, 16, 24 or 32)";
        if (o.w <= 0 || o.h <= 0 || o.w > 16384 || o.h > 16384)
            return who + "no display size " + std::to_string(o.w) + "x" + std::to_string(o.h);
        o.c8 = o.fmt->bits[0] == 0;
        if (o.c8 && M.set.memory)
            o.palette.assign(3 * 256, 0);
    }
    return "";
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
    for (raster::Screen &d : displays)
        d = raster::Screen();
    const int count = std::min(std::max(slot.flags->screens, 1), kMaxOutputs);
    std::string why = read_layout(screen, count);
    if (!why.empty())
        return fail_init(slot, why);
    if (!M.set.trace.empty() && !M.trace.open(M.set.trace))
        return fail_init(slot, "cannot open " + M.set.trace + ": " + strerror(errno));

    std::vector<Output *> lit;
    for (Output &o : M.out)
        if (!o.off)
            lit.push_back(&o);
    if (M.set.memory) {
        for (Output *o : lit)
            o->name = o->connector;
        if (!(why = map_memory(lit)).empty())
            return fail_init(slot, why);
    } else if (!(why = set_modes(lit)).empty()) {
        return fail_init(slot, why);
    }

    std::string shown;
    for (Output *o : lit) {
        const size_t i = static_cast<size_t>(o - M.out.data());
        set_visual(*o);
        const int bytes = o->fmt->bpp / 8;
        displays[i].show(o->map, bytes, o->w, o->h, static_cast<int>(o->pitch) / bytes,
                         o->depth == 24 ? 24 : o->fmt->bpp == 16 ? o->depth : o->fmt->bpp);
        kInstall[i](o->slot.flags, o->slot.funcs, M.set.version, o->w, o->h, &o->visual);
        o->slot.funcs->end_screen = kms_end_screen;
        o->slot.flags->output_name = o->name.empty() ? nullptr : o->name.c_str();
        if (M.set.memory)
            shown += (shown.empty() ? "memory " : ", ") + std::to_string(o->w) + "x" + std::to_string(o->h);
        else
            shown += (shown.empty() ? M.device + " " + M.driver + " " : ", ") + o->name + " " + o->mode.name + "@" +
                     std::to_string(o->hz);
    }
    for (Output &o : M.out)
        if (o.off)
            o.slot.flags->width = 0;

    M.vendor_string = "dpykms " + shown;
    cfg->vendor_string = const_cast<char *>(M.vendor_string.c_str());
    return SI_SUCCEED;
}

extern "C" void DM_RestoreScreen(void)
{
    restore_screen();
}
