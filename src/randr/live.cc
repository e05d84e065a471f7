// One live change with its guardian (see live.h).
#include "live.h"

#include <cstdlib>
#include <time.h>

#include "numbers.h"

namespace randr {
namespace {

double now_s() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// A connection that ends with the scope.
struct Connection {
    explicit Connection(const std::string &name) : dpy(XOpenDisplay(name.c_str())) {}
    ~Connection() {
        if (dpy) XCloseDisplay(dpy);
    }
    Display *dpy;
};

}  // namespace

Capability probe_display(const std::string &display) {
    Connection c(display);
    if (!c.dpy) return {false, "the display " + display + " cannot be reached"};
    Server s(c.dpy);
    return s.capability();
}

bool chosen_mode_layout(Server &server, int width, int height, double refresh, Layout *out,
                        std::string *error) {
    if (!server.layout(out, error)) return false;
    OutputSetting *target = nullptr;
    for (OutputSetting &o : *out)
        if (o.on && o.primary) target = &o;
    for (OutputSetting &o : *out)
        if (!target && o.on) target = &o;
    if (!target) {
        *error = "every output of the X server is off";
        return false;
    }
    target->width = width;
    target->height = height;
    target->refresh = refresh;
    // only the chosen output is asked for; the others stay as they are
    OutputSetting one = *target;
    out->assign(1, one);
    return true;
}

double LiveChange::countdown(double dflt) {
    double s = dflt;
    if (const char *e = getenv("DPYTUNE_APPLY_SECONDS")) {
        // "1.5" whatever LC_NUMERIC says
        const char *end;
        double v = dpy::parse_decimal(e, &end);
        if (end != e && *end == '\0') s = v;
    }
    if (!(s >= 1)) s = s > 0 ? 1 : 15;
    if (s > 600) s = 600;
    return s;
}

LiveChange::~LiveChange() = default;   // the guardian's pipe closes: it restores

bool LiveChange::begin(const std::string &display, const std::string &guard_program,
                       double seconds, int width, int height, double refresh,
                       const Layout &layout, std::string *error) {
    display_ = display;
    Connection c(display);
    if (!c.dpy) {
        *error = "the display " + display + " cannot be reached";
        return false;
    }
    Server server(c.dpy);
    Capability cap = server.capability();
    if (!cap.can) {
        *error = cap.why;
        return false;
    }
    Layout wanted = layout;
    if (wanted.empty() && !chosen_mode_layout(server, width, height, refresh, &wanted, error))
        return false;
    // Ours, for the case that the guardian dies.
    if (!server.record(&record_, error)) return false;
    // The guardian first: nothing changes before its record exists.
    const double started = now_s();
    if (!guard_.start(guard_program, display, seconds, error)) return false;
    end_ = started + seconds;
    if (!server.apply(wanted, error)) {
        std::string ignored;
        revert(&ignored);
        return false;
    }
    for (const OutputSetting &o : wanted)
        if (o.on && (o.primary || !pw_)) {
            bool sw = o.rotation == 90 || o.rotation == 270;
            px_ = o.x;
            py_ = o.y;
            pw_ = sw ? o.height : o.width;
            ph_ = sw ? o.width : o.height;
        }
    return true;
}

double LiveChange::seconds_left() const { return end_ - now_s(); }

bool LiveChange::guardian_alive() { return guard_.poll_alive(); }

bool LiveChange::keep() {
    bool told = guard_.send("keep");
    guard_.wait_end(2000);
    return told && guard_.last() == "kept";
}

bool LiveChange::revert(std::string *error) {
    if (guard_.poll_alive() && guard_.send("revert")) {
        // It restores within a second of its deadline at the latest.
        guard_.wait_end((int)((seconds_left() + 2) * 1000) > 3000
                            ? (int)((seconds_left() + 2) * 1000) : 3000);
        if (guard_.last() == "restored") return true;
        if (guard_.last().rfind("failed: ", 0) == 0 && guard_.last() != "failed: the X server went away") {
            *error = guard_.last().substr(8);
            return false;
        }
    } else if (guard_.last() == "restored") {
        return true;     // it did so on its own, at its deadline
    }
    return restore_own(error);
}

bool LiveChange::restore_own(std::string *error) {
    // A fresh connection: its idea of the screen is the server's now.
    Connection c(display_);
    if (!c.dpy) {
        *error = "the display " + display_ + " cannot be reached";
        return false;
    }
    Server server(c.dpy);
    return server.restore(record_, error);
}

} // namespace randr
