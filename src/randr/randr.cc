// The running server's configuration through RandR (see randr.h).
#include "cvt.h"
#include "randr.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace randr {
namespace {

// X errors of our requests are answers, not reasons to end the program
// (Xt's handler would): caught while a Trap lives, the first one kept.
int trapped_error;
// Later errors often just follow from the first, so that one is kept. The variable is shared by
// the whole process and each new Trap clears it, so Traps must follow one another and not nest;
// the one in apply ends with its block before commit makes its own.
int TrapHandler(Display *, XErrorEvent *e) {
    if (!trapped_error) trapped_error = e->error_code;
    return 0;
}
class Trap {
public:
    explicit Trap(Display *dpy) : dpy_(dpy) {
        // Errors of requests sent before the Trap still go to the old handler, and are not taken
        // for ours.
        XSync(dpy_, False);
        trapped_error = 0;
        old_ = XSetErrorHandler(TrapHandler);
    }
    ~Trap() {
        // Without this round trip an error still on its way would arrive after the old handler is
        // back, and Xlib's default handler ends the program.
        XSync(dpy_, False);
        XSetErrorHandler(old_);
    }
    // The first error so far (after the requests reached the server).
    int error() {
        XSync(dpy_, False);
        return trapped_error;
    }
    // The same, right after a request that waited for its reply: Xlib has
    // handled the errors of everything before it then, as XSync would.
    int error_after_reply() const { return trapped_error; }

private:
    Display *dpy_;
    int (*old_)(Display *, XErrorEvent *);
};

struct ResFree {
    // unique_ptr calls its deleter only for a non-null pointer, so a request that returned nothing
    // needs no check here or in the two below.
    void operator()(XRRScreenResources *r) const { XRRFreeScreenResources(r); }
};
struct OutFree {
    void operator()(XRROutputInfo *o) const { XRRFreeOutputInfo(o); }
};
struct CrtcFree {
    void operator()(XRRCrtcInfo *c) const { XRRFreeCrtcInfo(c); }
};
using Resources = std::unique_ptr<XRRScreenResources, ResFree>;
using OutputInfo = std::unique_ptr<XRROutputInfo, OutFree>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, CrtcFree>;

// The result points into res and is good only as long as res is. That is why apply keeps mode ids,
// not pointers, over its second fetch.
const XRRModeInfo *find_mode_info(const XRRScreenResources *res, RRMode id) {
    for (int i = 0; i < res->nmode; i++)
        if (res->modes[i].id == id) return &res->modes[i];
    return nullptr;
}

std::string printf_string(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string printf_string(const char *fmt, ...) {
    // Longer text is cut at 511 characters; describe therefore adds its lists piece by piece.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// A Rotation is a set of bits that may hold reflections as well, so it is tested with & and not
// compared.
bool swaps_sides(Rotation r) { return r & (RR_Rotate_90 | RR_Rotate_270); }

// Width and height a CRTC covers on the screen.
void extent(const XRRScreenResources *res, const CrtcState &c, int *w, int *h) {
    *w = *h = 0;
    // A mode that res does not list gives 0x0, the same as a CRTC that is off. The resources must
    // therefore be at least as new as the modes asked about.
    const XRRModeInfo *m = c.mode ? find_mode_info(res, c.mode) : nullptr;
    if (!m) return;
    *w = (int)(swaps_sides(c.rotation) ? m->height : m->width);
    *h = (int)(swaps_sides(c.rotation) ? m->width : m->height);
}

Rotation rotation_of(int degrees) {
    // Brings negative angles and full turns into 0-359: -90 becomes 270, and 450 becomes 90. What
    // is no quarter turn, such as 45, falls to the default.
    switch (((degrees % 360) + 360) % 360) {
    case 90: return RR_Rotate_90;
    case 180: return RR_Rotate_180;
    case 270: return RR_Rotate_270;
    default: return RR_Rotate_0;
    }
}
int degrees_of(Rotation r) {
    if (r & RR_Rotate_90) return 90;
    if (r & RR_Rotate_180) return 180;
    if (r & RR_Rotate_270) return 270;
    return 0;
}

}  // namespace

// Dot clock over dots per frame: 148500000 / (2200 * 1125) is 60 Hz. A doublescan mode sends each
// line twice, and an interlaced one half the lines per field, so 74250000 / (2200 * 562.5) is 60
// as well. A mode without totals gives 0 instead of a division by zero.
double mode_refresh(const XRRModeInfo &m) {
    double lines = m.vTotal;
    if (m.modeFlags & RR_DoubleScan) lines *= 2;
    if (m.modeFlags & RR_Interlace) lines /= 2;
    return m.hTotal && lines ? (double)m.dotClock / (m.hTotal * lines) : 0;
}

// A refresh of 0 or less is computed as 60 Hz. The name stays null, so the caller must set name
// and nameLength before it hands the mode to XRRCreateMode.
XRRModeInfo cvt_mode(int width, int height, double refresh) {
    const monitor::CvtTiming t = monitor::cvt(width, height, refresh > 0 ? refresh : 60);
    XRRModeInfo m;
    memset(&m, 0, sizeof m);
    m.width = (unsigned)t.hdisplay;
    m.height = (unsigned)t.vdisplay;
    // CVT reckons in MHz, RandR in Hz.
    m.dotClock = (unsigned long)std::llround(t.clock_mhz * 1e6);
    m.hSyncStart = (unsigned)t.hsync_start;
    m.hSyncEnd = (unsigned)t.hsync_end;
    m.hTotal = (unsigned)t.htotal;
    m.vSyncStart = (unsigned)t.vsync_start;
    m.vSyncEnd = (unsigned)t.vsync_end;
    m.vTotal = (unsigned)t.vtotal;
    // Negative hsync with positive vsync is how CVT marks its standard blanking.
    m.modeFlags = RR_HSyncNegative | RR_VSyncPositive;
    return m;
}

Server::Server(Display *dpy) : dpy_(dpy), root_(DefaultRootWindow(dpy)) {}

// The screen's resources as they are, without a new probe of the outputs.
static Resources current_resources(Display *dpy, Window root, std::string *error) {
    Resources res(XRRGetScreenResourcesCurrent(dpy, root));
    // error may be null for a caller that wants no reason; the null result is the sign of failure.
    if (!res && error) *error = "the X server gave no RandR screen resources";
    return res;
}
// The connection is not closed here: it belongs to whoever opened it and must outlive the Server.
Server::~Server() = default;

// The checks go from the general to the particular, and the first that fails gives the reason
// shown to the user. Nothing on the server is changed.
Capability Server::capability() {
    Capability c;
    int ev, er, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy_, &ev, &er) || !XRRQueryVersion(dpy_, &major, &minor)) {
        c.why = "the X server has no RandR extension";
        return c;
    }
    // Outputs and CRTCs came with RandR 1.2; the requests below do not exist before it.
    if (major < 1 || (major == 1 && minor < 2)) {
        c.why = printf_string("the X server has RandR %d.%d; changing modes needs 1.2 or later",
                              major, minor);
        return c;
    }
    Resources res(XRRGetScreenResourcesCurrent(dpy_, root_));
    if (!res || res->ncrtc == 0 || res->noutput == 0) {
        c.why = "the X server has no outputs that RandR can set";
        return c;
    }
    int connected = 0, most_modes = 0;
    for (int i = 0; i < res->noutput; i++) {
        OutputInfo o(XRRGetOutputInfo(dpy_, res.get(), res->outputs[i]));
        // An output without a possible CRTC cannot be lit, connected or not, so it does not count.
        if (!o || o->connection != RR_Connected || o->ncrtc == 0) continue;
        connected++;
        most_modes = std::max(most_modes, o->nmode);
    }
    if (!connected) {
        c.why = "no connected output of the X server can be set";
        return c;
    }
    int min_w, min_h, max_w, max_h;
    XRRGetScreenSizeRange(dpy_, root_, &min_w, &min_h, &max_w, &max_h);
    int cur_w = DisplayWidth(dpy_, DefaultScreen(dpy_));
    int cur_h = DisplayHeight(dpy_, DefaultScreen(dpy_));
    // Two signs of a fixed screen: the size range is a single point, or no output has more than
    // one mode and the screen is already as large as allowed. With a range up to 8192x8192 a
    // single listed mode is no obstacle, as apply can add another.
    if ((min_w == max_w && min_h == max_h) ||
        (most_modes <= 1 && max_w == cur_w && max_h == cur_h)) {
        c.why = printf_string("the X server has one fixed mode (%dx%d) and cannot add another",
                              cur_w, cur_h);
        return c;
    }
    c.can = true;
    return c;
}

