// The setup window in this process under Xvfb.  The monitor from its EDID: its
// line, the size it proposes, the warning.
#include "window_support.h"

#include <cstring>
#include <filesystem>

#include <Xm/MessageB.h>
#include <Xm/ToggleB.h>

using namespace guitest;
namespace fs = std::filesystem;

// ---- the monitor from its EDID ----

// A configuration that states no monitor size (a value that is no size):
// the window shows the board's monitor under the detected memory and
// starts the size controls at its size (in inches, start-up's unit; at
// Reset in centimetres in that unit); a stated size wins.
TEST_F(WindowTest, MonitorLineAndTheSizeItProposes) {
    ConfigureMonitorSize(XHomeFile("defaults/Quorconfig"), "NONE");
    ASSERT_EQ(Start(StartOptions().Board("s3-vision864-monitor")), 1);
    CurrInfo &ci = *infoptr;
    ASSERT_TRUE(MonitorDetected());
    auto lines = DetectedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].first, "Video Memory Detected:");
    EXPECT_EQ(lines[2].first, "Monitor Detected:");
    EXPECT_EQ(lines[2].second, "QEMU Monitor, 32 x 20 cm (15 in), preferred mode 1280x800 at 75 Hz");
    // 32 x 20 cm are 13 x 8 inches, which no listed size derives: "Other".
    EXPECT_EQ(ci.size_choice, SIZE_OTHER);
    EXPECT_EQ(SelectedPosition(ci.inch_size_combo), SIZE_OTHER);
    EXPECT_EQ(ci.mon_width, 13);
    EXPECT_EQ(ci.mon_height, 8);
    EXPECT_TRUE(Managed(ci.width_spin) && Managed(ci.height_spin));
    EXPECT_EQ(FieldText(ci.width_text), "13");
    EXPECT_EQ(FieldText(ci.height_text), "8");
    // The saved file lacks the size the window shows.
    EXPECT_EQ(ci.edit.changed, 1);
    EXPECT_EQ(ci.edit.saved, 0);
    Pump(200);
    testx::save_png(XtDisplay(ci.toplevel), XtWindow(ci.toplevel), "gui-main-window-monitor");
    // What a test or save would write.
    ASSERT_NE(UpdateQuorconfig(vendordata, modedata), nullptr);
    EXPECT_NE(ReadFile(newfile).find("monitor_size = 13x8\t"), std::string::npos);
    unlink(newfile);
    newfile = nullptr;

    // In centimetres the typed values convert; Reset starts at 32 x 20.
    XmToggleButtonSetState(ci.cm_toggle, True, True);
    ASSERT_EQ(ci.size_unit, UNIT_CM);
    EXPECT_EQ(ci.mon_width, 33);
    Widget reset = Child(ci.toplevel, "*reset");
    XtCallCallbacks(reset, XmNactivateCallback, nullptr);
    EXPECT_EQ(ci.size_choice, SIZE_OTHER);
    EXPECT_EQ(ci.mon_width, 32);
    EXPECT_EQ(ci.mon_height, 20);
    EXPECT_EQ(FieldText(ci.width_text), "32");
    EXPECT_EQ(FieldText(ci.height_text), "20");
    // A size the configuration states is taken instead.
    ConfigureMonitorSize(XHomeFile("defaults/Quorconfig"), "13x10");
    XtCallCallbacks(reset, XmNactivateCallback, nullptr);
    EXPECT_EQ(ci.size_choice, 5);
    EXPECT_EQ(SelectedPosition(ci.cm_size_combo), 5);
    EXPECT_FALSE(Managed(ci.width_spin));
}

// A monitor whose size in inches is one a listed size derives gets that
// entry, as a configured size would; "0x0" states no size.
TEST_F(WindowTest, MonitorSizeThatIsAListedOne) {
    ConfigureMonitorSize(XHomeFile("defaults/Quorconfig"), "0x0");
    ASSERT_EQ(Start(StartOptions().Board("s3-vision864-monitor-1024")), 1);
    CurrInfo &ci = *infoptr;
    auto lines = DetectedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].second, "QEMU Monitor, 26 x 19 cm (13 in), preferred mode 1024x768 at 75 Hz");
    // 26 x 19 cm: 10 x 7 inches, the second entry ("13").
    EXPECT_EQ(ci.size_choice, 1);
    EXPECT_EQ(SelectedPosition(ci.inch_size_combo), 1);
    EXPECT_EQ(ci.mon_width, 10);
    EXPECT_EQ(ci.mon_height, 7);
    EXPECT_FALSE(Managed(ci.width_spin));
    // The user's own pick stays until Reset reads the file again.
    Pick(ci.inch_size_combo, 6);
    EXPECT_EQ(ci.size_choice, 6);
    Pick(ci.mode_combo, (ci.mode_index + 1) % ci.mode_count);
    EXPECT_EQ(ci.size_choice, 6);
    XtCallCallbacks(Child(ci.toplevel, "*reset"), XmNactivateCallback, nullptr);
    EXPECT_EQ(ci.size_choice, 1);
}

