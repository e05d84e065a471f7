// The setup window in this process under Xvfb.  Mnemonics, the dialogs, the
// button bar, the ways out and the German catalog.
#include "window_support.h"
#include "catalog_check.h"

#include <cstdio>
#include <filesystem>

#include <X11/IntrinsicP.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/MessageB.h>
#include <Xm/Text.h>

using namespace guitest;
namespace fs = std::filesystem;

// ---- mnemonics ----

TEST_F(WindowTest, MnemonicsActInWindowAndDialog) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    // XmNmnemonic is read back into a KeySym because XtVaGetValues writes a value of the
    // resource's own type; the check uses the upper-case keysym, while the key sent below is
    // lower-case t.
    KeySym m = NoSymbol;
    XtVaGetValues(Child(ci.toplevel, "*test"), XmNmnemonic, &m, nullptr);
    EXPECT_EQ(m, XK_T);
    FocusWindow();
    Display *dpy = XtDisplay(ci.toplevel);
    AltKey(dpy, XK_t, app_context);   // Test: the test dialog
    // The key press comes back as X events, so the dialog exists only once the event loop has
    // dispatched them. Waiting on the condition also stops the next key from going out before the
    // dialog is up to take it.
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
        // The focus lies on a part inside the combo box, so the walk goes up through the parents
        // until it meets the combo itself or runs out at the top shell. Comparing the focus widget
        // alone with the combo could miss it.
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
        // The start value 1 is neither NoSymbol nor XK_VoidSymbol, so a read that stored nothing
        // would fail the check below instead of passing it.
        KeySym m = 1;
        XtVaGetValues(Child(ci.toplevel, name), XmNmnemonic, &m, nullptr);
        EXPECT_TRUE(m == NoSymbol || m == XK_VoidSymbol) << name;
    }
    FocusWindow();
    AltKey(XtDisplay(ci.toplevel), XK_t, app_context);
    // The slot itself must still be null: the key must not have created the dialog at all, which
    // is stronger than finding it closed.
    EXPECT_EQ(dialogs[DLG_TEST], nullptr);
    // The dialogs must follow the resource too, so one is posted and its OK button gets the same
    // check, again with 1 as the start value.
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
    // One row for each dialog. slot is its index in dialogs; a null btn4 means the dialog must
    // have no fourth button, and btn4_mne is then not read; cancel says whether the Cancel button
    // is to be shown; message_start is only the beginning of the message; shot names both the
    // trace and the screenshot.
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
        // The second post must find the widget kept in the slot. A new widget there would leave
        // the first dialog behind with nothing pointing to it.
        c.post(ci.toplevel);   // posting twice shows one dialog
        EXPECT_EQ(dialogs[c.slot], dlg);
        Pump(150);
        char *title = nullptr;
        // The title belongs to the dialog shell, which is the parent of the message box, so it is
        // asked of XtParent(dlg).
        XtVaGetValues(XtParent(dlg), XmNtitle, &title, nullptr);
        EXPECT_STREQ(title, c.title);
        // Both resources are unsigned char. XtVaGetValues stores just that size, so an int here
        // would be filled only in part.
        unsigned char type = 0, style = 0;
        XtVaGetValues(dlg, XmNdialogType, &type, XmNdialogStyle, &style, nullptr);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(style, XmDIALOG_PRIMARY_APPLICATION_MODAL);
        // rfind with position 0 can match only at the very start, so this is a prefix test. The
        // rest of a message may vary, as the chip name does in the chipset warning.
        EXPECT_EQ(MessageText(dlg).rfind(c.message_start, 0), 0u) << MessageText(dlg);
        Widget ok = XmMessageBoxGetChild(dlg, XmDIALOG_OK_BUTTON);
        Widget cancel = XmMessageBoxGetChild(dlg, XmDIALOG_CANCEL_BUTTON);
        Widget help = XmMessageBoxGetChild(dlg, XmDIALOG_HELP_BUTTON);
        EXPECT_EQ(LabelText(ok), c.ok);
        // The label is checked in every row, also for the logout notice: its Cancel button exists
        // there but is not managed, which the check on c.cancel below covers.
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
        // The fourth button is an extra child with no XmDIALOG_ constant of its own, so it is
        // looked up by name; a null result means the dialog has none.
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
        // The logout notice shows no Cancel button to press, so it is closed directly. Either way
        // the dialog is down before the next row posts its own.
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
    // This needs a chip to have been detected: building a std::string from a null chipname would
    // be undefined. The copy also allows the message to be joined with + below.
    std::string chip = chipname;
    // Set to 1 first, so that the 0 expected after the post can come only from the post itself.
    infoptr->chip_warned = 1;
    PostTestChipSetWarning(infoptr->toplevel);
    Widget dlg = dialogs[DLG_CHIPSET];
    EXPECT_EQ(infoptr->chip_warned, 0);
    EXPECT_NE(MessageText(dlg).find("indicates you have a " + chip + " chipset."),
              std::string::npos);
    XtUnmanageChild(dlg);
    // A null chipname stands for a failed detection. The widget from the first post is read again
    // afterwards, so the second post has to renew the text of the existing dialog and not just
    // show it again.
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
    // mkstemp replaces the X's in path and creates the file. Only the name and the existing file
    // are needed, so the descriptor is closed at once.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    newfile = path;
    // EXPECT_EXIT runs the statement in a child process, so the exit ends only the child and the
    // window here lives on for the steps below. Changes in the child's memory are lost, but the
    // removed file is gone for both processes, which the next check relies on.
    EXPECT_EXIT(XtCallCallbacks(cancel, XmNactivateCallback, nullptr),
                ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fs::exists(path));
    // newfile points into the local array path, so it must be cleared before the array goes out of
    // scope; it also keeps the later endings from using the old name.
    newfile = nullptr;

    // Unsaved changes: the exit dialog; No ends with status 0.
    ci.edit.saved = 0;
    ci.edit.changed = 1;
    XtCallCallbacks(cancel, XmNactivateCallback, nullptr);
    Widget dlg = dialogs[DLG_EXIT];
    ASSERT_TRUE(Managed(dlg));
    Widget no = XtNameToWidget(dlg, "btn4");
    EXPECT_EXIT(XtCallCallbacks(no, XmNactivateCallback, nullptr),
                ::testing::ExitedWithCode(0), "");
    // No after a save: the logout notice, the dialog stays up.
    ci.edit.saved = 1;
    // Called without EXPECT_EXIT on purpose: with saved at 1 the button must return after posting
    // the notice, and an exit here would end the whole test program.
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
    // Seven buttons have six gaps between them, so the bar's width is six spacings plus the seven
    // button widths added in the loop.
    total = 6 * rsc_table.barHorizSp;
    for (const char *n : {"*test", "*save", "*apply", "*restore", "*reset", "*cancel", "*help"}) {
        Dimension w;
        XtVaGetValues(Child(ci.toplevel, n), XmNwidth, &w, nullptr);
        total += w;
    }
    EXPECT_EQ(bar_form_conf_data.width, total);
    int offset = 0;
    XtVaGetValues(Child(ci.toplevel, "*test"), XmNleftOffset, &offset, nullptr);
    // Half of the width left over goes to the left of the first button. With a window of 901 and a
    // bar of 700 the offset is 201 / 2 = 100, as the integer division drops the odd pixel.
    EXPECT_EQ(offset, ((int)w_top - (int)total) / 2);
    // The four captions share one width.
    std::vector<Dimension> widths;
    // A row without a child named cap is passed over, so only the captioned rows are measured.
    for (Widget row : Rows())
        if (Widget cap = XtNameToWidget(row, "cap")) {
            Dimension w;
            XtVaGetValues(cap, XmNwidth, &w, nullptr);
            widths.push_back(w);
        }
    // Must be an ASSERT: with fewer than four widths the indexing below would read past the end of
    // the vector.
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
    // Starts at -1, so a read that stored nothing cannot be taken for an offset.
    int offset = -1;
    XtVaGetValues(Child(infoptr->toplevel, "*test"), XmNleftOffset, &offset, nullptr);
    EXPECT_EQ(offset, 7);
}

