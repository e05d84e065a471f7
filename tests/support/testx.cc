// Private X servers and input helpers for tests.
#include "testx.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testx {
namespace {

using Clock = std::chrono::steady_clock;

// Ends a child and reaps it, so no zombie remains. SIGTERM gets 200 checks 10 ms apart, about two
// seconds, before SIGKILL. Setting pid to -1 makes a second call do nothing, and the guard matters
// because kill() with 0 or -1 signals a whole group or every process it may reach.
void stop_child(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Child side of fork: die with the test, keep quiet, exec.
[[noreturn]] void exec_child(std::vector<std::string> argv, int keep_fd)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
        dup2(devnull, 0);
        if (!getenv("DPYTEST_VERBOSE")) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
    }
    // Descriptors inherited from the test, such as its X connections, must not stay open in the
    // child. keep_fd is the one the child needs after exec; -1 keeps none.
    for (int fd = 3; fd < 256; fd++)
        if (fd != keep_fd)
            close(fd);
    std::vector<char *> args;
    for (auto &a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
}

// The server lets one client at a time select SubstructureRedirect on the root window, and a
// window manager has to do so, so the mask bit shows that one has taken over.
bool wm_running(Display *dpy)
{
    XWindowAttributes wa;
    XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &wa);
    return (wa.all_event_masks & SubstructureRedirectMask) != 0;
}

// Finds the modifier bit a key is bound to, or 0 if it has no keycode or no binding. The map holds
// eight rows of max_keypermod keycodes, and row m stands for bit m: a key found in row 4 gives 1
// << 4 = 16, which is Mod2Mask.
unsigned mask_of(Display *dpy, KeySym sym)
{
    KeyCode kc = XKeysymToKeycode(dpy, sym);
    if (!kc)
        return 0;
    XModifierKeymap *map = XGetModifierMapping(dpy);
    unsigned mask = 0;
    for (int m = 0; m < 8 && !mask; m++)
        for (int k = 0; k < map->max_keypermod; k++)
            if (map->modifiermap[m * map->max_keypermod + k] == kc) {
                mask = 1u << m;
                break;
            }
    XFreeModifiermap(map);
    return mask;
}

} // namespace

// Any failure to start the server leaves display_ empty, which is what ok() tests. A window
// manager that fails to start does not count as such: the server stays usable and has_wm() is
// false.
Xvfb::Xvfb(bool wm, int width, int height, int depth, bool tcp)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        exec_child({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                    tcp ? "-listen" : "-nolisten", "tcp", "-noreset", "-ac"},
                   fds[1]);
    }
    // The parent must drop its copy of the write end. Otherwise read() would see no end of file
    // when Xvfb dies early, and the loop would run until its deadline.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return;
    }
    // Xvfb writes the display number once it accepts connections.
    std::string num;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        // Polling in slices of 200 ms lets the loop notice the 20-second deadline even if nothing
        // is ever written.
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        char buf[32];
        ssize_t r = read(fds[0], buf, sizeof buf);
        if (r <= 0)
            break;
        // The number may arrive in pieces, so text is collected until the newline; "5\n" ends up
        // as ":5".
        num.append(buf, r);
        if (num.find('\n') != std::string::npos)
            break;
    }
    close(fds[0]);
    while (!num.empty() && (num.back() == '\n' || num.back() == ' '))
        num.pop_back();
    if (num.empty()) {
        stop_child(pid_);
        return;
    }
    display_ = ":" + num;

    if (wm) {
        // Windows must appear without the user placing them by hand.
        char rc[] = "/tmp/dpytest-twmrc-XXXXXX";
        int fd = mkstemp(rc);
        if (fd >= 0) {
            const char conf[] = "RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n"
                                "DecorateTransients\nTitleFont \"fixed\"\n";
            if (write(fd, conf, sizeof conf - 1) < 0) {
            }
            close(fd);
            twmrc_ = rc;
        }
        wm_pid_ = fork();
        if (wm_pid_ == 0)
            exec_child({"twm", "-display", display_, "-f", twmrc_}, -1);
        Display *dpy = XOpenDisplay(display_.c_str());
        bool up = false;
        // Waits up to about five seconds (500 x 10 ms) for twm to claim the root window, so that
        // windows mapped by the first test are already managed.
        for (int i = 0; dpy && i < 500 && !up; i++) {
            up = wm_running(dpy);
            if (!up)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (dpy)
            XCloseDisplay(dpy);
        if (!up)
            stop_child(wm_pid_);
    }
}

Xvfb::~Xvfb() { stop(); }

