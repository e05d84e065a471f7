// The setup window in this process under Xvfb: start-up, the lists and
// controls, Reset and Standard VGA, the view-only rule and the dialogs.
#include "window_support.h"
#include "catalog_check.h"

#include "console/console.h"
#include "modeshow.h"
#include "util.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <X11/IntrinsicP.h>
#include <X11/extensions/XTest.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/MessageB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include "pci_ids.h"

using namespace guitest;
namespace fs = std::filesystem;

namespace {

int VendorIndexOf(const char *vendor, const char *chipset) {
    for (int i = 0; i < infoptr->vendor_count; i++)
        if (!strcmp(vendordata[i]->vendor, vendor) &&
            !strcmp(vendordata[i]->chipset, chipset))
            return i;
    return -1;
}

std::string Line(int vendor_index) { return vendordata[vendor_index]->list_line; }

bool Managed(Widget w) { return w && XtIsManaged(w); }

// Alt held, a short pause, the key, then Alt released: Motif needs the gap.
void AltKey(Display *dpy, KeySym key, XtAppContext app) {
    KeyCode alt = XKeysymToKeycode(dpy, XK_Alt_L);
    KeyCode k = XKeysymToKeycode(dpy, key);
    XTestFakeKeyEvent(dpy, alt, True, 0);
    XSync(dpy, False);
    testx::pump(app, 60);
    XTestFakeKeyEvent(dpy, k, True, 0);
    XTestFakeKeyEvent(dpy, k, False, 0);
    XTestFakeKeyEvent(dpy, alt, False, 0);
    XSync(dpy, False);
    testx::pump(app, 150);
}

void FocusWindow() {
    Display *dpy = XtDisplay(infoptr->toplevel);
    XSetInputFocus(dpy, XtWindow(infoptr->toplevel), RevertToParent, CurrentTime);
    XSync(dpy, False);
    testx::pump(app_context, 100);
}

// The configuration's monitor_size set to size.
void ConfigureMonitorSize(const std::string &path, const std::string &size) {
    std::string q = ReadFile(path);
    size_t at = q.find("monitor_size = ");
    ASSERT_NE(at, std::string::npos);
    at += strlen("monitor_size = ");
    q.replace(at, q.find_first_of(" \t\n", at) - at, size);
    WriteFile(path, q);
}

// The rows of the window (the children of rc1), top to bottom.
std::vector<Widget> Rows() {
    WidgetList kids;
    Cardinal n;
    XtVaGetValues(Child(infoptr->toplevel, "rc1"), XmNchildren, &kids, XmNnumChildren, &n,
                  nullptr);
    return std::vector<Widget>(kids, kids + n);
}

// Caption and text of each detected line, top to bottom.
std::vector<std::pair<std::string, std::string>> DetectedLines() {
    std::vector<std::pair<std::string, std::string>> lines;
    for (Widget row : Rows()) {
        Widget cap = XtNameToWidget(row, "cap"), msg = XtNameToWidget(row, "msg");
        if (cap && msg) lines.push_back({LabelText(cap), LabelText(msg)});
    }
    return lines;
}

// The texts of the detected lines (chip, memory, monitor), top to bottom.
std::vector<std::string> DetectedTexts() {
    std::vector<std::string> texts;
    for (const auto &line : DetectedLines()) texts.push_back(line.second);
    return texts;
}

std::string FieldText(Widget text) {
    char *s = XmTextFieldGetString(text);
    std::string v = s ? s : "";
    XtFree(s);
    return v;
}

XKeyEvent KeyEventFor(Widget w, KeySym sym) {
    XKeyEvent ev{};
    ev.type = KeyPress;
    ev.display = XtDisplay(w);
    ev.window = XtWindow(w);
    ev.keycode = XKeysymToKeycode(ev.display, sym);
    return ev;
}

}  // namespace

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
    EXPECT_EQ(ci.changed, 0);
    EXPECT_EQ(ci.saved, 1);
    EXPECT_EQ(ci.tested, 1);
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
    EXPECT_EQ(ci.changed, 1);
    EXPECT_EQ(ci.saved, 0);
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
    // No configured memory equals -1: the window opens with unsaved changes.
    EXPECT_EQ(ci.changed, 1);
    EXPECT_EQ(ci.saved, 0);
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

// ---- vendor list ----

TEST_F(WindowTest, VendorLinesAreSortedAndPaddedUnderTheHeader) {
    ASSERT_EQ(Start(StartOptions().Board("")), 1);
    CurrInfo &ci = *infoptr;
    int wv = 6, wc = 7;   // "Vendor", "Chipset"
    for (int i = 0; i < ci.vendor_count; i++) {
        wv = std::max<int>(wv, strlen(vendordata[i]->vendor));
        wc = std::max<int>(wc, strlen(vendordata[i]->chipset));
    }
    EXPECT_EQ(VEND_LEN[0], wv);
    EXPECT_EQ(VEND_LEN[1], wc);
    for (int i = 0; i < ci.vendor_count; i++) {
        const VendorEntry *e = vendordata[i];
        char expect[512];
        snprintf(expect, sizeof expect, "%-*s%-*s%s", wv + 2, e->vendor, wc + 2,
                 e->chipset, e->description);
        EXPECT_STREQ(e->list_line, expect);
    }
    char hdr[512];
    snprintf(hdr, sizeof hdr, " %-*s%-*s%s", wv + 2, "Vendor", wc + 2, "Chipset",
             "Description");
    EXPECT_EQ(LabelText(Child(ci.toplevel, "*Hdr1")), hdr);
    for (int i = 1; i < ci.vendor_count; i++)
        EXPECT_LT(strcmp(full_list[i - 1].line, full_list[i].line), 0);
    // "Vantor" sorts before a longer name beginning with it would; of two
    // Vantor boards, the chipset decides.
    int mach32 = FullListPosition(VendorIndexOf("Vantor", "Mach32"));
    int mach64 = FullListPosition(VendorIndexOf("Vantor", "MACH64"));
    EXPECT_LT(mach64, mach32);   // upper case before lower case
}

TEST(MakeString, PadsToWidthAndNeverCuts) {
    struct { const char *text; int width; const char *out; } cases[] = {
        {"abc", 6, "abc   "}, {"abcdef", 6, "abcdef"}, {"abcdefgh", 6, "abcdefgh"},
        {"", 2, "  "}};
    for (auto &c : cases) {
        char buf[32];
        MakeString(buf, c.text, c.width);
        EXPECT_STREQ(buf, c.out) << c.text;
    }
    VendorListItem a{const_cast<char *>("Acme  X"), 0}, b{const_cast<char *>("Acme GraphicsX"), 1};
    EXPECT_LT(CmpCdata(&a, &b), 0);
}

