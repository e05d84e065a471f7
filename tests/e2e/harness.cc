/*
 * Runs the program as a separate process on a private X server and works it from outside. Screen
 * keeps its own connection to a display, finds windows by polling the window tree and plays keys
 * through XTest. Session makes the server, the working folder and a copy of the X home, forks the
 * program and collects its exit status and output. A test calls Start, then Main to find and focus
 * the window, and then sends keys. WaitExit takes a finished process off started_; TearDown kills
 * those still running.
 */
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace e2e {
namespace {

// Windows come and go while we look: their errors are not ours.
int IgnoreErrors(Display *, XErrorEvent *) { return 0; }

// Collects the tree depth first. Windows with neither a name nor a resource name are left out but
// still searched, because a window manager's frame may hold a client below them.
void Walk(Display *dpy, Window w, std::vector<WindowInfo> &out) {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) return;
    for (unsigned i = 0; i < n; i++) {
        WindowInfo info{kids[i], "", "", false};
        char *name = nullptr;
        if (XFetchName(dpy, kids[i], &name) && name) {
            info.name = name;
            XFree(name);
        }
        XClassHint hint{nullptr, nullptr};
        if (XGetClassHint(dpy, kids[i], &hint)) {
            if (hint.res_name) info.res_name = hint.res_name;
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        XWindowAttributes wa;
        if (XGetWindowAttributes(dpy, kids[i], &wa))
            info.viewable = wa.map_state == IsViewable;
        if (!info.name.empty() || !info.res_name.empty()) out.push_back(info);
        Walk(dpy, kids[i], out);
    }
    if (kids) XFree(kids);
}

}  // namespace

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool Exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

int Shell(const std::string &cmd) {
    int st = system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// ---- Screen ----

Screen::Screen(const std::string &display) : name_(display) {
    // The handler counts for the whole process, not just this connection. Xlib's default one would
    // end the test when a window vanishes between listing and asking about it.
    XSetErrorHandler(IgnoreErrors);
    dpy_ = XOpenDisplay(display.c_str());
}

Screen::~Screen() {
    if (dpy_) XCloseDisplay(dpy_);
}

std::vector<WindowInfo> Screen::Windows() {
    std::vector<WindowInfo> out;
    Walk(dpy_, DefaultRootWindow(dpy_), out);
    return out;
}

Window Screen::WaitMain(int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < end) {
        for (auto &w : Windows())
            if (w.res_name == "dpytune" && w.viewable) return w.id;
        Sleep(50);
    }
    return 0;
}

// skip holds windows to pass over, so a caller can wait for a second dialog with the same title.
// The resource name test keeps the main window out, whatever its title.
Window Screen::WaitDialog(const std::string &title, const std::set<Window> &skip, int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < end) {
        for (auto &w : Windows())
            if (w.name == title && w.res_name != "dpytune" && w.viewable && !skip.count(w.id)) {
                Sleep(150);     // let Motif finish its own focus moves
                return w.id;
            }
        Sleep(50);
    }
    return 0;
}

// False for an unmapped window, one with an unmapped ancestor and one already destroyed, so
// WaitGone takes all three as gone.
bool Screen::Viewable(Window w) {
    XWindowAttributes wa;
    return XGetWindowAttributes(dpy_, w, &wa) && wa.map_state == IsViewable;
}

bool Screen::WaitGone(Window w, int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < end) {
        if (!Viewable(w)) return true;
        Sleep(50);
    }
    return false;
}

// WM_STATE holds the state as its first long: 1 normal, 3 iconic. A missing or odd property gives
// 0, the same value as WithdrawnState.
long Screen::WmState(Window w) {
    Atom wm_state = XInternAtom(dpy_, "WM_STATE", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    long state = 0;
    if (XGetWindowProperty(dpy_, w, wm_state, 0, 2, False, wm_state, &type, &format, &n, &after,
                           &data) == Success &&
        data && n >= 1 && format == 32)
        state = ((long *)data)[0];
    if (data) XFree(data);
    return state;
}

void Screen::Focus(Window w) {
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy_, w, &wa)) return;
    int x = 0, y = 0;
    Window child;
    // twm moves the focus with the pointer, so the pointer goes first, to the middle of the top
    // edge (600 wide: x 300, y 4 inside the window). After the pause the explicit XSetInputFocus
    // has the last word.
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), wa.width / 2, 4, &x, &y, &child);
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    XSync(dpy_, False);
    Sleep(50);
    XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
    XSync(dpy_, False);
    Sleep(200);
}

// Alt goes down before the key and up after it, so both key events carry the modifier. The pauses
// let the program react: a call takes at least 280 ms, with alt 430 ms. Shift is not pressed, so a
// capital arrives as its small letter.
void Screen::Key(KeySym sym, bool alt) {
    KeyCode kc = XKeysymToKeycode(dpy_, sym);
    KeyCode altc = XKeysymToKeycode(dpy_, XK_Alt_L);
    if (alt) {
        XTestFakeKeyEvent(dpy_, altc, True, CurrentTime);
        XSync(dpy_, False);
        Sleep(100);
    }
    XTestFakeKeyEvent(dpy_, kc, True, CurrentTime);
    XSync(dpy_, False);
    Sleep(30);
    XTestFakeKeyEvent(dpy_, kc, False, CurrentTime);
    XSync(dpy_, False);
    if (alt) {
        Sleep(50);
        XTestFakeKeyEvent(dpy_, altc, False, CurrentTime);
        XSync(dpy_, False);
    }
    Sleep(250);
}