// The window manager goes first, while the server it is connected to still runs. Repeated calls
// are harmless because the pids, the file name and the display are all reset, which the destructor
// relies on after an explicit stop().
void Xvfb::stop()
{
    stop_child(wm_pid_);
    if (!twmrc_.empty())
        unlink(twmrc_.c_str());
    twmrc_.clear();
    stop_child(pid_);
    display_.clear();
}

namespace {
Xvfb *g_server;
}

void XvfbEnvironment::SetUp()
{
    g_server = new Xvfb(wm_);
    ASSERT_TRUE(g_server->ok()) << "could not start Xvfb";
    // Set only after the server is known to run; displays opened by default name from now on reach
    // the private server.
    setenv("DISPLAY", g_server->display().c_str(), 1);
}

void XvfbEnvironment::TearDown()
{
    delete g_server;
    g_server = nullptr;
}

Xvfb *XvfbEnvironment::server() { return g_server; }

// Makes at least one pass, and goes on after ms while events are still pending. XtAppProcessEvent
// blocks on an empty queue, so it is called only when something is pending; the short sleep keeps
// the loop from spinning.
void pump(XtAppContext app, int ms)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
        while (XtAppPending(app))
            XtAppProcessEvent(app, XtIMAll);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (Clock::now() < end || XtAppPending(app));
}