// The record from the screen resources just fetched.
static void record_from(Display *dpy, Window root, XRRScreenResources *res, Snapshot *out) {
    Snapshot s;
    // The root window's size as the server has it now (Xlib's copy is from
    // the connection's start); the millimetres are the connection's, which
    // is why a restore records on a fresh one.
    XWindowAttributes wa;
    XGetWindowAttributes(dpy, root, &wa);
    s.width = wa.width;
    s.height = wa.height;
    s.mm_width = DisplayWidthMM(dpy, DefaultScreen(dpy));
    s.mm_height = DisplayHeightMM(dpy, DefaultScreen(dpy));
    s.primary = XRRGetOutputPrimary(dpy, root);
    // CRTCs that are off are recorded too, so that a restore can switch off one that was lit in
    // the meantime.
    for (int i = 0; i < res->ncrtc; i++) {
        CrtcInfo ci(XRRGetCrtcInfo(dpy, res, res->crtcs[i]));
        // A CRTC that cannot be read is left out, and commit leaves alone what its target does not
        // name.
        if (!ci) continue;
        CrtcState c;
        c.id = res->crtcs[i];
        c.mode = ci->mode;
        c.x = ci->x;
        c.y = ci->y;
        c.rotation = ci->rotation;
        c.outputs.assign(ci->outputs, ci->outputs + ci->noutput);
        // An off CRTC keeps its last position on some servers; it means
        // nothing, and a restore need not bring it back.
        if (!c.mode) c = CrtcState{c.id, 0, 0, 0, RR_Rotate_0, c.outputs};
        s.crtcs.push_back(c);
    }
    // Ids are enough to tell later which modes were added. They are sorted here because
    // drop_added_modes looks them up with a binary search.
    for (int i = 0; i < res->nmode; i++) s.modes.push_back(res->modes[i].id);
    std::sort(s.modes.begin(), s.modes.end());
    for (int i = 0; i < res->noutput; i++) {
        OutputInfo o(XRRGetOutputInfo(dpy, res, res->outputs[i]));
        if (!o) continue;
        OutputModes om{res->outputs[i], {o->modes, o->modes + o->nmode}};
        std::sort(om.modes.begin(), om.modes.end());
        s.outputs.push_back(om);
    }
    *out = s;
}

