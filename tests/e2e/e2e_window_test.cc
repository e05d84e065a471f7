// The window as a whole: who may change anything, one instance per
// display, and what the window manager's messages do.
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {
namespace {

class Window_ : public Session {
protected:
    // A stated memory size: something unsaved.
    void ChangeMemory() {
        // XTest keys go to whatever has the input focus on screen_, so Main() must have found and
        // focused the window before this runs.
        screen_->Alt('d');
        screen_->Key(XK_Right);
        screen_->Key(XK_Right);
        screen_->Key(XK_space);
    }
};

// View-only: Test and Save do nothing; then Escape (to leave at once).
void ExpectViewOnly(Screen &s) {
    // Takes the Screen as a parameter because RemoteDisplay passes the one of a second server.
    // WaitDialog returns 0 once its 1200 ms run out, so a passing check costs the full wait.
    // Escape is just sent here; the caller checks with WaitExit that the process ended.
    s.Alt('t');
    EXPECT_EQ(s.WaitDialog(kTest, {}, 1200), 0u) << "Test is not insensitive";
    s.Alt('s');
    EXPECT_EQ(s.WaitDialog(kSave, {}, 1200), 0u) << "Save is not insensitive";
    s.Key(XK_Escape);
}

TEST_F(Window_, PrivilegeRefusedIsViewOnly) {
    // An ordinary user: the privilege check refuses, whatever is installed.
    const uid_t nobody = 65534;
    // The copied files may be closed to other users. Capital X opens the folders for passage
    // without making plain data files executable.
    Shell("chmod -R a+rX '" + work_ + "'");
    Launch how;
    how.may_edit = false;
    how.uid = nobody;
    pid_t pid = Start(how);
    Window main = Main();
    if (!main) {
        int st = WaitExit(pid, 100);
        // 126 is Start's child failing to change user and 127 failing to execute the program,
        // neither of which says anything about the privilege check. A process still running gives
        // -1 and falls through to the failure.
        if (st == 126 || st == 127 || st == 1)
            GTEST_SKIP() << "the build tree is not usable by an ordinary user (status " << st
                         << "): " << Err(pid);
        FAIL() << "no window: " << Err(pid);
    }
    // The change is tried first so that Escape also shows there is nothing to ask about: an
    // editable window with unsaved changes would put up the question.
    ChangeMemory();
    ExpectViewOnly(*screen_);
    EXPECT_EQ(WaitExit(pid, 3000), 0) << "Escape leaves a view-only window at once";
    ExpectUntouched();
}

// A display named by another host counts as remote: view-only unless
// remoteEdit allows it; the selection then carries this machine's name.
TEST_F(Window_, RemoteDisplay) {
    testx::Xvfb remote(false, 1024, 768, 24, /*tcp=*/true);
    if (!remote.ok()) GTEST_SKIP() << "no Xvfb listening on TCP";
    Screen there(remote.tcp_display());
    ASSERT_TRUE(there.dpy()) << "cannot reach " << remote.tcp_display();
    struct utsname un;
    ASSERT_EQ(uname(&un), 0);
    Atom local_name = XInternAtom(there.dpy(), "dpytune", False);
    // The host name follows without a separator: on a machine called alpha the atom is
    // "dpytunealpha".
    Atom remote_name = XInternAtom(there.dpy(), (std::string("dpytune") + un.nodename).c_str(), False);

    // Both rounds share one server, so each must end its process before the next starts; otherwise
    // WaitMain could return the old window and the selection would still have its old owner.
    for (bool remote_edit : {false, true}) {
        SCOPED_TRACE(remote_edit ? "remoteEdit True" : "remoteEdit False");
        Launch how;
        how.display = remote.tcp_display();
        if (remote_edit) how.xrm.push_back("Dpytune.remoteEdit: True");
        pid_t pid = Start(how);
        Window main = there.WaitMain();
        ASSERT_TRUE(main) << Err(pid);
        there.Focus(main);
        EXPECT_NE(XGetSelectionOwner(there.dpy(), remote_name), (Window)None);
        EXPECT_EQ(XGetSelectionOwner(there.dpy(), local_name), (Window)None);
        if (!remote_edit) {
            ExpectViewOnly(there);
            EXPECT_EQ(WaitExit(pid, 3000), 0);
        } else {
            there.Alt('t');
            Window test = there.WaitDialog(kTest, {}, 3000);
            EXPECT_TRUE(test) << "remoteEdit True allows Test";
            kill(pid, SIGKILL);
            WaitExit(pid, 3000);
        }
    }
    ExpectUntouched();
}

TEST_F(Window_, SecondStartRaisesTheFirst) {
    pid_t first = Start();
    Window main = Main();
    ASSERT_TRUE(main);
    Display *d = screen_->dpy();

    // Cover it with another managed window.
    Window cover = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1000, 800, 0, 0, 0);
    XStoreName(d, cover, "cover");
    XMapRaised(d, cover);
    XSync(d, False);
    Sleep(500);
    // XQueryTree lists children from bottom to top, so the larger index is the higher window. A
    // main frame that is not found stays at -1 and cannot count as on top.
    auto top_is_main = [&] {
        // The frame that holds the main window must be above the cover's.
        Window root, parent, *kids;
        unsigned n;
        int pos_main = -1, pos_cover = -1;
        // The window manager puts a managed client inside a frame, and it is the frames that are
        // stacked among the root's children. Climbs until the parent is the root; a window that
        // has gone ends the climb where it is.
        auto frame_of = [&](Window w) {
            Window r, p = w, *k;
            unsigned m;
            while (XQueryTree(d, w, &r, &p, &k, &m)) {
                if (k) XFree(k);
                if (p == r) return w;
                w = p;
            }
            return w;
        };
        Window fm = frame_of(main), fc = frame_of(cover);
        if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return false;
        for (unsigned i = 0; i < n; i++) {
            if (kids[i] == fm) pos_main = (int)i;
            if (kids[i] == fc) pos_cover = (int)i;
        }
        XFree(kids);
        return pos_main > pos_cover;
    };
    ASSERT_FALSE(top_is_main()) << "the cover did not go on top";

    pid_t second = Start();
    EXPECT_EQ(WaitExit(second, 10000), 0) << Err(second);
    EXPECT_NE(Err(second).find("dpytune: dpytune is already running on display " +
                               std::string(DisplayString(d)) + "; raised its window\n"),
              std::string::npos)
        << Err(second);
    // The second process may be gone before the window manager has restacked, so this looks again
    // for up to 2 s (40 times 50 ms).
    bool raised = false;
    for (int i = 0; i < 40 && !raised; i++, Sleep(50)) raised = top_is_main();
    EXPECT_TRUE(raised) << "the first window was not raised";
    EXPECT_TRUE(Running(first));

    // Iconified: the second start maps it again.
    XIconifyWindow(d, main, DefaultScreen(d));
    XSync(d, False);
    for (int i = 0; i < 60 && screen_->WmState(main) != IconicState; i++) Sleep(50);
    ASSERT_EQ(screen_->WmState(main), IconicState);
    ASSERT_FALSE(screen_->Viewable(main));
    second = Start();
    EXPECT_EQ(WaitExit(second, 10000), 0) << Err(second);
    bool shown = false;
    for (int i = 0; i < 60 && !shown; i++, Sleep(50)) shown = screen_->Viewable(main);
    EXPECT_TRUE(shown) << "the iconified window was not mapped again";
    EXPECT_TRUE(Running(first));
}

TEST_F(Window_, DifferentDisplaysBothRun) {
    testx::Xvfb other(true);
    ASSERT_TRUE(other.ok());
    Screen there(other.display());
    pid_t a = Start();
    Launch how;
    how.display = other.display();
    pid_t b = Start(how);
    EXPECT_TRUE(screen_->WaitMain());
    EXPECT_TRUE(there.WaitMain());
    Sleep(500);
    EXPECT_TRUE(Running(a));
    EXPECT_TRUE(Running(b));
}

// The running instance answers a TARGETS request with one atom, RAISE_ME.
TEST_F(Window_, TargetsOfTheSelection) {
    Start();
    ASSERT_TRUE(Main());
    Display *d = screen_->dpy();
    Window me = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom sel = XInternAtom(d, "dpytune", False);
    Atom targets = XInternAtom(d, "TARGETS", False);
    Atom prop = XInternAtom(d, "E2E_TARGETS", False);
    // The answer comes as a SelectionNotify event to this unmapped window; property None in it
    // means refusal.
    XConvertSelection(d, sel, targets, prop, me, CurrentTime);
    XFlush(d);
    XEvent ev;
    bool got = false;
    for (int i = 0; i < 100 && !got; i++) {
        while (XCheckTypedWindowEvent(d, me, SelectionNotify, &ev)) got = true;
        if (!got) Sleep(30);
    }
    ASSERT_TRUE(got) << "no answer";
    ASSERT_EQ(ev.xselection.property, prop) << "the conversion was refused";
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    ASSERT_EQ(XGetWindowProperty(d, me, prop, 0, 16, True, AnyPropertyType, &type, &format, &count,
                                 &after, &data),
              Success);
    EXPECT_EQ(type, XA_ATOM);
    EXPECT_EQ(format, 32);
    ASSERT_EQ(count, 1u);
    // Xlib hands format 32 data back as an array of longs, 8 bytes each on 64-bit Linux, so the
    // cast to Atom, itself an unsigned long, reads the right element.
    char *name = XGetAtomName(d, ((Atom *)data)[0]);
    EXPECT_STREQ(name, "RAISE_ME");
    XFree(name);
    XFree(data);
}

// An owner that never answers: the second start gives up after a bounded
// wait with one line and a non-zero status instead of hanging windowless.
TEST_F(Window_, SilentOwnerBoundsTheWait) {
    Display *d = screen_->dpy();
    Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // This test owns the selection and reads no events, so requests to it stay unanswered. The
    // XSync has the server record the owner before the program starts.
    XSetSelectionOwner(d, XInternAtom(d, "dpytune", False), owner, CurrentTime);
    XSync(d, False);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = Start();
    int st = WaitExit(pid, 30000);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(st, 2);
    EXPECT_LT(took, std::chrono::seconds(20));
    std::string err = Err(pid);
    EXPECT_NE(err.find("did not answer"), std::string::npos) << err;
    EXPECT_EQ(screen_->WaitMain(100), 0u);
}

// The window manager's Close does nothing; its save-yourself message acts
// as Cancel: with unsaved changes it asks first.
TEST_F(Window_, WindowManagerMessages) {
    pid_t pid = Start();
    Window main = Main();
    ASSERT_TRUE(main);
    ChangeMemory();
    // Sent straight to the window, without the window manager. The length of the wait matters: the
    // dialog must stay away for the whole second.
    screen_->SendMessage(main, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
    EXPECT_EQ(screen_->WaitDialog(kCancel, {}, 1000), 0u);
    EXPECT_TRUE(Running(pid));
    EXPECT_TRUE(screen_->Viewable(main));

    screen_->SendMessage(main, "WM_PROTOCOLS", "WM_SAVE_YOURSELF");
    Window exit_dialog = screen_->WaitDialog(kCancel, {}, 5000);
    ASSERT_TRUE(exit_dialog) << "save-yourself did not act as Cancel";
    screen_->Focus(exit_dialog);
    screen_->Alt('n');
    EXPECT_EQ(WaitExit(pid, 5000), 0);
    ExpectUntouched();
}

}  // namespace
}  // namespace e2e
