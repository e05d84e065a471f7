// The setup window in this process under Xvfb.  The vendor list, the mode list
// and the video memory.
#include "window_support.h"

#include <cstdio>
#include <cstring>

#include <Xm/MessageB.h>
#include <Xm/ToggleB.h>

using namespace guitest;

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
    EXPECT_EQ(ci.edit.changed, 0);   // a failed probe proposes no memory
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
    EXPECT_EQ(ci.edit.changed, 0);
    int target = FullListPosition(VendorIndexOf("Standard VGA", "STDVGA"));
    Pick(ci.vendor_combo, target);
    EXPECT_EQ(ci.vendor_index, VendorIndexOf("Standard VGA", "STDVGA"));
    EXPECT_EQ(ci.full_list_pos, target);
    EXPECT_EQ(ci.edit.changed, 1);
    EXPECT_EQ(ci.edit.tested, 0);
    EXPECT_EQ(ci.edit.saved, 0);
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
    ci.edit.changed = 0; ci.edit.saved = 1; ci.edit.tested = 1;
    XtUnmanageChild(dlg);
    Pick(ci.mode_combo, m640);
    EXPECT_TRUE(Managed(dlg));
    EXPECT_EQ(ci.edit.changed, 0);
    EXPECT_EQ(ci.edit.tested, 1);

    // Wider than 1280: checked as every mode is.
    int wide = -1;
    for (int i = 0; i < ci.mode_count; i++)
        if (modedata[i]->width > 1280) wide = i;
    if (wide >= 0) {
        EXPECT_EQ(CheckMemsizeNeeded(wide, 1), 1);
    }

    // An entry whose module manages its own memory: nothing asks or warns.
    ShowFullList(ci.vendor_list, nullptr, nullptr);
    int kms = VendorIndexOf("Aurora Graphics", "STDVGA");
    ASSERT_GE(kms, 0);
    Pick(ci.vendor_combo, FullListPosition(kms));
    Widget memory_row = XtParent(XtParent(mem_info[0].toggle));
    EXPECT_FALSE(XtIsSensitive(memory_row));
    int big = -1;
    for (int i = 0; i < ci.mode_count; i++)
        if (modedata[i]->width >= 1920) big = i;
    ASSERT_GE(big, 0) << "the KMS entries list 1920x1200";
    XtUnmanageChild(dlg);
    Pick(ci.mode_combo, big);
    EXPECT_EQ(CheckMemsizeNeeded(big, 1), 0);
    EXPECT_FALSE(Managed(dlg));
    // Back on a board whose module is told the memory, the row answers again.
    Pick(ci.vendor_combo, FullListPosition(VendorIndexOf("Standard VGA", "STDVGA")));
    EXPECT_TRUE(XtIsSensitive(memory_row));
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