bool Server::record(Snapshot *out, std::string *error) {
    Resources res = current_resources(dpy_, root_, error);
    if (!res) return false;
    record_from(dpy_, root_, res.get(), out);
    return true;
}

// Lists the outputs that are connected or lit; one that is still lit after its monitor was
// unplugged is included, so that a caller can switch it off. Width and height are those of the
// mode before rotation, as apply expects them.
bool Server::layout(Layout *out, std::string *error) {
    Resources res = current_resources(dpy_, root_, error);
    if (!res) return false;
    RROutput primary = XRRGetOutputPrimary(dpy_, root_);
    out->clear();
    for (int i = 0; i < res->noutput; i++) {
        OutputInfo o(XRRGetOutputInfo(dpy_, res.get(), res->outputs[i]));
        if (!o) continue;
        OutputSetting s;
        s.name.assign(o->name, o->nameLen);
        s.on = false;
        // When no primary is set the server answers 0, which equals no output's id, and none is
        // marked.
        s.primary = res->outputs[i] == primary;
        if (o->crtc) {
            CrtcInfo ci(XRRGetCrtcInfo(dpy_, res.get(), o->crtc));
            const XRRModeInfo *m = ci ? find_mode_info(res.get(), ci->mode) : nullptr;
            if (m) {
                s.on = true;
                s.width = (int)m->width;
                s.height = (int)m->height;
                s.refresh = mode_refresh(*m);
                s.x = ci->x;
                s.y = ci->y;
                s.rotation = degrees_of(ci->rotation);
            }
        }
        if (s.on || o->connection == RR_Connected) out->push_back(s);
    }
    return true;
}