TEST_F(WindowTest, TypeAheadJumpsToNextEntryAndWrapsRound) {
    ASSERT_EQ(Start(StartOptions().Board("")), 1);
    CurrInfo &ci = *infoptr;
    // The positions whose lines start with V (Vantor twice), in list order.
    std::vector<int> vs;
    for (int i = 0; i < ci.vendor_count; i++)
        if (full_list[i].line[0] == 'V') vs.push_back(i);
    ASSERT_GE(vs.size(), 2u);
    XtVaSetValues(ci.vendor_combo, DtNselectedPosition, vs.back(), nullptr);
    XKeyEvent ev = KeyEventFor(ci.vendor_list, XK_v);
    Boolean cont = True;
    ListEH(ci.vendor_list, nullptr, (XEvent *)&ev, &cont);
    EXPECT_EQ(SelectedPosition(ci.vendor_combo), vs.front());   // wrapped
    ListEH(ci.vendor_list, nullptr, (XEvent *)&ev, &cont);
    EXPECT_EQ(SelectedPosition(ci.vendor_combo), vs[1]);
    XKeyEvent none = KeyEventFor(ci.vendor_list, XK_y);           // no line starts with Y
    ListEH(ci.vendor_list, nullptr, (XEvent *)&none, &cont);
    EXPECT_EQ(SelectedPosition(ci.vendor_combo), vs[1]);
    // Type-ahead only moves the highlight; the choice is still the old one.
    EXPECT_EQ(ci.changed, 1);   // from the undetected memory
    int chosen = ci.vendor_index;

    // The same from the keyboard, in the dropped-down list.
    FocusWindow();
    testx::click_widget(Child(ci.vendor_combo, "Arrow"));
    Pump(300);
    testx::key_tap(XtDisplay(ci.toplevel), XK_v);
    int want = vs[2 % vs.size()];
    EXPECT_TRUE(testx::pump_until(app_context, [&] {
        return SelectedPosition(ci.vendor_combo) == want;
    }));
    EXPECT_EQ(ci.vendor_index, chosen);
}

TEST_F(WindowTest, PickingVendorReloadsModesAndMarksChanged) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    ShowFullList(ci.vendor_list, nullptr, nullptr);
    int before = ci.full_list_pos;
    Pick(ci.vendor_combo, before);   // the same item: nothing
    EXPECT_EQ(ci.changed, 0);
    int target = FullListPosition(VendorIndexOf("Standard VGA", "STDVGA"));
    Pick(ci.vendor_combo, target);
    EXPECT_EQ(ci.vendor_index, VendorIndexOf("Standard VGA", "STDVGA"));
    EXPECT_EQ(ci.full_list_pos, target);
    EXPECT_EQ(ci.changed, 1);
    EXPECT_EQ(ci.tested, 0);
    EXPECT_EQ(ci.saved, 0);
    EXPECT_EQ(LabelText(Child(ci.vendor_combo, "Label")), Line(ci.vendor_index));
    std::vector<std::string> modes = ListItems(ci.mode_combo);
    ASSERT_EQ((int)modes.size(), ci.mode_count);
    EXPECT_EQ(modes[0].rfind(modedata[0]->model, 0), 0u);
}

// ---- mode list and memory ----

TEST_F(WindowTest, ModeLinesShowRefreshAndColours) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    std::vector<std::string> lines = ListItems(ci.mode_combo);
    ASSERT_EQ((int)lines.size(), ci.mode_count);
    bool saw_rate = false, saw_plain = false;
    for (int i = 0; i < ci.mode_count; i++) {
        const ModeEntry *m = modedata[i];
        char res[32], mon[128], expect[512];
        snprintf(res, sizeof res, "%dx%d", m->width, m->height);
        if (m->refresh_rate) {
            snprintf(mon, sizeof mon, "%s, %sHz", m->monitor, m->refresh_rate);
            saw_rate = true;
        } else {
            snprintf(mon, sizeof mon, "%s", m->monitor);
            saw_plain = true;
        }
        snprintf(expect, sizeof expect, "%-*s%-*s%-*s%d", RESO_LEN[0] + 2, m->model,
                 RESO_LEN[1] + 2, res, RESO_LEN[2] + 2, mon, ColorCount(m->fb_depth));
        EXPECT_EQ(lines[i], expect);
    }
    EXPECT_TRUE(saw_rate && saw_plain);
    // The configured mode is selected: 1024x768, 16 bits, MULTISYNC_70 at 70.
    const ModeEntry *sel = modedata[ci.mode_index];
    EXPECT_EQ(sel->width, 1024);
    EXPECT_EQ(sel->fb_depth, 16);
    EXPECT_STREQ(sel->monitor, "MULTISYNC_70");
    EXPECT_EQ(SelectedPosition(ci.mode_combo), ci.mode_index);

    char hdr[256];
    snprintf(hdr, sizeof hdr, " %-*s%-*s%-*s%s", RESO_LEN[0] + 2, "Model",
             RESO_LEN[1] + 2, "Resolution", RESO_LEN[2] + 2, "Monitor", "Colors");
    EXPECT_EQ(LabelText(hdr2), hdr);

    pre_install_has_been_run = 1;
    UpdateModeResolutionList(modedata, 0);   // an empty table: the placeholder
    EXPECT_EQ(pre_install_has_been_run, 0);
    char ph[256];
    snprintf(ph, sizeof ph, "%-*s%-*s%-*s---", RESO_LEN[0] + 2, "---",
             RESO_LEN[1] + 2, "---", RESO_LEN[2] + 2, "---");
    EXPECT_EQ(LabelText(Child(ci.mode_combo, "Label")), ph);
    EXPECT_EQ(ListItems(ci.mode_combo).size(), 0u);
}

TEST(ColorCount, Depths) {
    EXPECT_EQ(ColorCount(4), 16);
    EXPECT_EQ(ColorCount(8), 256);
    EXPECT_EQ(ColorCount(16), 65536);
    EXPECT_EQ(ColorCount(24), 16777216);
    EXPECT_EQ(ColorCount(32), 16777216);
}