bool pump_until(XtAppContext app, const std::function<bool()> &pred, int timeout_ms)
{
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!pred()) {
        // One last check after the deadline, since the events handled in the final pass may have
        // made the condition true.
        if (Clock::now() > end)
            return pred();
        while (XtAppPending(app))
            XtAppProcessEvent(app, XtIMAll);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The first XSync makes the server carry out the test's requests, so the resulting events are
// there to be pumped. The second does the same for requests made by the handlers, and the short
// pump takes in their events.
void settle(XtAppContext app, Display *dpy, int ms)
{
    XSync(dpy, False);
    pump(app, ms);
    XSync(dpy, False);
    pump(app, 5);
}

bool viewable(Widget w)
{
    XWindowAttributes wa;
    // The realised check comes first because an unrealised widget has no window to ask about.
    return XtIsRealized(w) && XGetWindowAttributes(XtDisplay(w), XtWindow(w), &wa) &&
           wa.map_state == IsViewable;
}

// XTest works with keycodes, so a keysym the keyboard lacks gives false and nothing is sent.
// Modifier bits other than the three in the table are ignored. The events go out with a flush
// only; a caller that needs their effect must sync.
bool key_tap(Display *dpy, KeySym sym, unsigned mods)
{
    KeyCode kc = XKeysymToKeycode(dpy, sym);
    if (!kc)
        return false;
    std::vector<KeyCode> held;
    const std::pair<unsigned, KeySym> modkeys[] = {
        {ShiftMask, XK_Shift_L}, {ControlMask, XK_Control_L}, {Mod1Mask, XK_Alt_L}};
    for (auto [m, k] : modkeys)
        if (mods & m) {
            KeyCode mk = XKeysymToKeycode(dpy, k);
            XTestFakeKeyEvent(dpy, mk, True, CurrentTime);
            held.push_back(mk);
        }
    XTestFakeKeyEvent(dpy, kc, True, CurrentTime);
    XTestFakeKeyEvent(dpy, kc, False, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
    XFlush(dpy);
    return true;
}

void type_text(Display *dpy, const std::string &text)
{
    for (char c : text) {
        // Latin-1 keysyms equal their character codes; the cast keeps codes above 127 from turning
        // negative.
        KeySym sym = (unsigned char)c;
        if (c == '\n')
            sym = XK_Return;
        else if (c == ' ')
            sym = XK_space;
        // A capital is sent as the lower-case key with Shift held, so 'A' becomes Shift plus 'a'.
        bool upper = c >= 'A' && c <= 'Z';
        if (upper)
            sym = c - 'A' + 'a';
        key_tap(dpy, sym, upper ? ShiftMask : 0);
    }
}

bool lock_state(Display *dpy, KeySym lock_key)
{
    unsigned state = 0;
    XkbGetIndicatorState(dpy, XkbUseCoreKbd, &state);
    Window r, c;
    int rx, ry, wx, wy;
    unsigned m = 0;
    XQueryPointer(dpy, DefaultRootWindow(dpy), &r, &c, &rx, &ry, &wx, &wy, &m);
    // Caps Lock has a fixed core modifier, while other lock keys sit wherever the modifier map
    // puts them. A key without a modifier reads as off.
    unsigned mask = lock_key == XK_Caps_Lock ? LockMask : mask_of(dpy, lock_key);
    return mask && (m & mask);
}

// A tap toggles the lock, so it is sent only when the state differs. The first XSync lets earlier
// fake keys take effect before the state is read.
void set_lock(Display *dpy, KeySym lock_key, bool on)
{
    XSync(dpy, False);
    if (lock_state(dpy, lock_key) != on) {
        key_tap(dpy, lock_key);
        XSync(dpy, False);
    }
}

void click_root(Display *dpy, int x, int y, unsigned button)
{
    // Button events happen at the pointer's position, so the motion has to come first.
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, CurrentTime);
    XTestFakeButtonEvent(dpy, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy, button, False, CurrentTime);
    XFlush(dpy);
}

void click_widget(Widget w, unsigned button)
{
    Display *dpy = XtDisplay(w);
    Window child;
    int x = 0, y = 0;
    // Gives the root position of the widget's window. For a gadget that is the window of its
    // nearest windowed ancestor, so its own x and y are added below. A widget at root x 100 and 80
    // wide is clicked at 140.
    XTranslateCoordinates(dpy, XtWindowOfObject(w), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    Position wx = 0, wy = 0;
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XtNwidth, &width, XtNheight, &height, NULL);
    if (!XtIsWidget(w)) { // gadget: its window is the parent's
        XtVaGetValues(w, XtNx, &wx, XtNy, &wy, NULL);
    }
    click_root(dpy, x + wx + width / 2, y + wy + height / 2, button);
}

std::string artifacts_dir()
{
    const char *env = getenv("DPYTEST_ARTIFACTS");
    std::string dir = env && *env ? env : DPYTEST_ARTIFACTS_DIR;
    // An existing directory just makes mkdir fail, which is fine. Only the last path component is
    // created, so the parent must exist.
    mkdir(dir.c_str(), 0755);
    return dir;
}

namespace {

std::string write_png(XImage *img, const std::string &name)
{
    std::string path = artifacts_dir() + "/" + name + ".png";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return "";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, where its structures and the file are released
    // and the empty path signals failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return "";
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, img->width, img->height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(img->width * 3);
    // Counts the zero bits below a colour mask. A red mask of 0xff0000 gives 16, so pixel 0x123456
    // yields red 0x12. Values are not scaled, so eight-bit channels are expected.
    auto shift = [](unsigned long mask) { int s = 0; while (mask && !(mask & 1)) { mask >>= 1; s++; } return s; };
    int rs = shift(img->red_mask), gs = shift(img->green_mask), bs = shift(img->blue_mask);
    for (int y = 0; y < img->height; y++) {
        for (int x = 0; x < img->width; x++) {
            unsigned long p = XGetPixel(img, x, y);
            row[x * 3] = (p & img->red_mask) >> rs;
            row[x * 3 + 1] = (p & img->green_mask) >> gs;
            row[x * 3 + 2] = (p & img->blue_mask) >> bs;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return path;
}

// Copies from the root window, so whatever covers the area is in the picture. The rectangle is
// first clipped to the screen, because XGetImage fails with BadMatch outside it: x = -10 with w =
// 100 becomes x = 0 with w = 90. Nothing left after clipping gives "".
std::string grab(Display *dpy, int x, int y, int w, int h, const std::string &name)
{
    int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
    if (x < 0) { w += x; x = 0; }
    if (y < 0) { h += y; y = 0; }
    if (x + w > sw) w = sw - x;
    if (y + h > sh) h = sh - y;
    if (w <= 0 || h <= 0)
        return "";
    XSync(dpy, False);
    XImage *img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, w, h, AllPlanes, ZPixmap);
    if (!img)
        return "";
    std::string path = write_png(img, name);
    XDestroyImage(img);
    return path;
}

} // namespace

std::string save_png(Display *dpy, Window win, const std::string &name, bool frame)
{
    Window target = win;
    if (frame) { // climb to the window manager's frame, the root's child
        for (;;) {
            Window root, parent, *kids = nullptr;
            unsigned n = 0;
            if (!XQueryTree(dpy, target, &root, &parent, &kids, &n))
                break;
            if (kids)
                XFree(kids);
            if (parent == root || parent == None)
                break;
            target = parent;
        }
    }
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy, target, &wa))
        return "";
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy, target, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    // The translated origin lies inside the border and the reported size excludes it, so the
    // border is taken off the position once and added to the size twice.
    return grab(dpy, x - wa.border_width, y - wa.border_width, wa.width + 2 * wa.border_width,
                wa.height + 2 * wa.border_width, name);
}

std::string save_root_png(Display *dpy, const std::string &name)
{
    return grab(dpy, 0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy)), name);
}

} // namespace testx
