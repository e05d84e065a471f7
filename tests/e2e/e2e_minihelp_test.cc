// The mini-help, the focus redirection after "Other", the centred button
// bar and the trace lines, inside the real window (start-up as the program
// runs it) on a private Xvfb.  What these show is text inside the window,
// so the test reads it from the toolkit instead of the screen.
#include "testx.h"

#include <Xm/Text.h>
#include <Xm/Xm.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "dt_widgets.h"
#include "vga.h"
#include "xmutil.h"

namespace fs = std::filesystem;

namespace {

std::string work;

// Runs the event loop for about ms milliseconds, however busy it is (a
// focused text field keeps a blink timer going).
void Pump(int ms) {
    XSync(XtDisplay(infoptr->toplevel), False);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        while (XtAppPending(app_context) && std::chrono::steady_clock::now() < end)
            XtAppProcessEvent(app_context, XtIMAll);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool PumpUntil(const std::function<bool()> &pred, int timeout_ms = 3000) {
    for (int t = 0; t < timeout_ms && !pred(); t += 20) Pump(20);
    return pred();
}

// The window of this process, started once with these extra resources.
void StartWindow(std::vector<std::string> xrm) {
    // The window and its globals are the program's: one per process (ctest
    // runs each test in its own).
    if (infoptr && infoptr->toplevel) GTEST_SKIP() << "one window per process; run one test at a time";
    char tmpl[] = "/tmp/dpytune-minihelp-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    work = tmpl;
    fs::copy(E2E_XHOME, work + "/xhome", fs::copy_options::recursive);
    setenv("QUORHOME", (work + "/xhome").c_str(), 1);
    setenv("DPYTUNE_BOARD", E2E_BOARDS "/vga-plain.board", 1);
    setenv("DPYTUNE_CONSOLE", "sim", 1);
    setenv("XAPPLRESDIR", E2E_APP_DEFAULTS "/", 1);
    static std::vector<std::string> args;
    // No window manager here: the shell must not wait for one on resizes.
    args = {"dpytune", "-xrm", "Dpytune.ignorePrivChk: True", "-xrm", "*waitForWm: False"};
    for (auto &r : xrm) {
        args.push_back("-xrm");
        args.push_back(r);
    }
    static std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = (int)args.size();
    ASSERT_EQ(StartUp(&argc, argv.data()), 1);
    Display *dpy = XtDisplay(infoptr->toplevel);
    PumpUntil([] { return testx::viewable(infoptr->toplevel); }, 10000);
    XSetInputFocus(dpy, XtWindow(infoptr->toplevel), RevertToPointerRoot, CurrentTime);
    Pump(200);
}

Widget Button(const char *name) {
    return XtNameToWidget(infoptr->toplevel, (std::string("*bar_form.") + name).c_str());
}

std::string HelpText() {
    char *t = XmTextGetString(mini_help_widget);
    std::string s = t ? t : "";
    XtFree(t);
    return s;
}

void FocusOn(Widget w) {
    XmProcessTraversal(w, XmTRAVERSE_CURRENT);
    Pump(100);
}

// A focus change the toolkit did not make itself (a grab, the pointer).
void SendFocusIn(Widget w, int mode, int detail) {
    XEvent ev{};
    ev.xfocus.type = FocusIn;
    ev.xfocus.display = XtDisplay(w);
    ev.xfocus.window = XtWindow(w);
    ev.xfocus.mode = mode;
    ev.xfocus.detail = detail;
    XtDispatchEvent(&ev);
}

const char kTestHelp[] = "Test checks if your settings work with your hardware.";
const char kSaveHelp[] = "Save accepts your new settings.";
const char kWidthHelp[] = "Enter the width of your monitor.";

TEST(MiniHelp, FollowsTheFocusOfTheControls) {
    StartWindow({});
    FocusOn(Button("test"));
    EXPECT_EQ(HelpText(), kTestHelp);
    FocusOn(Button("save"));
    EXPECT_EQ(HelpText(), kSaveHelp);
    FocusOn(Button("test"));
    EXPECT_EQ(HelpText(), kTestHelp);

    // Focus that came by a grab or past the pointer leaves the text alone.
    SendFocusIn(Button("save"), NotifyGrab, NotifyAncestor);
    SendFocusIn(Button("save"), NotifyNormal, NotifyPointer);
    EXPECT_EQ(HelpText(), kTestHelp);
}

// Apply's help is one of the texts the bookkeeping knows: coming back to
// Test from it shows Test's again.
TEST(MiniHelp, ApplyToTestShowsTestsHelpAgain) {
    StartWindow({});
    Widget apply = Button("apply");
    ASSERT_TRUE(apply);
    // Xvfb here cannot change modes; the button takes the focus as it does
    // on a server that can.
    XtSetSensitive(apply, True);
    FocusOn(Button("test"));
    FocusOn(apply);
    EXPECT_EQ(HelpText().rfind("Apply ", 0), 0u) << HelpText();
    FocusOn(Button("test"));
    EXPECT_EQ(HelpText(), kTestHelp);
}

TEST(MiniHelp, OtherSizeSendsTheNextFocusToTheWidth) {
    StartWindow({});
    FocusOn(Button("test"));
    DtComboBoxCallbackStruct pick{};
    pick.reason = XmCR_SELECT;
    pick.item_position = SIZE_OTHER;
    GetMonitorSize(infoptr->inch_size_combo, nullptr, &pick);
    Pump(100);
    ASSERT_EQ(this_focus_widget, infoptr->width_spin);

    FocusOn(Button("save"));
    Pump(200);
    EXPECT_EQ(this_focus_widget, nullptr);
    Widget focus = XmGetFocusWidget(infoptr->toplevel);
    bool in_width = false;
    for (Widget w = focus; w; w = XtParent(w)) in_width = in_width || w == infoptr->width_spin;
    EXPECT_TRUE(in_width) << "focus went to " << (focus ? XtName(focus) : "nothing");
    EXPECT_EQ(HelpText(), kWidthHelp);
}

TEST(MiniHelp, TraceLinesReplaceTheHelpTexts) {
    StartWindow({"Dpytune.svDebug: True"});
    std::string start = HelpText();
    KeyCode esc = XKeysymToKeycode(XtDisplay(infoptr->toplevel), XK_Escape);
    char grab[80];
    snprintf(grab, sizeof grab, " 1. GrabCancelKey - Got 1 (0x%x, 0x0).\n", esc);
    EXPECT_EQ(start.rfind(grab, 0), 0u) << start;
    EXPECT_NE(start.find("\n 2. priv_user="), std::string::npos) << start;
    EXPECT_NE(start.find(", ignore_priv_chk=1\n 3. is_local=1, remote_edit=0"), std::string::npos)
        << start;

    FocusOn(Button("save"));
    std::string after = HelpText();
    size_t chip = after.find(". chipname=`'.");     // the plain VGA: a chip with no name
    size_t focus = after.find(". FocusIn=save, mode=Normal, detail=Ancestor.");
    ASSERT_NE(chip, std::string::npos) << after;
    ASSERT_NE(focus, std::string::npos) << after;
    EXPECT_LT(chip, focus) << "the chipname line comes once, first";
    EXPECT_EQ(after.find(kSaveHelp), std::string::npos) << "a help text replaced the trace";
    FocusOn(Button("test"));
    EXPECT_EQ(HelpText().find(". chipname=", chip + 1), std::string::npos) << "chipname twice";
}

// The bar is centred while the window fits the screen with extraSpace to
// spare, and sits at fbLeftOffset when it does not.  The offsets are read
// from the trace: a window made as wide as the screen takes its natural
// width back at the bar's next layout, so the offset it had does not last.
TEST(MiniHelp, ButtonBarFollowsTheWindowWidth) {
    StartWindow({"Dpytune.fbLeftOffset: 7", "Dpytune.svDebug: True"});
    Widget top = infoptr->toplevel;
    int screen_w = WidthOfScreen(XtScreen(top));
    Dimension natural = gui::GetValue<Dimension>(top, XmNwidth);
    int centred = ((int)natural - (int)bar_form_conf_data.width) / 2;
    ASSERT_NE(centred, 7);
    // Where the trace shows the bar set to offset, from position from on.
    auto traced = [](int offset, size_t from = 0) {
        return HelpText().find("TrackBarFormConfEH - this_offset=" + std::to_string(offset) + ",",
                               from);
    };
    size_t start = HelpText().size();
    XtVaSetValues(top, XmNwidth, screen_w, nullptr);
    PumpUntil([&] {
        size_t wide = traced(7, start);
        return wide != std::string::npos && traced(centred, wide) != std::string::npos;
    });
    size_t wide = traced(7, start);
    EXPECT_NE(wide, std::string::npos)
        << "a window as wide as the screen puts the bar at fbLeftOffset\n" << HelpText();
    EXPECT_NE(traced(centred, wide), std::string::npos)
        << "back at its width the bar is centred again\n" << HelpText();
}

}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new testx::XvfbEnvironment(false));
    int rc = RUN_ALL_TESTS();
    if (!work.empty()) fs::remove_all(work);
    // The window's globals live until exit, as in the program.
    _exit(rc);
}