TEST_F(WindowTest, MemoryTestAndBothWarnings) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    auto find_mode = [&](int w, int h, int d) {
        for (int i = 0; i < ci.mode_count; i++)
            if (modedata[i]->width == w && modedata[i]->height == h &&
                modedata[i]->fb_depth == d)
                return i;
        return -1;
    };
    int m640 = find_mode(640, 480, 8), m1024 = find_mode(1024, 768, 8);
    ASSERT_GE(m640, 0);
    ASSERT_GE(m1024, 0);
    ci.mem_choice = 512;
    EXPECT_EQ(CheckMemsizeNeeded(m640, 1), 0);
    EXPECT_EQ(CheckMemsizeNeeded(m1024, 1), 1);
    EXPECT_EQ(ci.mem_needed, 786432);

    // The user states 1/2 MB with the toggle, then picks the 1024x768 mode.
    XmToggleButtonSetState(mem_info[0].toggle, True, True);
    EXPECT_EQ(ci.mem_choice, 512);
    Pick(ci.mode_combo, m1024);
    Widget dlg = dialogs[DLG_MEMORY];
    ASSERT_TRUE(Managed(dlg));
    EXPECT_EQ(MessageText(dlg),
              "Displaying 256 colors at the resolution you selected requires\n"
              "0.75 megabytes of video memory. This is more memory than you\n"
              "have indicated is available.\n\n"
              "Select an entry with a lower resoultion or few colors.");
    EXPECT_FALSE(Managed(XmMessageBoxGetChild(dlg, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_EQ(LabelText(XmMessageBoxGetChild(dlg, XmDIALOG_OK_BUTTON)), "OK");
    {
        char *title = nullptr;
        unsigned char type = 0;
        KeySym m = 0;
        XtVaGetValues(XtParent(dlg), XmNtitle, &title, nullptr);
        XtVaGetValues(dlg, XmNdialogType, &type, nullptr);
        XtVaGetValues(XmMessageBoxGetChild(dlg, XmDIALOG_OK_BUTTON), XmNmnemonic, &m, nullptr);
        EXPECT_STREQ(title, "Screenwright");
        EXPECT_EQ(type, XmDIALOG_WARNING);
        EXPECT_EQ(m, (KeySym)XK_O);
    }
    Pump(300);
    testx::save_png(XtDisplay(dlg), XtWindow(XtParent(dlg)), "gui-memory-warning");
    XtCallCallbacks(XmMessageBoxGetChild(dlg, XmDIALOG_OK_BUTTON), XmNactivateCallback, nullptr);
    EXPECT_FALSE(Managed(dlg));

    // No memory stated (as after Reset to an unlisted size): text 85 with
    // Cancel shown, the same dialog reused.
    XmToggleButtonSetState(mem_info[0].toggle, False, False);
    ci.mem_choice = 0;
    Pick(ci.mode_combo, m640);
    EXPECT_EQ(dialogs[DLG_MEMORY], dlg);
    EXPECT_TRUE(Managed(XmMessageBoxGetChild(dlg, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_NE(MessageText(dlg).find("requires\n0.29 megabytes of video memory. Please verify"),
              std::string::npos);
    // Picking the same mode again repeats the test but changes no flag.
    ci.changed = 0; ci.saved = 1; ci.tested = 1;
    XtUnmanageChild(dlg);
    Pick(ci.mode_combo, m640);
    EXPECT_TRUE(Managed(dlg));
    EXPECT_EQ(ci.changed, 0);
    EXPECT_EQ(ci.tested, 1);

    // Wider than 1280: never reported.
    int wide = -1;
    for (int i = 0; i < ci.mode_count; i++)
        if (modedata[i]->width > 1280) wide = i;
    if (wide >= 0) {
        EXPECT_EQ(CheckMemsizeNeeded(wide, 1), 4);
    }
}

TEST_F(WindowTest, MemoryRadioMnemonicFocusesChosenToggle) {
    ASSERT_EQ(Start(), 1);
    FocusWindow();
    AltKey(XtDisplay(infoptr->toplevel), XK_d, app_context);
    // 2048 KB configured
    EXPECT_TRUE(testx::pump_until(app_context, [] {
        return XmGetFocusWidget(infoptr->toplevel) == mem_info[2].toggle;
    }));
}

// The window is as wide in either view: the board list is sized for the
// widest line of all from the start.
TEST_F(WindowTest, ChangingTheViewKeepsTheWindowsWidth) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    ASSERT_EQ(ci.view, VIEW_DETECTED);
    Pump(200);
    Dimension detected = 0, all = 0;
    XtVaGetValues(ci.toplevel, XmNwidth, &detected, nullptr);
    ShowFullList(ci.vendor_list, nullptr, nullptr);
    Pump(200);
    XtVaGetValues(ci.toplevel, XmNwidth, &all, nullptr);
    EXPECT_EQ(all, detected);
}

// ---- monitor size ----

// The last row of a label's window that holds a text pixel: the baseline,
// for texts without descenders.
int TextBaseline(Widget label) {
    Pixel fg = 0;
    Dimension w = 0, h = 0;
    XtVaGetValues(label, XmNforeground, &fg, XmNwidth, &w, XmNheight, &h, nullptr);
    XImage *img = XGetImage(XtDisplay(label), XtWindow(label), 0, 0, w, h, AllPlanes, ZPixmap);
    int bottom = -1;
    for (int y = img ? img->height - 1 : -1; y >= 0 && bottom < 0; y--)
        for (int x = 0; x < img->width; x++)
            if (XGetPixel(img, x, y) == fg) {
                bottom = y;
                break;
            }
    if (img) XDestroyImage(img);
    return bottom;
}

// A picked size is shown on the line of the first one and of its caption
// (it once rode a few pixels up).
TEST_F(WindowTest, PickedSizeStaysOnTheCaptionsLine) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    Widget label = Child(ci.inch_size_combo, "Label");
    Pump(200);
    int before = TextBaseline(label);
    ASSERT_GE(before, 0);
    Pick(ci.inch_size_combo, 6);   // 19 inches
    Pump(200);
    EXPECT_EQ(TextBaseline(label), before);
}

TEST_F(WindowTest, SizeListsInBothUnitsAndOther) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    // The sample configuration says 13x10 inches: position 5 ("17").
    EXPECT_EQ(ci.size_choice, 5);
    EXPECT_EQ(SelectedPosition(ci.inch_size_combo), 5);
    EXPECT_EQ(ListItems(ci.inch_size_combo),
              (std::vector<std::string>{"12", "13", "14", "15", "16", "17", "19", "20", "21", "Other"}));
    EXPECT_EQ(ListItems(ci.cm_size_combo),
              (std::vector<std::string>{"30", "33", "36", "38", "41", "43", "46", "50", "53", "Other"}));
    Pick(ci.inch_size_combo, 2);   // 14 inches
    EXPECT_EQ(ci.mon_width, 11);
    EXPECT_EQ(ci.mon_height, 8);
    EXPECT_EQ(ci.changed, 1);
    EXPECT_EQ(ci.saved, 0);
    EXPECT_FALSE(Managed(ci.width_spin));

    Pick(ci.inch_size_combo, SIZE_OTHER);
    EXPECT_TRUE(Managed(ci.width_spin) && Managed(ci.height_spin) &&
                Managed(ci.width_label) && Managed(ci.height_label));
    char *w = XmTextFieldGetString(ci.width_text);
    EXPECT_STREQ(w, "11");
    XtFree(w);
    EXPECT_EQ(this_focus_widget, ci.width_spin);
    Pump(200);
    testx::save_png(XtDisplay(ci.toplevel), XtWindow(ci.toplevel), "gui-main-window-other");

    // The fields take three characters; the spin box follows what is shown.
    short columns = 0;
    int max_length = 0, position = 0;
    XtVaGetValues(ci.width_text, XmNcolumns, &columns, XmNmaxLength, &max_length, nullptr);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(max_length, 3);
    XtVaGetValues(ci.width_spin, DtNposition, &position, nullptr);
    EXPECT_EQ(position, 11);

    // Typed values are limited: inches 4..118.
    struct { const char *typed; int stored; } inch_cases[] = {{"200", 118}, {"2", 4}, {"12", 12}};
    for (auto &c : inch_cases) {
        XmTextFieldSetString(ci.width_text, const_cast<char *>(c.typed));
        XtCallCallbacks(ci.width_spin, DtNactivateCallback, nullptr);
        EXPECT_EQ(ci.mon_width, c.stored) << c.typed;
        char *t = XmTextFieldGetString(ci.width_text);
        EXPECT_EQ(atoi(t), c.stored);
        XtFree(t);
    }
    XmTextFieldSetString(ci.width_text, const_cast<char *>(""));
    XtCallCallbacks(ci.width_spin, DtNactivateCallback, nullptr);
    EXPECT_EQ(ci.mon_width, 12);   // empty: nothing changes

    // 11 inches typed, switched to cm: 28; and back: 11.
    XmTextFieldSetString(ci.width_text, const_cast<char *>("11"));
    XtCallCallbacks(ci.width_spin, DtNactivateCallback, nullptr);
    XmToggleButtonSetState(ci.cm_toggle, True, True);
    EXPECT_EQ(ci.size_unit, UNIT_CM);
    EXPECT_EQ(ci.mon_width, 28);
    EXPECT_FALSE(XmToggleButtonGetState(ci.inch_toggle));
    EXPECT_TRUE(Managed(ci.cm_size_combo));
    EXPECT_FALSE(Managed(ci.inch_size_combo));
    EXPECT_EQ(SelectedPosition(ci.cm_size_combo), SIZE_OTHER);
    // Centimetres: 10..300.
    struct { const char *typed; int stored; } cm_cases[] = {{"400", 300}, {"5", 10}};
    for (auto &c : cm_cases) {
        XmTextFieldSetString(ci.height_text, const_cast<char *>(c.typed));
        XtCallCallbacks(ci.height_text, XmNlosingFocusCallback, nullptr);
        EXPECT_EQ(ci.mon_height, c.stored) << c.typed;
    }
    XmTextFieldSetString(ci.width_text, const_cast<char *>("28"));
    XmToggleButtonSetState(ci.inch_toggle, True, True);
    EXPECT_EQ(ci.mon_width, 11);

    // Clicking the active toggle (which clears it) leaves it set.
    XmToggleButtonSetState(ci.inch_toggle, False, True);
    EXPECT_TRUE(XmToggleButtonGetState(ci.inch_toggle));
    EXPECT_EQ(ci.size_unit, UNIT_INCH);

    // A listed size in centimetres: 14 inches gives 28 by 20.
    XmToggleButtonSetState(ci.cm_toggle, True, True);
    Pick(ci.cm_size_combo, 2);
    EXPECT_EQ(ci.mon_width, 28);
    EXPECT_EQ(ci.mon_height, 20);
    EXPECT_FALSE(Managed(ci.width_spin));
    // The same position again does nothing.
    ci.changed = 0;
    Pick(ci.cm_size_combo, 2);
    EXPECT_EQ(ci.changed, 0);
}

// ---- Reset and Standard VGA ----

TEST_F(WindowTest, ResetAndStandardVgaOnTheSampleXHome) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    std::string saved_file = ReadFile(XHomeFile("defaults/Quorconfig"));
    int configured = ci.vendor_index;
    Widget option_menu = Child(ci.toplevel, "*option_menu");
    Widget reset = Child(ci.toplevel, "*reset");
    Widget restore = Child(ci.toplevel, "*restore");

    // Change everything, then Reset.
    ShowFullList(ci.vendor_list, nullptr, nullptr);
    Pick(ci.vendor_combo, FullListPosition(VendorIndexOf("Standard VGA", "STDVGA")));
    XmToggleButtonSetState(mem_info[4].toggle, True, True);
    Pick(ci.inch_size_combo, 0);
    XtCallCallbacks(reset, XmNactivateCallback, nullptr);
    EXPECT_EQ(ci.vendor_index, configured);
    EXPECT_EQ(LabelText(Child(ci.vendor_combo, "Label")), Line(configured));
    EXPECT_EQ(ci.mem_choice, 2048);
    EXPECT_TRUE(XmToggleButtonGetState(mem_info[2].toggle));
    EXPECT_FALSE(XmToggleButtonGetState(mem_info[4].toggle));
    EXPECT_EQ(ci.size_choice, 5);
    EXPECT_EQ(ci.mon_width, 13);
    EXPECT_EQ(ci.mon_height, 10);
    EXPECT_EQ(ci.changed, 1);   // Reset does not undo "changed"
    EXPECT_EQ(ci.tested, 0);

    // Standard VGA: the window shows Quorconfig.ini, the file stays as it was.
    XtCallCallbacks(restore, XmNactivateCallback, nullptr);
    EXPECT_STREQ(vendordata[ci.vendor_index]->chipset, "STDVGA");
    EXPECT_EQ(ci.mem_choice, 0);          // 256 KB is not among the sizes
    for (const MemOption &m : mem_info) EXPECT_FALSE(XmToggleButtonGetState(m.toggle));
    EXPECT_EQ(ci.size_choice, 2);         // 11x8
    EXPECT_EQ(ci.tested, 1);
    EXPECT_EQ(modedata[ci.mode_index]->width, 640);
    EXPECT_EQ(ReadFile(XHomeFile("defaults/Quorconfig")), saved_file);
    for (auto &e : fs::directory_iterator(XHomeFile("defaults")))
        EXPECT_TRUE(e.path().filename() == "Quorconfig" ||
                    e.path().filename() == "Quorconfig.ini")
            << e.path();
    (void)option_menu;

    // A missing Quorconfig.ini: the message, status 255, the saved file untouched.
    fs::remove(XHomeFile("defaults/Quorconfig.ini"));
    EXPECT_EXIT(XtCallCallbacks(restore, XmNactivateCallback, nullptr),
                ::testing::ExitedWithCode(255), "");
    EXPECT_EQ(ReadFile(XHomeFile("defaults/Quorconfig")), saved_file);
}

TEST_F(WindowTest, ResetFromDetectedViewFallsBackToAllChoices) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    ASSERT_EQ(ci.view, VIEW_DETECTED);
    ConfigureVendor("Marlowe Systems", "modes/marlowe4000.modes");
    XtCallCallbacks(Child(ci.toplevel, "*reset"), XmNactivateCallback, nullptr);
    EXPECT_EQ(ci.view, VIEW_ALL);
    EXPECT_EQ(ci.vendor_index, VendorIndexOf("Marlowe Systems", "ET4000"));
    EXPECT_EQ(SelectedPosition(ci.vendor_combo), ci.full_list_pos);
    EXPECT_EQ(ListItems(ci.vendor_combo).size(), (size_t)ci.vendor_count);
    Widget history = nullptr;
    XtVaGetValues(Child(ci.toplevel, "*option_menu"), XmNmenuHistory, &history, nullptr);
    EXPECT_EQ(history, view_items[0]);
    EXPECT_FALSE(XtIsSensitive(view_items[0]));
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
        ci.changed = 1; ci.saved = 0; ci.tested = 0; ci.exit_after_save = 1;
        rsc_table.ignorePrivChk = c.ignore;
        rsc_table.remoteEdit = c.remote;
        ApplyPrivilegeDecision(c.priv, c.local);
        SCOPED_TRACE(testing::Message() << c.priv << c.local << (int)c.ignore << (int)c.remote);
        EXPECT_EQ(can_edit == 0, c.view_only);
        EXPECT_EQ(!XtIsSensitive(test) && !XtIsSensitive(save), c.view_only);
        if (c.view_only) {
            EXPECT_TRUE(ci.saved == 1 && ci.changed == 0 && ci.tested == 1 &&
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
    EXPECT_EQ(ci.changed, 0);
    Pick(ci.inch_size_combo, 0);
    EXPECT_EQ(ci.changed, 0);
    EXPECT_EQ(ci.saved, 1);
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

// ---- mnemonics ----

TEST_F(WindowTest, MnemonicsActInWindowAndDialog) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    KeySym m = NoSymbol;
    XtVaGetValues(Child(ci.toplevel, "*test"), XmNmnemonic, &m, nullptr);
    EXPECT_EQ(m, XK_T);
    FocusWindow();
    Display *dpy = XtDisplay(ci.toplevel);
    AltKey(dpy, XK_t, app_context);   // Test: the test dialog
    ASSERT_TRUE(testx::pump_until(app_context, [] { return Managed(dialogs[DLG_TEST]); }));
    AltKey(dpy, XK_c, app_context);   // the dialog's Cancel
    EXPECT_TRUE(testx::pump_until(app_context, [] { return !Managed(dialogs[DLG_TEST]); }));
    // a bar button's key also gives it the focus, as in a dialog
    AltKey(dpy, XK_r, app_context);   // Reset
    EXPECT_TRUE(testx::pump_until(app_context, [&] {
        return XmGetFocusWidget(ci.toplevel) == Child(ci.toplevel, "*reset");
    }));
    AltKey(dpy, XK_z, app_context);   // the size list takes the focus
    EXPECT_TRUE(testx::pump_until(app_context, [&] {
        bool in_size = false;
        for (Widget w = XmGetFocusWidget(ci.toplevel); w; w = XtParent(w))
            in_size |= (w == ci.inch_size_combo);
        return in_size;
    }));
}

TEST_F(WindowTest, ShowMnemonicFalse) {
    ASSERT_EQ(Start(StartOptions().Resource("Dpytune.showMnemonic: False")), 1);
    CurrInfo &ci = *infoptr;
    for (const char *name : {"*test", "*save", "*restore", "*reset", "*cancel", "*help",
                             "*cap1", "*Hdr1", "*Hdr2", "*width", "*inch", "*cm"}) {
        KeySym m = 1;
        XtVaGetValues(Child(ci.toplevel, name), XmNmnemonic, &m, nullptr);
        EXPECT_TRUE(m == NoSymbol || m == XK_VoidSymbol) << name;
    }
    FocusWindow();
    AltKey(XtDisplay(ci.toplevel), XK_t, app_context);
    EXPECT_EQ(dialogs[DLG_TEST], nullptr);
    PostExitDialog(ci.toplevel);
    KeySym m = 1;
    XtVaGetValues(XmMessageBoxGetChild(dialogs[DLG_EXIT], XmDIALOG_OK_BUTTON), XmNmnemonic,
                  &m, nullptr);
    EXPECT_TRUE(m == NoSymbol || m == XK_VoidSymbol);
}

// ---- dialogs ----

TEST_F(WindowTest, EveryDialogHasItsTextsButtonsAndMnemonics) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    struct Case {
        void (*post)(Widget);
        int slot;
        const char *title, *ok, *btn4;
        KeySym ok_mne, btn4_mne;
        bool cancel;
        int type;
        const char *message_start;
        const char *shot;
    } cases[] = {
        {PostTestNotDoneDialog, DLG_TEST_NOT_DONE, "Screenwright: Save", "Save", "Test",
         XK_S, XK_T, true, XmDIALOG_QUESTION, "It is recommended that you test your settings\nbefore",
         "gui-dialog-test-not-done"},
        {PostTestDialog, DLG_TEST, "Screenwright: Test", "Continue", nullptr, XK_o, 0, true,
         XmDIALOG_MESSAGE, "When you click 'Continue' below, the test switches to a free virtual\n",
         "gui-dialog-test"},
        {PostSaveDialog, DLG_SAVE, "Screenwright: Save", "Save", nullptr, XK_S, 0, true,
         XmDIALOG_QUESTION, "If the test pattern just displayed appeared normal then\nyou may",
         "gui-dialog-save"},
        {PostExitDialog, DLG_EXIT, "Screenwright: Cancel", "Yes", "No", XK_Y, XK_N, true,
         XmDIALOG_WARNING, "You have not saved the changes to your Video Screenwright.\n\nDo you",
         "gui-dialog-exit"},
        {PostLogoutMsgDialog, DLG_LOGOUT, "Screenwright: Save", "OK", nullptr, XK_O, 0, false,
         XmDIALOG_QUESTION, "Your changes will not take effect until you logout.",
         "gui-dialog-logout"},
        {PostTestChipSetWarning, DLG_CHIPSET, "Screenwright: Test", "Continue", nullptr, XK_o,
         0, true, XmDIALOG_MESSAGE, "You selected the Vision864 chipset but auto-detection\nindicates you have a ",
         "gui-dialog-chipset"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shot);
        c.post(ci.toplevel);
        Widget dlg = dialogs[c.slot];
        ASSERT_TRUE(Managed(dlg));
        c.post(ci.toplevel);   // posting twice shows one dialog
        EXPECT_EQ(dialogs[c.slot], dlg);
        Pump(150);
        char *title = nullptr;
        XtVaGetValues(XtParent(dlg), XmNtitle, &title, nullptr);
        EXPECT_STREQ(title, c.title);
        unsigned char type = 0, style = 0;
        XtVaGetValues(dlg, XmNdialogType, &type, XmNdialogStyle, &style, nullptr);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(style, XmDIALOG_PRIMARY_APPLICATION_MODAL);
        EXPECT_EQ(MessageText(dlg).rfind(c.message_start, 0), 0u) << MessageText(dlg);
        Widget ok = XmMessageBoxGetChild(dlg, XmDIALOG_OK_BUTTON);
        Widget cancel = XmMessageBoxGetChild(dlg, XmDIALOG_CANCEL_BUTTON);
        Widget help = XmMessageBoxGetChild(dlg, XmDIALOG_HELP_BUTTON);
        EXPECT_EQ(LabelText(ok), c.ok);
        EXPECT_EQ(LabelText(cancel), "Cancel");
        EXPECT_EQ(LabelText(help), "Help");
        EXPECT_EQ(Managed(cancel), c.cancel);
        Widget dflt = nullptr;
        XtVaGetValues(dlg, XmNdefaultButton, &dflt, nullptr);
        EXPECT_EQ(dflt, ok) << "OK is the default button";
        KeySym m = 0;
        XtVaGetValues(ok, XmNmnemonic, &m, nullptr);
        EXPECT_EQ(m, c.ok_mne);
        XtVaGetValues(cancel, XmNmnemonic, &m, nullptr);
        EXPECT_EQ(m, (KeySym)XK_C);
        XtVaGetValues(help, XmNmnemonic, &m, nullptr);
        EXPECT_EQ(m, (KeySym)XK_H);
        Widget b4 = XtNameToWidget(dlg, "btn4");
        if (c.btn4) {
            ASSERT_NE(b4, nullptr);
            EXPECT_EQ(LabelText(b4), c.btn4);
            XtVaGetValues(b4, XmNmnemonic, &m, nullptr);
            EXPECT_EQ(m, c.btn4_mne);
        } else {
            EXPECT_EQ(b4, nullptr);
        }
        testx::save_png(XtDisplay(dlg), XtWindow(XtParent(dlg)), c.shot);
        // Help leaves the dialog up; Cancel closes it.
        XtCallCallbacks(help, XmNactivateCallback, nullptr);
        Pump(100);
        EXPECT_TRUE(Managed(dlg));
        if (c.cancel) {
            XtCallCallbacks(cancel, XmNactivateCallback, nullptr);
            EXPECT_FALSE(Managed(dlg));
        } else {
            XtUnmanageChild(dlg);
        }
        Pump(50);
    }
}

TEST_F(WindowTest, FourthButtonLeavesItsDialogUp) {
    ASSERT_EQ(Start(), 1);
    PostTestNotDoneDialog(infoptr->toplevel);
    Widget dlg = dialogs[DLG_TEST_NOT_DONE];
    XtCallCallbacks(XtNameToWidget(dlg, "btn4"), XmNactivateCallback, nullptr);
    Pump(100);
    EXPECT_TRUE(Managed(dlg));
    EXPECT_TRUE(Managed(dialogs[DLG_TEST]));   // Test posted the test dialog
}

TEST_F(WindowTest, ChipsetWarningTextFollowsTheDetectedChip) {
    ASSERT_EQ(Start(), 1);
    std::string chip = chipname;
    infoptr->chip_warned = 1;
    PostTestChipSetWarning(infoptr->toplevel);
    Widget dlg = dialogs[DLG_CHIPSET];
    EXPECT_EQ(infoptr->chip_warned, 0);
    EXPECT_NE(MessageText(dlg).find("indicates you have a " + chip + " chipset."),
              std::string::npos);
    XtUnmanageChild(dlg);
    chipname = nullptr;
    PostTestChipSetWarning(infoptr->toplevel);
    EXPECT_EQ(MessageText(dlg).rfind("You selected the Vision864 chipset but auto-detection\n"
                                     "wasn't able to detect the chipset.\n", 0), 0u);
}

TEST_F(WindowTest, ExitDialogNoAndTheWaysOfEnding) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    Widget cancel = Child(ci.toplevel, "*cancel");
    // Nothing unsaved: Cancel ends at once and removes the generated file.
    char path[] = "/tmp/dpytune-newfile-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    newfile = path;
    EXPECT_EXIT(XtCallCallbacks(cancel, XmNactivateCallback, nullptr),
                ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fs::exists(path));
    newfile = nullptr;

    // Unsaved changes: the exit dialog; No ends with status 0.
    ci.saved = 0;
    ci.changed = 1;
    XtCallCallbacks(cancel, XmNactivateCallback, nullptr);
    Widget dlg = dialogs[DLG_EXIT];
    ASSERT_TRUE(Managed(dlg));
    Widget no = XtNameToWidget(dlg, "btn4");
    EXPECT_EXIT(XtCallCallbacks(no, XmNactivateCallback, nullptr),
                ::testing::ExitedWithCode(0), "");
    // No after a save: the logout notice, the dialog stays up.
    ci.saved = 1;
    XtCallCallbacks(no, XmNactivateCallback, nullptr);
    EXPECT_TRUE(Managed(dialogs[DLG_LOGOUT]));
    EXPECT_TRUE(Managed(dlg));
}