TEST_F(WindowTest, TraceLinesWithSvDebug) {
    ASSERT_EQ(Start(StartOptions().Resource("Dpytune.svDebug: True")), 1);
    char *text = XmTextGetString(mini_help_widget);
    // XmTextGetString hands out an allocated copy that the caller frees; the text is moved into a
    // std::string first because the checks below still need it.
    std::string t = text;
    XtFree(text);
    // Numbered lines, the first without a line break before it; the two of
    // start-up follow each other (the key-grab line may come first).
    ASSERT_EQ(t.rfind(" 1. ", 0), 0u) << t;
    size_t p = t.find(". priv_user=1, ignore_priv_chk=0\n");
    ASSERT_NE(p, std::string::npos) << t;
    // The match starts at the dot, so the two characters before it are the line number. In " 1.
    // priv_user=1" p is 2, the piece is " 1", and atoi skips the blank and gives 1. p cannot be
    // below 2, since the text was just checked to begin with " 1. ".
    int n = atoi(t.substr(p - 2, 2).c_str());
    char next[64];
    // For n = 1 this builds "\n 2. is_local=1, remote_edit=0". The leading line break is the one
    // that ends the priv_user line, and %2d pads the number just as the trace does.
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
    // With format 32 the data is read as longs: l[0] carries the protocol atom and l[1] the time
    // stamp, the form in which a window manager sends WM_PROTOCOLS messages.
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is this process, so no window manager is needed.
    XSendEvent(dpy, ev.xclient.window, False, NoEventMask, &ev);
    Pump(150);   // still here
    // The rest of the event stays as it was; only the protocol atom changes from the close request
    // to the save request.
    ev.xclient.data.l[0] = XInternAtom(dpy, "WM_SAVE_YOURSELF", False);
    // The child sends the message and pumps until the handler exits. If no exit comes while it
    // pumps, the statement returns and the check fails instead of hanging.
    EXPECT_EXIT({
        XSendEvent(dpy, ev.xclient.window, False, NoEventMask, &ev);
        XSync(dpy, False);
        testx::pump(app_context, 5000);
    }, ::testing::ExitedWithCode(0), "");
}

