// Test fixture for X: a private Xvfb (and optionally twm) per test
// program, XTest key helpers, event pumping and PNG screenshots.
//
//   int main(int argc, char **argv) {            // or use XvfbEnvironment
//       testx::Xvfb x(true);                     // start Xvfb + twm
//       setenv("DISPLAY", x.display().c_str(), 1);
//   }
//
// Screenshots go to <build>/artifacts/<name>.png (DPYTEST_ARTIFACTS_DIR,
// overridable with the environment variable DPYTEST_ARTIFACTS).
#ifndef DPY_TESTX_H
#define DPY_TESTX_H

// gtest first: Xlib's None and Bool macros break gtest's headers, so
// include this header (or gtest) before any X header.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>
#include <X11/Xlib.h>
#include <functional>
#include <string>
#include <sys/types.h>

namespace testx {

// A private X server on a free display number (found with -displayfd).
// The server (and the window manager) end with the object, or with the
// test process (parent-death signal).
class Xvfb {
public:
    // wm: also start twm and wait until it manages the root window.
    // tcp: also accept connections on TCP, for a display named by host.
    explicit Xvfb(bool wm = false, int width = 1280, int height = 1024, int depth = 24,
                  bool tcp = false);
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string &display() const { return display_; } // e.g. ":5"
    std::string tcp_display() const { return "127.0.0.1" + display_; }
    bool has_wm() const { return wm_pid_ > 0; }
    void stop();

private:
    std::string display_;
    pid_t pid_ = -1;
    pid_t wm_pid_ = -1;
    std::string twmrc_;
};

// gtest global environment: starts an Xvfb (optionally with twm) before
// the first test and sets DISPLAY for the test program.
class XvfbEnvironment : public ::testing::Environment {
public:
    explicit XvfbEnvironment(bool wm = false) : wm_(wm) {}
    void SetUp() override;
    void TearDown() override;
    static Xvfb *server();   // the running server, or null

private:
    bool wm_;
};

// Run the toolkit's event loop for about ms milliseconds (or until the
// queue is empty and ms has passed).
void pump(XtAppContext app, int ms = 50);
// Run it until pred() is true or timeout_ms passed; returns pred().
bool pump_until(XtAppContext app, const std::function<bool()> &pred, int timeout_ms = 3000);
// Pump after XSync so that requests made by the test reach the server.
void settle(XtAppContext app, Display *dpy, int ms = 50);

// True when the widget is realised and its window is viewable (mapped,
// with all its ancestors).
bool viewable(Widget w);

// XTest keyboard.  mods: ShiftMask, ControlMask, Mod1Mask (Alt, sent as
// Alt_L).  Keys are pressed in order and released in reverse.
bool key_tap(Display *dpy, KeySym sym, unsigned mods = 0);
void type_text(Display *dpy, const std::string &text);
// Bring Caps Lock / Num Lock into the given state (tapping the lock key).
void set_lock(Display *dpy, KeySym lock_key, bool on);
bool lock_state(Display *dpy, KeySym lock_key);
// XTest pointer: click button 1 at root coordinates / at a widget's centre.
void click_root(Display *dpy, int x, int y, unsigned button = 1);
void click_widget(Widget w, unsigned button = 1);

// Screenshots: the window's area as seen on the screen (with the window
// manager's frame when frame is true), or the whole root window.
// Returns the path written, or "" on failure.
std::string save_png(Display *dpy, Window win, const std::string &name, bool frame = true);
std::string save_root_png(Display *dpy, const std::string &name);
std::string artifacts_dir();

} // namespace testx

#endif
