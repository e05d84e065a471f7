// The setup window in this process under Xvfb.  Start-up: the detected chip,
// the lists start-up shows, the generic board's name, the missing mode file;
// and the view-only rule.
#include "window_support.h"

#include "modeshow.h"

#include <cstring>

#include <Xm/MessageB.h>
#include <Xm/ToggleB.h>

#include "pci_ids.h"

using namespace guitest;

// ---- start-up ----

TEST_F(WindowTest, StartsOnDetectedChipAndSavedConfiguration) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    ASSERT_NE(chipname, nullptr);
    EXPECT_EQ(ci.view, VIEW_DETECTED);
    // The sample configuration names the Kestrel board, which suits the
    // detected Vision864: no proposal, and the memory matches the probe.
    EXPECT_EQ(ci.vendor_index, VendorIndexOf("Kestrel Imaging", "Vision864"));
    EXPECT_EQ(LabelText(Child(ci.vendor_combo, "Label")), Line(ci.vendor_index));
    EXPECT_EQ(ci.mem_choice, 2048);
    EXPECT_EQ(ci.edit.changed, 0);
    EXPECT_EQ(ci.edit.saved, 1);
    EXPECT_EQ(ci.edit.tested, 1);
    EXPECT_FALSE(XtIsSensitive(view_items[1]));
    EXPECT_TRUE(XtIsSensitive(view_items[0]));
    // Detected choices: the entries of the chip and every STDVGA entry.
    std::vector<std::string> items = ListItems(ci.vendor_combo);
    ASSERT_EQ((int)items.size(), ci.chipset_count);
    bool has_stdvga = false;
    for (int i = 0; i < ci.chipset_count; i++) {
        VendorEntry *e = vendordata[chipset_list[i].index];
        EXPECT_EQ(items[i], e->list_line);
        if (!strcmp(e->chipset, "STDVGA")) {
            has_stdvga = true;
        } else {
            EXPECT_STREQ(e->chipset, "Vision864");
        }
    }
    EXPECT_TRUE(has_stdvga);
    EXPECT_EQ(items[ci.chip_list_pos], Line(ci.vendor_index));
    std::string shot = testx::save_png(XtDisplay(ci.toplevel), XtWindow(ci.toplevel),
                                       "gui-main-window");
    EXPECT_FALSE(shot.empty());
    // The dropped-down list, for the eye.
    ShowFullList(ci.vendor_list, nullptr, nullptr);
    testx::click_widget(Child(ci.vendor_combo, "Arrow"));
    Pump(300);
    testx::save_root_png(XtDisplay(ci.toplevel), "gui-vendor-list-open");
}

TEST_F(WindowTest, DetectedViewProposesLastStdVgaWhenConfiguredEntryDoesNotFit) {
    // Configure a Tseng board while the probe finds the Vision864.
    ConfigureVendor("Marlowe Systems", "modes/marlowe4000.modes");
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    int last_stdvga = -1;
    for (int i = 0; i < ci.chipset_count; i++)
        if (!strcmp(vendordata[chipset_list[i].index]->chipset, "STDVGA")) last_stdvga = i;
    ASSERT_GE(last_stdvga, 0);
    EXPECT_EQ(ci.chip_list_pos, last_stdvga);
    EXPECT_EQ(ci.vendor_index, chipset_list[last_stdvga].index);
    EXPECT_EQ(ci.edit.changed, 1);
    EXPECT_EQ(ci.edit.saved, 0);
    EXPECT_EQ(LabelText(Child(ci.vendor_combo, "Label")), Line(ci.vendor_index));
    // Switching views later never changes the selection by itself.
    int chosen = ci.vendor_index;
    ShowFullList(ci.vendor_list, nullptr, nullptr);
    ShowChipsetList(ci.vendor_list, nullptr, nullptr);
    EXPECT_EQ(ci.vendor_index, chosen);
}