void Screen::Keys(const std::vector<KeySym> &syms) {
    for (KeySym s : syms) Key(s);
}

void Screen::SendMessage(Window w, const char *type, const char *data0) {
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy_, type, False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(dpy_, data0, False);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, w, False, NoEventMask, &ev);
    XSync(dpy_, False);
}

std::string Screen::Shot(const std::string &name) {
    return testx::save_root_png(dpy_, name);
}

// ---- Session ----

void Session::SetUp() {
    x_ = std::make_unique<testx::Xvfb>(true);
    ASSERT_TRUE(x_->ok()) << "could not start Xvfb";
    ASSERT_TRUE(x_->has_wm()) << "could not start twm";
    screen_ = std::make_unique<Screen>(x_->display());
    ASSERT_TRUE(screen_->dpy());

    char tmpl[] = "/tmp/dpytune-e2e-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    work_ = tmpl;
    chmod(work_.c_str(), 0755);
    xhome_ = work_ + "/xhome";
    fs::copy(E2E_XHOME, xhome_, fs::copy_options::recursive);
    // Each test its own picture.
    ReplaceInTree(xhome_, "/tmp/dpysoft.png", Png());
    original_ = ReadFile(Config());
    ASSERT_FALSE(original_.empty());
}

void Session::TearDown() {
    if (HasFailure() && screen_) {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char &ch : name)
            if (ch == '/') ch = '_';
        screen_->Shot("e2e-" + name);
    }
    for (pid_t p : started_)
        if (Running(p)) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
    // Goes through launched_, not started_, because processes that have exited may have left a
    // file as well.
    for (pid_t p : launched_) unlink(("/tmp/QUORCONFIG." + std::to_string(p)).c_str());
    screen_.reset();
    x_.reset();
    if (!work_.empty() && !HasFailure()) fs::remove_all(work_);
}

pid_t Session::Start(const Launch &how) {
    std::vector<std::string> args = {E2E_DPYTUNE};
    if (how.may_edit) {
        args.push_back("-xrm");
        args.push_back("Dpytune.ignorePrivChk: True");
    }
    for (auto &r : how.xrm) {
        args.push_back("-xrm");
        args.push_back(r);
    }
    std::string display = how.display.empty() ? x_->display() : how.display;
    std::string board = std::string(E2E_BOARDS) + "/" + how.board;
    // launched_ keeps finished processes, so numbers are not reused: the third start writes out2
    // and err2.
    int n = (int)launched_.size();
    std::string out = work_ + "/out" + std::to_string(n);
    std::string err = work_ + "/err" + std::to_string(n);

    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Opened before the user changes, since the 0755 working folder refuses new files from
        // another ordinary user.
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QUORHOME", xhome_.c_str(), 1);
        setenv("DPYTUNE_BOARD", board.c_str(), 1);
        setenv("DPYTUNE_CONSOLE", "sim", 1);
        setenv("DPYTUNE_SIM_CONSOLE", how.sim_console.c_str(), 1);
        setenv("XAPPLRESDIR", E2E_APP_DEFAULTS "/", 1);
        setenv("LD_LIBRARY_PATH", E2E_MODULE_DIR, 1);
        unsetenv("XENVIRONMENT");
        unsetenv("MODESHOW_DEMO");
        // Applied last, so a test can override the settings above. putenv keeps the pointer
        // itself, and the strings in how live until execv.
        for (const std::string &e : how.env) putenv(const_cast<char *>(e.c_str()));
        if (how.uid) {
            // Group first: after setuid the process may no longer change its group. The 126 here
            // and the 127 after execv mark a launch that failed before the program ran.
            if (setgid(how.uid) != 0 || setuid(how.uid) != 0) _exit(126);
        }
        std::vector<char *> argv;
        for (auto &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    started_.push_back(pid);
    launched_.push_back(pid);
    out_[pid] = out;
    err_[pid] = err;
    return pid;
}

// Gives the exit status, 128 plus the signal for a killed process (SIGKILL: 137), -1 when time
// runs out and -2 when waitpid fails, as for a child already reaped. Looks at least once, even
// with a timeout of 0.
int Session::WaitExit(pid_t pid, int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
        int st;
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            std::erase(started_, pid);
            return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
        if (r < 0) return -2;
        Sleep(20);
    } while (Clock::now() < end);
    return -1;
}

// A finished process is reaped here and its status lost, so a later WaitExit returns -2. Call it
// when the status no longer matters.
bool Session::Running(pid_t pid) {
    int st;
    return waitpid(pid, &st, WNOHANG) == 0;
}

Window Session::Main() {
    Window w = screen_->WaitMain();
    if (w) screen_->Focus(w);
    return w;
}

void Session::ExpectUntouched() {
    EXPECT_EQ(ReadFile(Config()), original_);
    EXPECT_FALSE(Exists(Backup()));
}

std::string Session::Expected(const Choice &c, std::string *fs_config) {
    return dpytest::expected_config(E2E_XHOME, work_ + "/reference", Png(), xhome_, c,
                                    fs_config);
}

}  // namespace e2e