// Works out the whole new state in a copy of the present one and hands both to commit. Outputs not
// named in settings keep their CRTC, mode and place. Up to commit the only things changed on the
// server are modes added on the way, which a restore from an earlier record takes off again.
bool Server::apply(const Layout &settings, std::string *error) {
    // One fetch for the record and the plan.
    Resources res = current_resources(dpy_, root_, error);
    if (!res) return false;
    Snapshot now;
    record_from(dpy_, root_, res.get(), &now);
    Snapshot target = now;
    // The pointer leads into target.crtcs, which must not grow while it is in use. Null means a
    // CRTC that the record does not have.
    auto crtc_of = [&](RRCrtc id) -> CrtcState * {
        for (CrtcState &c : target.crtcs)
            if (c.id == id) return &c;
        return nullptr;
    };
    bool refetch = false;   // a mode was added: the resources must be read again
    struct Wanted {
        RROutput output;
        // Points into settings, which outlives this list.
        const OutputSetting *s;
        RRMode mode;
        std::vector<RRCrtc> crtcs;
        RRCrtc current;
    };
    std::vector<Wanted> wanted;
    for (const OutputSetting &s : settings) {
        RROutput id = 0;
        OutputInfo info;
        // The loop stops at the first match and keeps its info, since the mode search and the CRTC
        // choice below need it.
        for (int i = 0; i < res->noutput && !id; i++) {
            OutputInfo o(XRRGetOutputInfo(dpy_, res.get(), res->outputs[i]));
            if (o && s.name == std::string(o->name, o->nameLen)) {
                id = res->outputs[i];
                info = std::move(o);
            }
        }
        if (!id) {
            *error = "the X server has no output " + s.name;
            return false;
        }
        // off its CRTC first; switched on again below when it stays on
        for (CrtcState &c : target.crtcs) {
            // All named outputs leave their CRTCs before the later loop hands any out, so two
            // outputs can swap CRTCs and a cloned pair can be split.
            std::erase(c.outputs, id);
            // A CRTC that still has another output stays on for it. An empty one takes the form
            // record_from gives to one that is off, so that commit finds them equal.
            if (c.outputs.empty()) c = CrtcState{c.id, 0, 0, 0, RR_Rotate_0, {}};
        }
        if (s.primary) target.primary = id;
        if (!s.on) {
            // Switching off the primary output leaves the screen without one, unless a later
            // setting names another. An output that is merely not marked primary does not lose the
            // role here.
            if (target.primary == id) target.primary = 0;
            continue;
        }
        // the mode: listed for the output, listed on the screen, or added
        RRMode mode = 0;
        double best = 1e9;
        for (int i = 0; i < info->nmode; i++) {
            const XRRModeInfo *m = find_mode_info(res.get(), info->modes[i]);
            if (!m || (int)m->width != s.width || (int)m->height != s.height ||
                (m->modeFlags & RR_Interlace))
                continue;
            // With a refresh the nearest rate within 1 Hz wins: for 60, a mode of 59.94 scores
            // 0.06 and beats one of 60.5, while 75 is out. Without one a preferred mode scores 0
            // and the others 1 + i, so the first preferred mode of this size wins, else the first
            // listed.
            double d = s.refresh > 0 ? std::fabs(mode_refresh(*m) - s.refresh)
                                     : (i < info->npreferred ? 0 : 1 + i);
            if (d < best && (s.refresh <= 0 || d <= 1.0)) {
                best = d;
                mode = m->id;
            }
        }
        if (!mode) {
            // Another output may already use a fitting mode, or an earlier Apply may have added
            // it. Taking it avoids creating a second one of the same size and rate.
            for (int i = 0; i < res->nmode && !mode; i++) {
                const XRRModeInfo &m = res->modes[i];
                if ((int)m.width == s.width && (int)m.height == s.height &&
                    !(m.modeFlags & RR_Interlace) &&
                    (s.refresh <= 0 || std::fabs(mode_refresh(m) - s.refresh) <= 1.0))
                    mode = m.id;
            }
            // The server may refuse to create the mode or to add it to the output. The Trap turns
            // that into the message below.
            Trap trap(dpy_);
            if (!mode) {
                XRRModeInfo m = cvt_mode(s.width, s.height, s.refresh);
                char name[64];
                // For example "1920x1080_60.00". The buffer need only last until XRRCreateMode has
                // copied it into the request.
                snprintf(name, sizeof name, "%dx%d_%.2f", s.width, s.height,
                         s.refresh > 0 ? s.refresh : 60.0);
                m.name = name;
                m.nameLength = (unsigned)strlen(name);
                mode = XRRCreateMode(dpy_, root_, &m);
            }
            if (mode) XRRAddOutputMode(dpy_, id, mode);
            // XRRAddOutputMode has no reply, so its refusal is known only after the sync in
            // error().
            if (!mode || trap.error()) {
                *error = printf_string("the X server does not list %dx%d%s for %s and cannot add it",
                                       s.width, s.height,
                                       s.refresh > 0 ? printf_string(" at %.0f Hz", s.refresh).c_str() : "",
                                       s.name.c_str());
                return false;
            }
            refetch = true;
        }
        // The possible CRTCs are copied because info is freed at the end of this round.
        Wanted w{id, &s, mode, {info->crtcs, info->crtcs + info->ncrtc}, info->crtc};
        wanted.push_back(w);
    }
    // The old list lacks the added mode: extent would find it 0x0 and leave its CRTC out of the
    // screen size.
    if (refetch) res.reset(XRRGetScreenResourcesCurrent(dpy_, root_));
    // CRTCs: each output keeps its own where it is free, else takes a free one
    for (const Wanted &w : wanted) {
        // A CRTC given out here is no longer empty, so the next output passes it over. The order
        // of settings thus decides who chooses first.
        RRCrtc pick = 0;
        if (w.current && crtc_of(w.current) && crtc_of(w.current)->outputs.empty())
            pick = w.current;
        for (RRCrtc c : w.crtcs)
            if (!pick && crtc_of(c) && crtc_of(c)->outputs.empty()) pick = c;
        if (!pick) {
            *error = "no free CRTC is left for " + w.s->name;
            return false;
        }
        Rotation rot = rotation_of(w.s->rotation);
        CrtcInfo ci(XRRGetCrtcInfo(dpy_, res.get(), pick));
        // rotations is the set of turns this CRTC can do. Asking now gives a clear message before
        // anything has been switched.
        if (ci && !(ci->rotations & rot)) {
            *error = printf_string("%s cannot be rotated by %d degrees", w.s->name.c_str(),
                                   w.s->rotation);
            return false;
        }
        *crtc_of(pick) = CrtcState{pick, w.mode, w.s->x, w.s->y, rot, {w.output}};
    }
    // the screen: the bounding box of every CRTC that is on
    int width = 0, height = 0;
    // CRTCs of outputs not named in settings count too. 1920x1080 at 0,0 beside 1280x1024 at
    // 1920,0 needs a screen of 3200x1080.
    for (const CrtcState &c : target.crtcs) {
        int w, h;
        extent(res.get(), c, &w, &h);
        if (w && h) {
            if (c.x < 0 || c.y < 0) {
                *error = "an output cannot be placed left of or above the screen's origin";
                return false;
            }
            width = std::max(width, c.x + w);
            height = std::max(height, c.y + h);
        }
    }
    // Width is still 0 only when no CRTC covers any area.
    if (!width) {
        *error = "at least one output must stay on";
        return false;
    }
    int min_w, min_h, max_w, max_h;
    XRRGetScreenSizeRange(dpy_, root_, &min_w, &min_h, &max_w, &max_h);
    if (width > max_w || height > max_h) {
        *error = printf_string("the layout needs a screen of %dx%d; the X server allows %dx%d at most",
                               width, height, max_w, max_h);
        return false;
    }
    // A layout smaller than the server's least screen is allowed; the screen is then larger than
    // the outputs show.
    width = std::max(width, min_w);
    height = std::max(height, min_h);
    // millimetres in the same dots per inch as before
    target.width = width;
    target.height = height;
    // With 1920 pixels on 508 mm before, 1280 pixels become 1280 * 508 / 1920, rounded to 339 mm.
    if (now.width > 0 && now.mm_width > 0 && now.height > 0 && now.mm_height > 0) {
        target.mm_width = (int)std::lround((double)width * now.mm_width / now.width);
        target.mm_height = (int)std::lround((double)height * now.mm_height / now.height);
    } else {
        // With no known size, 96 dots per inch are assumed: 1920 pixels give 508 mm.
        target.mm_width = (int)std::lround(width * 25.4 / 96);
        target.mm_height = (int)std::lround(height * 25.4 / 96);
    }
    // With the pixels unchanged the old millimetres stay, even unknown ones. Otherwise the assumed
    // 96 dpi would differ from the record and make commit set the screen size for nothing.
    if (target.width == now.width && target.height == now.height) {
        target.mm_width = now.mm_width;
        target.mm_height = now.mm_height;
    }
    return commit(target, now, error);
}

