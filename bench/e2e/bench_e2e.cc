// From pressing Save (tested, unsaved) to the logout notice on the screen,
// against the two cp runs that Save makes, measured in the same run.  The
// real dpytune runs on a private Xvfb (no window manager: the notice's
// shell maps straight on the root) with a scratch copy of the sample X home.
#include <benchmark/benchmark.h>

#include "testx.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
// Xlib's default handler ends the process on a protocol error. A window can vanish between its
// MapNotify and the XFetchName on it, and that must not stop the run.
int IgnoreErrors(Display *, XErrorEvent *) { return 0; }

// Returns the child's pid at once, without waiting for the exec to succeed; -1 means the fork
// failed.
pid_t Spawn(const std::vector<std::string> &args, const std::vector<std::string> &env = {},
            int out_fd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        // The kernel kills the child when the benchmark dies, so an aborted run leaves no program
        // behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out_fd >= 0 ? out_fd : null, 1);
        dup2(null, 2);
        // putenv keeps the pointer it is given, hence the copy; the exec replaces the memory
        // anyway.
        for (auto &e : env) putenv(strdup(e.c_str()));
        std::vector<char *> argv;
        for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be written twice.
        _exit(127);
    }
    return pid;
}

// Waits for cp to end, so a caller's timing covers process start, copy and exit. Gives -1 if cp
// could not be started or died from a signal.
int CopyOnce(const std::string &from, const std::string &to) {
    const char *argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/bin/cp", nullptr, nullptr, const_cast<char *const *>(argv), environ))
        return -1;
    int st;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Up is called once and Down after it, whether Up succeeded or not: the initial values tell Down
// which steps were never reached.
struct Rig {
    std::unique_ptr<testx::Xvfb> xvfb;
    pid_t program = -1;
    Display *dpy = nullptr;
    Window main = 0;
    std::string work, xhome;
    std::string error;

    bool Up() {
        xvfb = std::make_unique<testx::Xvfb>();
        if (!xvfb->ok()) return Fail("Xvfb did not start");
        const std::string &display = xvfb->display();
        XSetErrorHandler(IgnoreErrors);
        dpy = XOpenDisplay(display.c_str());
        if (!dpy) return Fail("cannot open " + display);

        // An array and not a literal, because mkdtemp writes the final name into it.
        char tmpl[] = "/tmp/dpytune-bench-XXXXXX";
        if (!mkdtemp(tmpl)) return Fail("mkdtemp");
        work = tmpl;
        xhome = work + "/xhome";
        fs::copy(BENCH_XHOME, xhome, fs::copy_options::recursive);
        program = Spawn({BENCH_DPYTUNE, "-xrm", "Dpytune.ignorePrivChk: True"},
                        {"DISPLAY=" + display, "QUORHOME=" + xhome,
                         std::string("DPYTUNE_BOARD=") + BENCH_BOARDS + "/vga-plain.board",
                         "DPYTUNE_CONSOLE=sim", std::string("XAPPLRESDIR=") + BENCH_APP_DEFAULTS + "/",
                         std::string("LD_LIBRARY_PATH=") + BENCH_MODULE_DIR});
        // WaitMapped and WaitUnmapped both depend on this selection: it reports the mapping and
        // unmapping of the root's children.
        XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
        main = WaitMapped("Screenwright", 20000);
        if (!main) return Fail("no window");
        Focus(main);
        // A stated memory of 2 MB to start from.
        Key(XK_d, true);
        Key(XK_Right);
        Key(XK_Right);
        Key(XK_space);
        return true;
    }
    bool Fail(const std::string &why) {
        error = why;
        return false;
    }
    void Down() {
        // The guard matters: kill with -1 would signal every process it may reach. The program is
        // reaped before its directory is removed, so it can no longer write there.
        if (program > 0) kill(program, SIGKILL), waitpid(program, nullptr, 0);
        if (dpy) XCloseDisplay(dpy);
        // The server goes after the connection is closed; losing it first would make Xlib treat
        // the open display as a fatal I/O error.
        xvfb.reset();
        if (!work.empty()) fs::remove_all(work);
    }

    std::string Name(Window w) {
        char *n = nullptr;
        std::string s;
        if (XFetchName(dpy, w, &n) && n) s = n, XFree(n);
        return s;
    }
    // The next top-level window mapped with this title; 0 on timeout.
    Window WaitMapped(const std::string &title, int timeout_ms) {
        auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (Clock::now() < end) {
            // Empties Xlib's own queue before polling, since poll sees only the socket and not
            // events already read from it. Events that do not match are dropped.
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                if (ev.type != MapNotify) continue;
                if (Name(ev.xmap.window) == title) return ev.xmap.window;
            }
            // Wakes as soon as the server sends something, which keeps the measured delay small;
            // the 5 ms only bound the wait between checks of the deadline.
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, 5);
        }
        return 0;
    }
    bool WaitUnmapped(Window w, int timeout_ms) {
        auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (Clock::now() < end) {
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                if (ev.type == UnmapNotify && ev.xunmap.window == w) return true;
            }
            // A plain sleep is enough here, because this wait is not timed.
            Sleep(2);
        }
        return false;
    }
    void Focus(Window w) {
        // There is no window manager to hand out the focus, and the faked keys go to the window
        // that has it.
        XSetInputFocus(dpy, w, RevertToPointerRoot, CurrentTime);
        XSync(dpy, False);
        Sleep(100);
    }
    void Press(KeySym s, bool down) {
        XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, s), down, CurrentTime);
        // Once this returns the server has handled the key event, though the program may not have.
        XSync(dpy, False);
    }
    void Key(KeySym s, bool alt = false) {
        // Alt goes down 80 ms ahead of the key. With the later waits of 30 and 150 ms, an Alt
        // combination takes at least 260 ms.
        if (alt) Press(XK_Alt_L, true), Sleep(80);
        Press(s, true);
        Press(s, false);
        if (alt) Sleep(30), Press(XK_Alt_L, false);
        Sleep(150);
    }
};