TEST_F(WindowTest, ButtonBarIsCentredAndCaptionsAligned) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    Pump(200);
    EXPECT_EQ(bar_form_conf_data.first_button, Child(ci.toplevel, "*test"));
    Dimension w_top = 0, total = 0;
    XtVaGetValues(ci.toplevel, XmNwidth, &w_top, nullptr);
    total = 5 * rsc_table.barHorizSp;
    for (const char *n : {"*test", "*save", "*restore", "*reset", "*cancel", "*help"}) {
        Dimension w;
        XtVaGetValues(Child(ci.toplevel, n), XmNwidth, &w, nullptr);
        total += w;
    }
    EXPECT_EQ(bar_form_conf_data.width, total);
    int offset = 0;
    XtVaGetValues(Child(ci.toplevel, "*test"), XmNleftOffset, &offset, nullptr);
    EXPECT_EQ(offset, ((int)w_top - (int)total) / 2);
    // The four captions share one width.
    std::vector<Dimension> widths;
    for (Widget row : Rows())
        if (Widget cap = XtNameToWidget(row, "cap")) {
            Dimension w;
            XtVaGetValues(cap, XmNwidth, &w, nullptr);
            widths.push_back(w);
        }
    ASSERT_EQ(widths.size(), 4u);
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_EQ(widths[1], widths[2]);
    EXPECT_EQ(widths[2], widths[3]);
    // Each caption as high as its row, so that the texts share a line.
    auto height = [](Widget w) {
        Dimension h = 0;
        XtVaGetValues(w, XmNheight, &h, nullptr);
        return h;
    };
    Widget radio = Child(ci.toplevel, "*radio");
    Widget mem_cap = XtNameToWidget(XtParent(radio), "cap");
    EXPECT_EQ(height(mem_cap), height(radio));
    EXPECT_GE(height(radio), height(mem_info[0].toggle));
    EXPECT_EQ(height(Child(ci.toplevel, "*cap1")), height(Child(ci.toplevel, "*rc2")));
}