// Before a test, after the chipset check: a mode the monitor does not list
// at its rate gets a warning whose Continue tests anyway; a listed mode
// goes straight to the test.
TEST_F(WindowTest, MonitorWarningForModesTheMonitorDoesNotList) {
    ASSERT_EQ(Start(StartOptions().Board("s3-vision864-monitor")), 1);
    CurrInfo &ci = *infoptr;
    // The configured size wins over the monitor's: nothing to save.
    EXPECT_EQ(ci.size_choice, 5);
    EXPECT_EQ(ci.edit.changed, 0);
    EXPECT_EQ(ci.edit.saved, 1);

    auto find_mode = [&](int w, int h, int d, const char *mon) {
        for (int i = 0; i < ci.mode_count; i++)
            if (modedata[i]->width == w && modedata[i]->height == h &&
                modedata[i]->fb_depth == d && !strcmp(modedata[i]->monitor, mon))
                return i;
        return -1;
    };
    const std::string cannot = "The monitor reports that it cannot show ";
    struct {
        int w, h, depth;
        const char *monitor;
        std::string warning;   // its first line
    } rows[] = {
        {1024, 768, 16, "MULTISYNC_70", cannot + "1024x768 at 70 Hz."},
        {1024, 768, 16, "MULTISYNC_60", ""},
        {800, 600, 16, "SVGA_56", cannot + "800x600 at 56 Hz."},
        {800, 600, 8, "SVGA_56", cannot + "800x600 at 56 Hz."},       // the name's rate
        {1280, 1024, 8, "MULTISYNC_74", cannot + "1280x1024 at 74 Hz."},
        {640, 480, 8, "STDVGA", ""},              // no rate: the size is listed
        {1024, 768, 8, "INTERLACED", ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.monitor);
        int i = find_mode(r.w, r.h, r.depth, r.monitor);
        ASSERT_GE(i, 0);
        std::string w = MonitorWarning(i);
        EXPECT_EQ(w.substr(0, w.find('\n')), r.warning);
    }
    {
        // A size the monitor lists at no rate at all.
        ModeEntry odd{};
        odd.width = 1152;
        odd.height = 870;
        odd.monitor = const_cast<char *>("MAC");
        ModeEntry *kept = modedata[0];
        modedata[0] = &odd;
        EXPECT_EQ(MonitorWarning(0),
                  cannot + "1152x870.\n\nIts EDID lists the modes it can show, and this is "
                  "not one of them.\nDuring the test the screen may stay dark or unreadable, "
                  "or the\nmonitor may show a message of its own, until the test ends.\n\n"
                  "Choose a mode the monitor lists, or click 'Continue' to test anyway.");
        modedata[0] = kept;
    }

    // A test shows up as this file.
    std::string marker = XHomeFile("tested");
    VendorEntry *v = vendordata[ci.vendor_index];
    free(v->test_cmd);
    v->test_cmd = strdup(("touch " + marker).c_str());
    auto tested = [&] {
        bool t = fs::exists(marker);
        fs::remove(marker);
        return t;
    };

    // The configured mode, 1024x768 at 70 Hz: Test, Continue, the warning.
    ASSERT_EQ(ci.mode_index, find_mode(1024, 768, 16, "MULTISYNC_70"));
    ::Test(ci.toplevel, nullptr, nullptr);
    XtCallCallbacks(XmMessageBoxGetChild(dialogs[DLG_TEST], XmDIALOG_OK_BUTTON),
                    XmNactivateCallback, nullptr);
    Widget dlg = dialogs[DLG_MONITOR];
    ASSERT_TRUE(Managed(dlg));
    EXPECT_FALSE(Managed(dialogs[DLG_CHIPSET]));
    EXPECT_FALSE(tested());
    EXPECT_EQ(MessageText(dlg), MonitorWarning(ci.mode_index));
    {
        char *title = nullptr;
        unsigned char type = 0, style = 0;
        XtVaGetValues(XtParent(dlg), XmNtitle, &title, nullptr);
        XtVaGetValues(dlg, XmNdialogType, &type, XmNdialogStyle, &style, nullptr);
        EXPECT_STREQ(title, "Screenwright: Test");
        EXPECT_EQ(type, XmDIALOG_MESSAGE);
        EXPECT_EQ(style, XmDIALOG_PRIMARY_APPLICATION_MODAL);
        struct { int child; const char *label; KeySym mne; } buttons[] = {
            {XmDIALOG_OK_BUTTON, "Continue", XK_o},
            {XmDIALOG_CANCEL_BUTTON, "Cancel", XK_C},
            {XmDIALOG_HELP_BUTTON, "Help", XK_H},
        };
        for (const auto &b : buttons) {
            Widget w = XmMessageBoxGetChild(dlg, b.child);
            KeySym m = 0;
            XtVaGetValues(w, XmNmnemonic, &m, nullptr);
            EXPECT_EQ(LabelText(w), b.label);
            EXPECT_EQ(m, b.mne) << b.label;
        }
        EXPECT_EQ(XtNameToWidget(dlg, "btn4"), nullptr);
    }
    Pump(200);
    testx::save_png(XtDisplay(dlg), XtWindow(XtParent(dlg)), "gui-dialog-monitor");
    // Cancel ends the chain: no test.
    XtCallCallbacks(XmMessageBoxGetChild(dlg, XmDIALOG_CANCEL_BUTTON), XmNactivateCallback,
                    nullptr);
    EXPECT_FALSE(Managed(dlg));
    EXPECT_FALSE(tested());
    // Continue tests anyway.
    ::Test(ci.toplevel, nullptr, nullptr);
    XtCallCallbacks(XmMessageBoxGetChild(dialogs[DLG_TEST], XmDIALOG_OK_BUTTON),
                    XmNactivateCallback, nullptr);
    ASSERT_TRUE(Managed(dlg));
    XtCallCallbacks(XmMessageBoxGetChild(dlg, XmDIALOG_OK_BUTTON), XmNactivateCallback, nullptr);
    EXPECT_FALSE(Managed(dlg));
    EXPECT_TRUE(tested());
    EXPECT_EQ(ci.edit.tested, 1);

    // A listed mode, 1024x768 at 60 Hz: no warning, the test at once.
    Pick(ci.mode_combo, find_mode(1024, 768, 16, "MULTISYNC_60"));
    EXPECT_EQ(ci.edit.tested, 0);
    ::Test(ci.toplevel, nullptr, nullptr);
    XtCallCallbacks(XmMessageBoxGetChild(dialogs[DLG_TEST], XmDIALOG_OK_BUTTON),
                    XmNactivateCallback, nullptr);
    EXPECT_FALSE(Managed(dlg));
    EXPECT_TRUE(tested());
    EXPECT_EQ(ci.edit.tested, 1);

    // After the chipset warning too, and for a save: the save question
    // follows the test.
    Pick(ci.mode_combo, find_mode(800, 600, 16, "SVGA_56"));
    char *detected = chipname;
    chipname = const_cast<char *>("Tseng ET4000");
    ci.pending_action = ACTION_SAVE;
    CheckChipset(ci.toplevel, nullptr, nullptr);
    ASSERT_TRUE(Managed(dialogs[DLG_CHIPSET]));
    EXPECT_FALSE(Managed(dlg));
    XtCallCallbacks(XmMessageBoxGetChild(dialogs[DLG_CHIPSET], XmDIALOG_OK_BUTTON),
                    XmNactivateCallback, nullptr);
    ASSERT_TRUE(Managed(dlg));
    EXPECT_EQ(MessageText(dlg).substr(0, MessageText(dlg).find('\n')),
              cannot + "800x600 at 56 Hz.");
    EXPECT_FALSE(tested());
    XtCallCallbacks(XmMessageBoxGetChild(dlg, XmDIALOG_OK_BUTTON), XmNactivateCallback, nullptr);
    EXPECT_TRUE(tested());
    EXPECT_TRUE(Managed(dialogs[DLG_SAVE]));
    chipname = detected;
    if (newfile) unlink(newfile);
}

TEST_F(WindowTest, MonitorTextsInGerman) {
    if (!dpytest::german_environment()) GTEST_SKIP() << "cannot make the locale de_DE.UTF-8";
    ASSERT_EQ(Start(StartOptions().Board("s3-vision864-monitor")), 1);
    auto lines = DetectedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].first, "Erkannter Monitor:");
    EXPECT_EQ(lines[2].second,
              "QEMU Monitor, 32 x 20 cm (15 Zoll), bevorzugter Modus 1280x800 bei 75 Hz");
    PostTestMonitorWarning(infoptr->toplevel);
    Widget dlg = dialogs[DLG_MONITOR];
    ASSERT_TRUE(Managed(dlg));
    EXPECT_EQ(MessageText(dlg).rfind("Der Monitor meldet, dass er 1024x768 bei 70 Hz nicht "
                                     "darstellen kann.\n\nSeine EDID nennt", 0), 0u)
        << MessageText(dlg);
    EXPECT_EQ(LabelText(XmMessageBoxGetChild(dlg, XmDIALOG_OK_BUTTON)), "Weiter");
    Pump(300);
    testx::save_png(XtDisplay(dlg), XtWindow(XtParent(dlg)), "gui-dialog-monitor-de");
}
