// The help queue: a help request shows its section from the X home's help
// file in one reused help window, also while a modal dialog is up.
#include "xtapp.h"

#include "desktop.h"

#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <libgen.h>

using testx::viewable;
using xtapp::app;
using xtapp::settle;

namespace {

// The record's fields keep the platform's order.
static_assert(offsetof(DtHelpRequest, rqtype) == 0);
// The literal 20 fixes the room between the two type fields, and the sizeof check fixes a minimum
// size for the record. A field added, dropped or resized ahead of help_type stops the build here
// instead of shifting what the service reads.
static_assert(offsetof(DtHelpRequest, help_type) == 20);
static_assert(offsetof(DtHelpRequest, app_name) < offsetof(DtHelpRequest, app_title));
static_assert(offsetof(DtHelpRequest, app_title) < offsetof(DtHelpRequest, icon_title));
static_assert(offsetof(DtHelpRequest, icon_title) < offsetof(DtHelpRequest, help_dir));
static_assert(offsetof(DtHelpRequest, help_dir) < offsetof(DtHelpRequest, help_file));
static_assert(offsetof(DtHelpRequest, help_file) < offsetof(DtHelpRequest, section));
static_assert(sizeof(DtHelpRequest) >= 96);

char app_name[] = "Screen_Wright";
char help_file[] = "rududaz/video.hlp";

// Queues one section request on the shell's window and passes back the service's answer, which the
// tests expect to be 1 for a section that is found and 0 otherwise. The shell must be realized,
// since XtWindow gives no window before that. The static buffer makes the const text writable; it
// holds 15 characters plus the terminator and is overwritten by the next call.
int request(Widget shell, const char *section)
{
    static char sect[16];
    snprintf(sect, sizeof sect, "%s", section);
    DtRequest rq;
    // Clears the whole record first, so fields not set below read as zero rather than as stack
    // contents.
    memset(&rq, 0, sizeof rq);
    rq.help.rqtype = DT_HELP_REQUEST;
    rq.help.help_type = DT_HELP_SECTION;
    rq.help.app_name = rq.help.app_title = rq.help.icon_title = app_name;
    rq.help.help_dir = nullptr;
    rq.help.help_file = help_file;
    rq.help.section = sect;
    Display *dpy = XtDisplay(shell);
    return DtEnqueueRequest(XtScreen(shell), XInternAtom(dpy, "_HELP_QUEUE", False),
                            XInternAtom(dpy, "_DT_QUEUE", False), XtWindow(shell), &rq);
}

// Top-level windows of this client named like the help window.
std::vector<Widget> help_shells()
{
    std::vector<Widget> found;
    // The lambda calls itself, so it needs a std::function with a name. Starting from the root, it
    // goes down only through windows that have no widget here, such as a window manager's frames.
    // Once a window maps to a widget the walk stops there, match or not.
    std::function<void(Window)> walk = [&](Window w) {
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(app().dpy, w, &root, &parent, &kids, &n))
            return;
        for (unsigned i = 0; i < n; i++) {
            Widget wid = XtWindowToWidget(app().dpy, kids[i]);
            if (wid && XtIsShell(wid) && !strcmp(XtName(wid), "dtHelp"))
                found.push_back(wid);
            else if (!wid)
                walk(kids[i]);
        }
        if (kids)
            XFree(kids);
    };
    walk(DefaultRootWindow(app().dpy));
    return found;
}

// The shell must contain a helpText widget. Motif hands back an allocated copy, so it is copied
// into the string before XtFree releases it.
std::string help_text(Widget shell)
{
    char *t = XmTextGetString(XtNameToWidget(shell, "*helpText"));
    std::string s = t;
    XtFree(t);
    return s;
}

class Help : public ::testing::Test {
protected:
    // QUORHOME is set before Dti_Initialize so that the service starts with the help file's home
    // already in the environment. The shell is shown last, which gives it the window that
    // request() passes on.
    void SetUp() override
    {
        setenv("QUORHOME", DPYTUNE_SOURCE_XHOME, 1);
        Dti_Initialize(sh.shell, realpath, basename, dirname);
        sh.show();
    }
    xtapp::Shell sh{"helpMain"};
};

TEST_F(Help, ShowsTheSectionInOneReusedWindow)
{
    EXPECT_EQ(request(sh.shell, "10"), 1);
    settle(200);
    auto shells = help_shells();
    ASSERT_EQ(shells.size(), 1u);
    Widget hs = shells[0];
    EXPECT_TRUE(viewable(hs));
    char *title = nullptr;
    XtVaGetValues(hs, XmNtitle, &title, NULL);
    EXPECT_STREQ(title, "Help: Video Screenwright");
    std::string text = help_text(hs);
    EXPECT_NE(text.find("Standard VGA"), std::string::npos);
    EXPECT_NE(text.find("Quorconfig.bak"), std::string::npos);
    EXPECT_EQ(text.find("@section"), std::string::npos);
    testx::save_png(app().dpy, XtWindow(hs), "platform-help");

    // The old window is popped down first, so the second request has to bring the same widget
    // back. A count of one together with hs being viewable rules out a second shell.
    XtPopdown(hs);
    EXPECT_EQ(request(sh.shell, "10"), 1);
    settle(200);
    EXPECT_EQ(help_shells().size(), 1u);
    EXPECT_TRUE(viewable(hs));

    EXPECT_EQ(request(sh.shell, "99"), 0);            // a missing section says so
    settle(100);
    EXPECT_NE(help_text(hs).find("not available"), std::string::npos);
    XtPopdown(hs);

    // An unknown request type must be turned down with 0 as well, here with neither queue atom
    // supplied.
    DtRequest other;
    memset(&other, 0, sizeof other);
    other.rqtype = 0x1234;
    EXPECT_EQ(DtEnqueueRequest(XtScreen(sh.shell), None, None, XtWindow(sh.shell), &other), 0);
}

TEST_F(Help, UsableWhileAModalDialogIsUp)
{
    Arg a[1];
    XtSetArg(a[0], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    Widget dialog = XmCreateMessageDialog(sh.box, (char *)"dialog", a, 1);
    XtManageChild(dialog);
    ASSERT_TRUE(testx::pump_until(app().app, [&] { return viewable(XtParent(dialog)); }));
    EXPECT_EQ(request(sh.shell, "10"), 1);
    settle(200);
    auto shells = help_shells();
    ASSERT_EQ(shells.size(), 1u);
    // The window must be viewable before a real click is aimed at its close button.
    ASSERT_TRUE(testx::pump_until(app().app, [&] { return viewable(shells[0]); }));
    settle(200);
    testx::save_root_png(app().dpy, "platform-help-over-dialog");
    // Xt does not deliver pointer events to widgets outside the modal cascade, so the window
    // disappearing proves the click got through. The dialog stays managed until after this check;
    // unmanaging it earlier would make the test pass without modality.
    testx::click_widget(XtNameToWidget(shells[0], "*close"));
    EXPECT_TRUE(testx::pump_until(app().app, [&] { return !viewable(shells[0]); }));
    XtUnmanageChild(dialog);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new testx::XvfbEnvironment(true));
    // The environment is registered before this call because its set-up runs ahead of the first
    // test. GoogleTest owns the object and deletes it.
    return RUN_ALL_TESTS();
}