TEST_F(WindowTest, StartsWithoutDetectedChip) {
    ASSERT_EQ(Start(StartOptions().Board("")), 1);
    CurrInfo &ci = *infoptr;
    EXPECT_EQ(chipname, nullptr);
    EXPECT_EQ(memsize, -1);
    EXPECT_EQ(ci.view, VIEW_ALL);
    EXPECT_EQ((int)ListItems(ci.vendor_combo).size(), ci.vendor_count);
    // A failed probe proposes nothing: the configured memory, no change.
    EXPECT_EQ(ci.mem_choice, 2048);
    EXPECT_TRUE(XmToggleButtonGetState(mem_info[2].toggle));
    EXPECT_EQ(ci.edit.changed, 0);
    EXPECT_EQ(ci.edit.saved, 1);
    std::vector<std::string> texts = DetectedTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Cannot detect type of video card installed.");
    EXPECT_EQ(texts[1], "Unable to detect memory size");
    EXPECT_EQ(texts[2], "Unable to detect the monitor");
    // Without a monitor's EDID no mode is warned about.
    EXPECT_FALSE(MonitorDetected());
    for (int i = 0; i < ci.mode_count; i++) EXPECT_EQ(MonitorWarning(i), "") << i;
}

namespace {
// The chip line of a generic answer that no PCI device names.
void ExpectGenericLine() {
    EXPECT_STREQ(chipname, "");
    std::vector<std::string> texts = DetectedTexts();
    ASSERT_EQ(texts.size(), 3u);   // chip, memory, monitor
    EXPECT_EQ(texts[0], " chipset");
}
}  // namespace

// A generic VGA with one PCI display device: the chip line names it after
// the generic text; the chip name the lists and the warning use stays "".
// The English resources draw with Latin-1 fonts, which have no dash of
// their own: a hyphen stands in.
TEST_F(WindowTest, GenericBoardNamedByItsOnePciDisplayDevice) {
    ASSERT_EQ(Start(StartOptions().Board("generic-one-pci")), 1);
    ASSERT_NE(chipname, nullptr);
    EXPECT_STREQ(chipname, "");
    std::vector<std::string> texts = DetectedTexts();
    ASSERT_EQ(texts.size(), 3u);   // chip, memory, monitor
    EXPECT_EQ(texts[0], "Generic VGA - " + dpytest::pci_ids_name(0x1013, 0x00b8));
    // Detected Choices as for any generic VGA: the standard VGA entries only.
    ASSERT_GT(infoptr->chipset_count, 0);
    for (int i = 0; i < infoptr->chipset_count; i++)
        EXPECT_STREQ(vendordata[chipset_list[i].index]->chipset, "STDVGA");
    testx::save_png(XtDisplay(infoptr->toplevel), XtWindow(infoptr->toplevel),
                    "gui-generic-named");
}

// Under a UTF-8 locale whose resources give font sets (the German ones) the
// line has its dash.
TEST_F(WindowTest, GenericBoardNamedWithTheDashThroughFontSets) {
    if (!dpytest::german_environment()) GTEST_SKIP() << "cannot make the locale de_DE.UTF-8";
    ASSERT_EQ(Start(StartOptions().Board("generic-one-pci")), 1);
    std::vector<std::string> texts = DetectedTexts();
    ASSERT_EQ(texts.size(), 3u);   // chip, memory, monitor
    EXPECT_EQ(texts[0], "Generic VGA \u2014 " + dpytest::pci_ids_name(0x1013, 0x00b8));
    testx::save_png(XtDisplay(infoptr->toplevel), XtWindow(infoptr->toplevel),
                    "gui-generic-named-de");
}

// With two display devices the probe cannot say which one it saw.
TEST_F(WindowTest, GenericBoardWithTwoPciDisplayDevicesStaysGeneric) {
    ASSERT_EQ(Start(StartOptions().Board("generic-two-pci")), 1);
    ExpectGenericLine();
}

// An EGA is the probe's other generic answer, but no VGA for a PCI name.
TEST_F(WindowTest, EgaWithOnePciDisplayDeviceStaysGeneric) {
    ASSERT_EQ(Start(StartOptions().Board("ega-one-pci")), 1);
    ExpectGenericLine();
}