// The snapshot may come from an earlier connection, since it holds numbers and server-wide ids, no
// pointers. The added modes go last, because until commit is through a CRTC may still show one;
// after a failed commit they are left.
bool Server::restore(const Snapshot &snap, std::string *error) {
    Snapshot now;
    if (!record(&now, error) || !commit(snap, now, error)) return false;
    drop_added_modes(snap, now);
    return true;
}

// From the record just taken (current: no CRTC changed since) to target.
bool Server::commit(const Snapshot &target, const Snapshot &current, std::string *error) {
    // A working copy that follows what has been switched off, so that step 3 compares with the
    // server's state of that moment.
    Snapshot now = current;
    Resources res = current_resources(dpy_, root_, error);
    if (!res) return false;
    auto target_of = [&](RRCrtc id) -> const CrtcState * {
        for (const CrtcState &c : target.crtcs)
            if (c.id == id) return &c;
        return nullptr;
    };
    bool ok = true;
    // Keeps the first reason, as for X errors. There is no early return from here on, because the
    // grab below must be released on each path.
    auto fail = [&](const std::string &what) {
        if (ok) *error = what;
        ok = false;
    };
    Trap trap(dpy_);
    // Other clients' requests wait until the ungrab, so none can change the configuration between
    // the steps.
    XGrabServer(dpy_);
    // 1. off: what goes off, what changes its outputs, what would not fit
    //    the new screen
    for (CrtcState &c : now.crtcs) {
        const CrtcState *t = target_of(c.id);
        // Left alone: a CRTC already off, one the target does not know, and one that is to stay as
        // it is.
        if (!c.mode || !t || *t == c) continue;
        int w, h;
        extent(res.get(), c, &w, &h);
        // The server refuses a screen that does not hold its lit CRTCs. Going from 3200x1080 to
        // 1920x1080, one of 1280 pixels at x 1920 ends at 3200 and must go off first.
        bool fits = c.x + w <= target.width && c.y + h <= target.height;
        // A change of mode, place or rotation alone is left to step 3, without a dark phase. A
        // CRTC whose outputs change goes off here, so that an output moving to another CRTC is
        // free by then.
        if (t->mode && fits && t->outputs == c.outputs) continue;
        Status st = XRRSetCrtcConfig(dpy_, res.get(), c.id, CurrentTime, 0, 0, None,
                                     RR_Rotate_0, nullptr, 0);
        if (st != RRSetConfigSuccess) fail(printf_string("cannot switch CRTC 0x%lx off", c.id));
        c = CrtcState{c.id, 0, 0, 0, RR_Rotate_0, {}};
    }
    // 2. the screen's new size: every CRTC still on fits it
    if (ok && (target.width != now.width || target.height != now.height ||
               target.mm_width != now.mm_width || target.mm_height != now.mm_height)) {
        XRRSetScreenSize(dpy_, root_, target.width, target.height, target.mm_width,
                         target.mm_height);
        // XRRSetScreenSize has no reply, so only a round trip shows whether it was refused.
        if (trap.error())
            fail(printf_string("cannot set the screen size to %dx%d", target.width, target.height));
    }
    // 3. the CRTCs
    for (const CrtcState &t : target.crtcs) {
        // After a failure no further CRTC is set; the caller can go back to its record with
        // restore.
        if (!ok) break;
        auto c = std::find_if(now.crtcs.begin(), now.crtcs.end(),
                              [&](const CrtcState &n) { return n.id == t.id; });
        // Skips a CRTC that the present record lacks and one that already matches. Those switched
        // off in step 1 differ from their target again and are set here.
        if (c == now.crtcs.end() || *c == t) continue;
        // XRRSetCrtcConfig takes a pointer to non-const outputs, hence the copy.
        std::vector<RROutput> outs = t.outputs;
        Status st = XRRSetCrtcConfig(dpy_, res.get(), t.id, CurrentTime, t.x, t.y,
                                     t.mode ? t.mode : None, t.rotation,
                                     outs.empty() ? nullptr : outs.data(), (int)outs.size());
        // The request returns a status, so its reply has been read and no extra round trip per
        // CRTC is needed while the server is grabbed.
        if (st != RRSetConfigSuccess || trap.error_after_reply())
            fail(printf_string("cannot set CRTC 0x%lx", t.id));
    }
    // 4. the primary
    if (ok && target.primary != now.primary) XRRSetOutputPrimary(dpy_, root_, target.primary);
    XUngrabServer(dpy_);
    // The sync in error() also sends the ungrab out at once, and it brings in a refusal of the
    // primary output, which has no reply of its own.
    if (trap.error()) fail("the X server refused a RandR request");
    return ok;
}