TEST_F(WindowTest, BarResourcesTakeEffect) {
    // A window that cannot leave extraSpace on the screen: the first button
    // sits at fbLeftOffset.
    ASSERT_EQ(Start(StartOptions()
                        .Resource("Dpytune.barHorizSp: 31")
                        .Resource("Dpytune.extraSpace: 5000")
                        .Resource("Dpytune.fbLeftOffset: 7")), 1);
    Dimension spacing = 0;
    XtVaGetValues(Child(infoptr->toplevel, "*bar_form"), XmNhorizontalSpacing, &spacing, nullptr);
    EXPECT_EQ(spacing, 31);
    Pump(200);
    int offset = -1;
    XtVaGetValues(Child(infoptr->toplevel, "*test"), XmNleftOffset, &offset, nullptr);
    EXPECT_EQ(offset, 7);
}

TEST_F(WindowTest, TraceLinesWithSvDebug) {
    ASSERT_EQ(Start(StartOptions().Resource("Dpytune.svDebug: True")), 1);
    char *text = XmTextGetString(mini_help_widget);
    std::string t = text;
    XtFree(text);
    // Numbered lines, the first without a line break before it; the two of
    // start-up follow each other (the key-grab line may come first).
    ASSERT_EQ(t.rfind(" 1. ", 0), 0u) << t;
    size_t p = t.find(". priv_user=1, ignore_priv_chk=0\n");
    ASSERT_NE(p, std::string::npos) << t;
    int n = atoi(t.substr(p - 2, 2).c_str());
    char next[64];
    snprintf(next, sizeof next, "\n%2d. is_local=1, remote_edit=0", n + 1);
    EXPECT_NE(t.find(next), std::string::npos) << t;
}

