/*
 * Runs one Xorg for the whole test program and looks at its RandR state from outside. The
 * environment starts the server before the first test and drops it after the last. The helpers
 * that query it go by its display name and open a connection for the one call. They return no
 * error: a failed connection shows as an empty snapshot, a fixed text or a 0x0 mode.
 */
#include "randr_support.h"

#include <memory>
#include <thread>

namespace randrtest {
namespace {

std::unique_ptr<xorgtest::Xorg> the_server;

struct Conn {
    Conn() : dpy(XOpenDisplay(display().c_str())) {}
    ~Conn() {
        if (dpy) XCloseDisplay(dpy);
    }
    Display *dpy;
};

}  // namespace

xorgtest::Xorg *server() { return the_server.get(); }

std::string display() { return the_server && the_server->ok() ? the_server->display() : ""; }

void XorgEnvironment::SetUp() {
    the_server = std::make_unique<xorgtest::Xorg>(std::vector<std::string>{});
    // Programs that the tests start inherit this; it stays untouched when the server did not come
    // up.
    if (the_server->ok()) setenv("DISPLAY", the_server->display().c_str(), 1);
}

void XorgEnvironment::TearDown() { the_server.reset(); }

randr::Snapshot record() {
    Conn c;
    randr::Snapshot s;
    if (!c.dpy) return s;
    randr::Server srv(c.dpy);
    std::string error;
    srv.record(&s, &error);
    return s;
}

std::string describe(const randr::Snapshot &s) {
    Conn c;
    if (!c.dpy) return "(no display)";
    randr::Server srv(c.dpy);
    return srv.describe(s);
}

void start_state() {
    std::string cmd = "xrandr -display " + display() +
                      " --output DUMMY0 --mode 800x600 --rate 60.32 --pos 0x0 --primary";
    for (int i = 1; i < 4; i++) cmd += " --output DUMMY" + std::to_string(i) + " --off";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
}

bool wait_until(const std::function<bool()> &pred, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (pred()) return true;
        // The clock is read after pred(), so pred() runs at least once, even with a timeout of 0.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::pair<int, int> dummy0_mode() {
    Conn c;
    if (!c.dpy) return {0, 0};
    randr::Server srv(c.dpy);
    randr::Layout l;
    std::string error;
    srv.layout(&l, &error);
    for (const randr::OutputSetting &o : l)
        if (o.name == "DUMMY0" && o.on) return {o.width, o.height};
    return {0, 0};
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

} // namespace randrtest