// The modes the record did not have, once no CRTC shows them.  The server
// lets only modes a client added be taken off an output or destroyed, so
// the driver's own (a monitor plugged in meanwhile) stay whatever happens;
// a refusal (a mode someone else still uses) is no failure of the restore.
void Server::drop_added_modes(const Snapshot &target, const Snapshot &now) {
    // Holds for sorted lists only; record_from sorts both the screen's modes and those of each
    // output.
    auto has = [](const std::vector<RRMode> &v, RRMode m) {
        return std::binary_search(v.begin(), v.end(), m);
    };
    // Its error is never asked for: the Trap is here so that a refusal does not reach the
    // program's own handler.
    Trap trap(dpy_);
    for (const OutputModes &o : now.outputs) {
        auto was = std::find_if(target.outputs.begin(), target.outputs.end(),
                                [&](const OutputModes &t) { return t.id == o.id; });
        // For an output the record does not know there is nothing to compare with, so its modes
        // stay on it.
        if (was == target.outputs.end()) continue;
        for (RRMode m : o.modes)
            if (!has(was->modes, m)) XRRDeleteOutputMode(dpy_, o.id, m);
    }
    // Comes after the outputs have let go of the modes, since the server does not destroy one that
    // an output still lists.
    for (RRMode m : now.modes)
        if (!has(target.modes, m)) XRRDestroyMode(dpy_, m);
}