TEST_F(WindowTest, WindowManagerCloseIsIgnoredAndSaveYourselfCancels) {
    ASSERT_EQ(Start(), 1);
    unsigned char response = 0;
    XtVaGetValues(infoptr->toplevel, XmNdeleteResponse, &response, nullptr);
    EXPECT_EQ(response, XmDO_NOTHING);
    Display *dpy = XtDisplay(infoptr->toplevel);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = XtWindow(infoptr->toplevel);
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, ev.xclient.window, False, NoEventMask, &ev);
    Pump(150);   // still here
    ev.xclient.data.l[0] = XInternAtom(dpy, "WM_SAVE_YOURSELF", False);
    EXPECT_EXIT({
        XSendEvent(dpy, ev.xclient.window, False, NoEventMask, &ev);
        XSync(dpy, False);
        testx::pump(app_context, 5000);
    }, ::testing::ExitedWithCode(0), "");
}

// ---- the translated catalog ----

TEST_F(WindowTest, GermanCatalogTakesEffect) {
    if (!dpytest::german_environment()) GTEST_SKIP() << "cannot make the locale de_DE.UTF-8";
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    EXPECT_EQ(LabelText(Child(ci.toplevel, "*cancel")), "Abbrechen");
    EXPECT_EQ(LabelText(Child(ci.toplevel, "*test")), "Testen");
    EXPECT_EQ(LabelText(Child(ci.toplevel, "*reset")), "Zur\u00fccksetzen");
    KeySym m = 0;
    XtVaGetValues(Child(ci.toplevel, "*reset"), XmNmnemonic, &m, nullptr);
    EXPECT_STRNE(ggt(TXT_RESET_MNE), "R");   // the catalog's own mnemonic
    EXPECT_EQ(m, XStringToKeysym(ggt(TXT_RESET_MNE)));
    EXPECT_EQ(LabelText(Child(ci.toplevel, "*cap1")), "Monitorgr\u00f6\u00dfe:");
    PostExitDialog(ci.toplevel);
    EXPECT_EQ(LabelText(XtNameToWidget(dialogs[DLG_EXIT], "btn4")), "Nein");
    Pump(300);
    testx::save_png(XtDisplay(ci.toplevel), XtWindow(ci.toplevel), "gui-main-window-de");
}