void BM_SaveToLogoutNotice(benchmark::State &state) {
    Rig rig;
    if (!rig.Up()) {
        state.SkipWithError(rig.error.c_str());
        rig.Down();
        return;
    }
    std::string config = rig.xhome + "/defaults/Quorconfig";
    std::string scratch = rig.work + "/cp";
    fs::create_directories(scratch);
    double save_total = 0, cp_total = 0;
    bool right = true;
    int n = 0, measured = 0;
    for (auto _ : state) {
        // Unsaved again: the other memory size (the choice stays tested).
        rig.Focus(rig.main);
        rig.Key(XK_d, true);
        rig.Key(right ? XK_Right : XK_Left);
        rig.Key(XK_space);
        right = !right;
        // Alt is held down before the clock starts. Using Key here would put its sleeps into the
        // measured time.
        rig.Press(XK_Alt_L, true);
        Sleep(80);
        auto t0 = Clock::now();
        rig.Press(XK_s, true);
        Window notice = rig.WaitMapped("Screenwright: Save", 10000);
        auto t1 = Clock::now();
        // Both keys are released after the second clock reading and before the check, so a missing
        // notice does not leave them pressed.
        rig.Press(XK_s, false);
        rig.Press(XK_Alt_L, false);
        if (!notice) {
            state.SkipWithError("no logout notice");
            break;
        }
        double save = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(save);

        // The same two copies alone: the old file to the backup, the
        // generated one over it.
        std::string generated = "/tmp/QUORCONFIG." + std::to_string(rig.program);
        // Puts the current configuration back into the scratch directory, outside the timing, so
        // that the first cp copies the same file as Save did.
        fs::copy_file(config, scratch + "/Quorconfig", fs::copy_options::overwrite_existing);
        auto c0 = Clock::now();
        CopyOnce(scratch + "/Quorconfig", scratch + "/Quorconfig.bak");
        CopyOnce(generated, scratch + "/Quorconfig");
        auto c1 = Clock::now();
        double cp = std::chrono::duration<double>(c1 - c0).count();
        // Of the 21 rounds 20 count towards the ratio; the time the library reports still includes
        // the first.
        if (n++ > 0) {    // the first posting builds the dialog
            save_total += save;
            cp_total += cp;
            measured++;
        }

        rig.Focus(notice);
        rig.Key(XK_Return);
        // The notice must be gone before the next round, or pressing Save would produce no new
        // MapNotify to wait for.
        rig.WaitUnmapped(notice, 5000);
    }
    // Nothing is reported if no round was counted. Totals of 0.12 s and 0.06 s over 20 rounds give
    // a ratio of 2 and 3 ms for the two copies.
    if (cp_total > 0) {
        double ratio = save_total / cp_total;
        state.counters["two_cp_ms"] = benchmark::Counter(cp_total * 1e3 / measured);
        state.counters["ratio"] = ratio;
        printf("save-to-notice / two cp runs = %.2f (target: at most 3)\n", ratio);
    }
    rig.Down();
}
BENCHMARK(BM_SaveToLogoutNotice)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