TEST_F(WindowTest, MissingModeFileShowsOnlyTheDialogAndOkEnds) {
    ConfigureVendor("Orrin Labs", "modes/orrin.modes");
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(infoptr->vendor_combo, nullptr);
    Widget dlg = dialogs[DLG_EXIT1];
    ASSERT_TRUE(Managed(dlg));
    EXPECT_EQ(MessageText(dlg),
              "You do not have the mode information file for the selected vendor.\n\n"
              "Please install the required files before running Video Screenwright program.");
    {
        char *title = nullptr;
        unsigned char type = 0;
        XtVaGetValues(XtParent(dlg), XmNtitle, &title, nullptr);
        XtVaGetValues(dlg, XmNdialogType, &type, nullptr);
        EXPECT_STREQ(title, "Screenwright: Cancel");
        EXPECT_EQ(type, XmDIALOG_WARNING);
        EXPECT_EQ(LabelText(XmMessageBoxGetChild(dlg, XmDIALOG_OK_BUTTON)), "OK");
    }
    Widget ok = XmMessageBoxGetChild(dlg, XmDIALOG_OK_BUTTON);
    EXPECT_EXIT(XtCallCallbacks(ok, XmNactivateCallback, nullptr),
                ::testing::ExitedWithCode(0), "");
    Widget cancel = XmMessageBoxGetChild(dlg, XmDIALOG_CANCEL_BUTTON);
    EXPECT_EXIT({
        XtCallCallbacks(cancel, XmNactivateCallback, nullptr);
        testx::pump(app_context, 5000);
    }, ::testing::ExitedWithCode(1), "");
}

// ---- the view-only rule ----

TEST_F(WindowTest, ViewOnlyDecisionEachConditionAlone) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    Widget test = Child(ci.toplevel, "*test"), save = Child(ci.toplevel, "*save");
    EXPECT_TRUE(XtIsSensitive(test));   // root and a local display
    struct { int priv, local; Boolean ignore, remote; bool view_only; } cases[] = {
        {1, 1, False, False, false}, {0, 1, False, False, true},
        {1, 0, False, False, true},  {0, 1, True, False, false},
        {1, 0, False, True, false},  {0, 0, True, False, true},
        {0, 0, False, True, true},   {0, 0, True, True, false}};
    for (auto &c : cases) {
        can_edit = 1;
        XtSetSensitive(test, True);
        XtSetSensitive(save, True);
        ci.edit.changed = 1; ci.edit.saved = 0; ci.edit.tested = 0; ci.exit_after_save = 1;
        rsc_table.ignorePrivChk = c.ignore;
        rsc_table.remoteEdit = c.remote;
        ApplyPrivilegeDecision(c.priv, c.local);
        SCOPED_TRACE(testing::Message() << c.priv << c.local << (int)c.ignore << (int)c.remote);
        EXPECT_EQ(can_edit == 0, c.view_only);
        EXPECT_EQ(!XtIsSensitive(test) && !XtIsSensitive(save), c.view_only);
        if (c.view_only) {
            EXPECT_TRUE(ci.edit.saved == 1 && ci.edit.changed == 0 && ci.edit.tested == 1 &&
                        ci.exit_after_save == 0);
        }
    }
}

TEST_F(WindowTest, RefusedPrivilegeMakesWindowViewOnly) {
    ASSERT_EQ(Start(StartOptions().Board("").Priv("exit 1")), 1);
    CurrInfo &ci = *infoptr;
    EXPECT_EQ(can_edit, 0);
    EXPECT_FALSE(XtIsSensitive(Child(ci.toplevel, "*test")));
    EXPECT_FALSE(XtIsSensitive(Child(ci.toplevel, "*save")));
    EXPECT_TRUE(XtIsSensitive(Child(ci.toplevel, "*reset")));
    // The failed probe would mark the window changed; view-only clears it,
    // and picks change nothing.
    EXPECT_EQ(ci.edit.changed, 0);
    Pick(ci.inch_size_combo, 0);
    EXPECT_EQ(ci.edit.changed, 0);
    EXPECT_EQ(ci.edit.saved, 1);
    // Cancel leaves at once, with status 0.
    EXPECT_EXIT(XtCallCallbacks(Child(ci.toplevel, "*cancel"), XmNactivateCallback, nullptr),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowTest, IgnorePrivChkResourceLiftsTheRefusal) {
    ASSERT_EQ(Start(StartOptions().Board("").Priv("exit 1").Resource(
                  "Dpytune.ignorePrivChk: True")), 1);
    EXPECT_EQ(can_edit, 1);
    EXPECT_TRUE(XtIsSensitive(Child(infoptr->toplevel, "*save")));
}

TEST_F(WindowTest, TestTimeLimitResourceReachesTheModeTest) {
    unsetenv("MODESHOW_TIME_LIMIT");
    ASSERT_EQ(Start(StartOptions().Resource("Dpytune.testTimeLimit: 7")), 1);
    EXPECT_EQ(rsc_table.testTimeLimit, 7);
    EXPECT_EQ(modeshow_time_limit(), 7);
}