// The help line is not empty before the focus first moves: it explains the
// View menu, where the window starts.
TEST_F(WindowTest, HelpLineStartsWithTheViewMenusHelp) {
    ASSERT_EQ(Start(), 1);
    char *text = XmTextGetString(mini_help_widget);
    EXPECT_STREQ(text, ggt(TXT_HELP_VIEW));
    XtFree(text);
}

// The drop-down lists show all their rows while they fit in half the
// screen (16 boards, the 9 modes of the sample's S3 board), not four.
TEST_F(WindowTest, DropDownListsShowTheRowsThatFit) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    for (Widget combo : {ci.vendor_combo, ci.mode_combo}) {
        Widget list = XtNameToWidget(combo, "*List");
        ASSERT_TRUE(list);
        int visible = 0, count = 0;
        XtVaGetValues(list, XmNvisibleItemCount, &visible, XmNitemCount, &count, nullptr);
        SCOPED_TRACE(XtName(combo));
        EXPECT_GT(count, 4);
        EXPECT_EQ(visible, count);
    }
}

// Every text the window shows, its own and its dialogs': labels, buttons,
// menu entries, column titles, the help line's texts and the messages.
void CollectTexts(Widget w, std::string *out) {
    if (XmIsLabel(w) || XmIsLabelGadget(w)) *out += LabelText(w) + "\n";
    if (XmIsMessageBox(w)) *out += MessageText(w) + "\n";
    if (XtIsWidget(w))
        for (Cardinal i = 0; i < w->core.num_popups; i++) CollectTexts(w->core.popup_list[i], out);
    if (XtIsComposite(w)) {
        CompositeWidget c = (CompositeWidget)w;
        for (Cardinal i = 0; i < c->composite.num_children; i++)
            CollectTexts(c->composite.children[i], out);
    }
}

// In German no English text is left anywhere in the window.
TEST_F(WindowTest, GermanLeavesNoEnglishText) {
    if (!dpytest::german_environment()) GTEST_SKIP() << "cannot make the locale de_DE.UTF-8";
    ASSERT_EQ(Start(StartOptions().Board("s3-vision864-monitor")), 1);
    CurrInfo &ci = *infoptr;
    Widget top = ci.toplevel;
    // Every dialog that can come up, and the size fields of Other.
    PostTestDialog(top);
    PostTestNotDoneDialog(top);
    PostSaveDialog(top);
    PostExitDialog(top);
    PostLogoutMsgDialog(top);
    PostTestResultDialog(top, TXT_TEST_CONFIRMED);
    PostTestChipSetWarning(top);
    PostTestMonitorWarning(top);
    PostMemoryWarningDialog3(top, 0);
    for (Widget d : dialogs)
        if (d) XtUnmanageChild(d);
    std::string shown;
    CollectTexts(top, &shown);
    for (const char *h : mini_help_array)
        if (h) shown += std::string(h) + "\n";
    char *help_line = XmTextGetString(mini_help_widget);
    shown += std::string(help_line ? help_line : "") + "\n";
    XtFree(help_line);
    for (const std::string &item : ListItems(ci.inch_size_combo)) shown += item + "\n";
    EXPECT_EQ(catalogtest::english_left(shown), std::vector<std::string>{}) << shown;
}

// The German resources add font sets to the common file they include, in
// the source tree (the XAPPLRESDIR layout) and as installed.
TEST(AppDefaults, GermanFileIncludesTheCommonOne) {
    XrmInitialize();
    for (std::string path : {std::string(DPYTEST_APP_DEFAULTS_DIR) + "/de/Dpytune",
                             std::string(DPYTEST_INSTALLED_X11_TREE) +
                                 "/de/app-defaults/Dpytune"}) {
        SCOPED_TRACE(path);
        XrmDatabase db = XrmGetFileDatabase(path.c_str());
        ASSERT_NE(db, nullptr);
        char *type = nullptr;
        XrmValue v{};
        ASSERT_TRUE(XrmGetResource(db, "dpytune.rc1.mini-helpSW.mini-help.rows",
                                   "Dpytune.XmRowColumn.XmScrolledWindow.XmText.Rows",
                                   &type, &v));
        EXPECT_STREQ((char *)v.addr, "4");
        ASSERT_TRUE(XrmGetResource(db, "dpytune.thisFixedFont", "Dpytune.ThisFixedFont",
                                   &type, &v));
        std::string font = (char *)v.addr;
        EXPECT_EQ(font.back(), ':') << "the German font set, not the common font";
        XrmDestroyDatabase(db);
    }
}