// ---- the translated catalog ----

TEST_F(WindowTest, GermanCatalogTakesEffect) {
    // Comes before Start, so that the window is built with the German locale already in place.
    if (!dpytest::german_environment()) GTEST_SKIP() << "cannot make the locale de_DE.UTF-8";
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    EXPECT_EQ(LabelText(Child(ci.toplevel, "*cancel")), "Abbrechen");
    EXPECT_EQ(LabelText(Child(ci.toplevel, "*test")), "Testen");
    EXPECT_EQ(LabelText(Child(ci.toplevel, "*reset")), "Zur\u00fccksetzen");
    KeySym m = 0;
    XtVaGetValues(Child(ci.toplevel, "*reset"), XmNmnemonic, &m, nullptr);
    // Guards the next check: if the catalog gave back the English "R", comparing the widget with
    // ggt() would pass without proving any translation.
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
        // Without this, a list of four rows or fewer would satisfy the equality below even if the
        // lists still showed only four.
        EXPECT_GT(count, 4);
        EXPECT_EQ(visible, count);
    }
}

// Every text the window shows, its own and its dialogs': labels, buttons,
// menu entries, column titles, the help line's texts and the messages.
void CollectTexts(Widget w, std::string *out) {
    // Push buttons, toggles and cascade buttons are subclasses of the label classes, so this one
    // test covers them as well as plain labels, both as widgets and as gadgets.
    if (XmIsLabel(w) || XmIsLabelGadget(w)) *out += LabelText(w) + "\n";
    if (XmIsMessageBox(w)) *out += MessageText(w) + "\n";
    // Dialog shells hang in the popup list and not among the children, so they need this second
    // way down. Gadgets have no popup list, hence the XtIsWidget test before the core part is
    // read.
    if (XtIsWidget(w))
        for (Cardinal i = 0; i < w->core.num_popups; i++) CollectTexts(w->core.popup_list[i], out);
    // Only a composite has the children array, so the test must come before the cast. The
    // recursion ends at widgets with neither children nor popups.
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
    // A slot stays null until its dialog is posted. Unmanaging closes a dialog but does not
    // destroy it, so CollectTexts still reaches its texts from the top shell.
    for (Widget d : dialogs)
        if (d) XtUnmanageChild(d);
    std::string shown;
    CollectTexts(top, &shown);
    for (const char *h : mini_help_array)
        if (h) shown += std::string(h) + "\n";
    char *help_line = XmTextGetString(mini_help_widget);
    shown += std::string(help_line ? help_line : "") + "\n";
    XtFree(help_line);
    // The rows of a list are items of one widget and not labels of their own, so CollectTexts does
    // not see them and they are added here.
    for (const std::string &item : ListItems(ci.inch_size_combo)) shown += item + "\n";
    EXPECT_EQ(catalogtest::english_left(shown), std::vector<std::string>{}) << shown;
}

// The German resources add font sets to the common file they include, in
// the source tree (the XAPPLRESDIR layout) and as installed.
TEST(AppDefaults, GermanFileIncludesTheCommonOne) {
    // Needs neither a window nor a display: the resource files are read straight through Xlib's
    // resource manager, which has to be initialized first.
    XrmInitialize();
    for (std::string path : {std::string(DPYTEST_APP_DEFAULTS_DIR) + "/de/Dpytune",
                             std::string(DPYTEST_INSTALLED_X11_TREE) +
                                 "/de/app-defaults/Dpytune"}) {
        SCOPED_TRACE(path);
        // Xlib resolves an #include in a resource file relative to the directory of the file
        // holding it, so each of the two layouts has to be loaded from its own place.
        XrmDatabase db = XrmGetFileDatabase(path.c_str());
        ASSERT_NE(db, nullptr);
        char *type = nullptr;
        XrmValue v{};
        // The name and the class string must have the same number of parts, here five each, as
        // they are matched level by level.
        ASSERT_TRUE(XrmGetResource(db, "dpytune.rc1.mini-helpSW.mini-help.rows",
                                   "Dpytune.XmRowColumn.XmScrolledWindow.XmText.Rows",
                                   &type, &v));
        EXPECT_STREQ((char *)v.addr, "4");
        ASSERT_TRUE(XrmGetResource(db, "dpytune.thisFixedFont", "Dpytune.ThisFixedFont",
                                   &type, &v));
        std::string font = (char *)v.addr;
        EXPECT_EQ(font.back(), ':') << "the German font set, not the common font";
        // The values returned by XrmGetResource belong to the database, so it is destroyed only
        // after the last use of v.addr; font is a copy.
        XrmDestroyDatabase(db);
    }
}