// Gives a snapshot as text, one line for the screen, one per CRTC, one for the modes and one per
// output, each ended by a newline. As CRTCs keep the server's order and modes are sorted, equal
// snapshots of one server can be compared as text.
std::string Server::describe(const Snapshot &snap) {
    Resources res(XRRGetScreenResourcesCurrent(dpy_, root_));
    std::string s = printf_string("screen %dx%d (%dx%d mm), primary 0x%lx\n", snap.width,
                                  snap.height, snap.mm_width, snap.mm_height, snap.primary);
    for (const CrtcState &c : snap.crtcs) {
        // The snapshot holds only the id, so the size is looked up in the present resources. A
        // mode destroyed since then shows as 0x0 beside its id.
        const XRRModeInfo *m = res && c.mode ? find_mode_info(res.get(), c.mode) : nullptr;
        s += printf_string("crtc 0x%lx: mode 0x%lx %ux%u+%d+%d rot %d outputs", c.id, c.mode,
                           m ? m->width : 0, m ? m->height : 0, c.x, c.y, (int)c.rotation);
        for (RROutput o : c.outputs) s += printf_string(" 0x%lx", o);
        s += "\n";
    }
    s += printf_string("%zu modes:", snap.modes.size());
    for (RRMode m : snap.modes) s += printf_string(" 0x%lx", m);
    s += "\n";
    for (const OutputModes &o : snap.outputs) {
        s += printf_string("output 0x%lx modes:", o.id);
        for (RRMode m : o.modes) s += printf_string(" 0x%lx", m);
        s += "\n";
    }
    return s;
}

} // namespace randr