// The configured monitor size picks its list entry, at start-up and at
// Reset, in inches and in centimetres; a size not in the list is "Other"
// with the fields shown and filled.
TEST_F(WindowTest, ConfiguredMonitorSizeSelectsItsEntry) {
    auto configure = [&](const std::string &size) {
        ConfigureMonitorSize(XHomeFile("defaults/Quorconfig"), size);
    };
    auto field = FieldText;
    configure("14x9");
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    EXPECT_EQ(ci.size_choice, SIZE_OTHER);
    EXPECT_EQ(SelectedPosition(ci.inch_size_combo), SIZE_OTHER);
    EXPECT_TRUE(Managed(ci.width_spin) && Managed(ci.height_spin));
    EXPECT_EQ(field(ci.width_text), "14");
    EXPECT_EQ(field(ci.height_text), "9");

    struct { const char *size; bool cm; int choice; int width, height; } rows[] = {
        {"16x12", false, 7, 16, 12},    // the eighth entry, "20"
        {"10x8", false, 2, 11, 8},      // taken as "14"
        {"13x10", false, 5, 13, 10},
        {"12x7", false, SIZE_OTHER, 12, 7},
        {"14x9", true, SIZE_OTHER, 35, 22},   // 14 / 0.3937 = 35.56, 9 / 0.3937 = 22.86
        {"12x9", true, 3, 30, 23},      // "38": 15 in derived, in cm
    };
    Widget reset = Child(ci.toplevel, "*reset");
    for (auto &r : rows) {
        SCOPED_TRACE(r.size);
        if (r.cm && ci.size_unit != UNIT_CM) XmToggleButtonSetState(ci.cm_toggle, True, True);
        ASSERT_EQ(ci.size_unit, r.cm ? UNIT_CM : UNIT_INCH);
        configure(r.size);
        XtCallCallbacks(reset, XmNactivateCallback, nullptr);
        EXPECT_EQ(ci.size_choice, r.choice);
        Widget list = r.cm ? ci.cm_size_combo : ci.inch_size_combo;
        EXPECT_EQ(SelectedPosition(list), r.choice);
        EXPECT_EQ(ci.mon_width, r.width);
        EXPECT_EQ(ci.mon_height, r.height);
        EXPECT_EQ(Managed(ci.width_spin), r.choice == SIZE_OTHER);
        if (r.choice == SIZE_OTHER) {
            EXPECT_EQ(field(ci.width_text), std::to_string(r.width));
            EXPECT_EQ(field(ci.height_text), std::to_string(r.height));
        }
    }
}

// A width typed into the "Other" field counts once a button's mnemonic is
// pressed: the key moves the focus to the button first, so the field's
// losing-focus callback takes the value before the button acts.
TEST_F(WindowTest, TypedWidthCountsWhenAButtonKeyIsPressed) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    Pick(ci.inch_size_combo, SIZE_OTHER);
    FocusWindow();
    XmProcessTraversal(ci.width_text, XmTRAVERSE_CURRENT);
    ASSERT_TRUE(testx::pump_until(app_context, [&] {
        return XmGetFocusWidget(ci.toplevel) == ci.width_text;
    }));
    XmTextFieldSetString(ci.width_text, const_cast<char *>("20"));
    AltKey(XtDisplay(ci.toplevel), XK_t, app_context);   // Test
    ASSERT_TRUE(testx::pump_until(app_context, [] { return Managed(dialogs[DLG_TEST]); }));
    EXPECT_EQ(ci.mon_width, 20);
}

// ---- a test that counts only when the user saw it ----

// One window, one test after another: the simulated console's keyboard
// answers (or not), the module starts (or not); the settings count as
// tested only after a complete, confirmed test, and a message says why
// otherwise.  With confirmTest False every test counts, as it once did.
TEST_F(WindowTest, BuiltInTestCountsOnlyWhenConfirmed) {
    setenv("DPYTUNE_CONSOLE", "sim", 1);
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    VendorEntry *v = vendordata[ci.vendor_index];
    ASSERT_STREQ(v->test_cmd, "builtin");
    const std::string lib = v->vendor_lib;
    modeshow_confirm_seconds = 1;   // no answer: one second, not fifteen
    modeshow_hold_seconds = 0;
    struct Case {
        const char *what;
        const char *keys;
        std::string info, module;
        bool confirm;
        int tested;
        const char *message;   // null: none
    } cases[] = {
        {"Y typed", "key=y@0.2", "", lib, true, 1, TXT_TEST_CONFIRMED},
        {"no answer", "", "", lib, true, 0, TXT_TEST_UNCONFIRMED},
        {"another key", "key=n@0.2", "", lib, true, 0, TXT_TEST_UNCONFIRMED},
        {"the module does not start", "key=y@0.2", ",initfail=1", lib, true, 0, TXT_TEST_NO_START},
        {"no such module", "key=y@0.2", "", "libdpy-nosuch.so", true, 0, TXT_TEST_NO_MODULE},
        {"confirmTest False", "", "", lib, false, 1, nullptr},
        {"confirmTest False, the module does not start", "", ",initfail=1", lib, false, 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dpy::sim_console().configure(c.keys));
        dpy::set_string(v->info2vendorlib, ("png=" + XHomeFile("test.png") + c.info).c_str());
        dpy::set_string(v->vendor_lib, c.module.c_str());
        rsc_table.confirmTest = c.confirm;
        ci.tested = !c.tested;
        if (dialogs[DLG_TEST_RESULT]) XtUnmanageChild(dialogs[DLG_TEST_RESULT]);
        DoTest(ci.toplevel);
        Pump(100);
        EXPECT_EQ(ci.tested, c.tested);
        Widget d = dialogs[DLG_TEST_RESULT];
        if (c.message) {
            ASSERT_TRUE(d && XtIsManaged(d));
            EXPECT_EQ(MessageText(d), ggt(c.message));
        } else {
            EXPECT_FALSE(d && XtIsManaged(d));
        }
    }
}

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
    EXPECT_EQ(ci.changed, 1);
    EXPECT_EQ(ci.saved, 0);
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
    EXPECT_EQ(ci.changed, 0);
    EXPECT_EQ(ci.saved, 1);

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
    EXPECT_EQ(ci.tested, 1);

    // A listed mode, 1024x768 at 60 Hz: no warning, the test at once.
    Pick(ci.mode_combo, find_mode(1024, 768, 16, "MULTISYNC_60"));
    EXPECT_EQ(ci.tested, 0);
    ::Test(ci.toplevel, nullptr, nullptr);
    XtCallCallbacks(XmMessageBoxGetChild(dialogs[DLG_TEST], XmDIALOG_OK_BUTTON),
                    XmNactivateCallback, nullptr);
    EXPECT_FALSE(Managed(dlg));
    EXPECT_TRUE(tested());
    EXPECT_EQ(ci.tested, 1);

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
