// Mnemonics with real key presses: Alt+key with any lock state, the
// focused text field never sees the letter, operations 2/3/4/6/10, the
// modal dialog's scope, copied records.
#include "xtapp.h"

#include "desktop.h"
#include "dt_widgets.h"

#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <X11/keysym.h>

#include <cstring>
#include <tuple>

using xtapp::app;
using xtapp::settle;

namespace {

// What a callback left behind. The starting value of -1 in set means no toggle callback wrote it,
// which keeps that case apart from a reported 0.
struct Calls {
    int n = 0;
    XtPointer cd = nullptr;
    int set = -1;
};

void Count(Widget, XtPointer client, XtPointer)
{
    ((Calls *)client)->n++;
}

// One window with a widget for each kind of operation, plus a counter for each callback. The two
// static pointers follow the object built last, so only one Main should be in use at a time.
struct Main {
    xtapp::Shell sh{"mne"};
    Widget test, save, cancel, field, inch, cm, toggle, radio;
    Calls test_n, save_n, cancel_n, toggle_n, radio_n;
    // The client data of these two callbacks is itself under test (the value 2 and the address of
    // the Main), so it cannot carry the counter. The callbacks find their counters through these
    // pointers instead.
    static inline Calls *toggle_calls, *radio_calls;

    static void ToggleCB(Widget, XtPointer cd, XtPointer call)
    {
        toggle_calls->n++;
        toggle_calls->cd = cd;
        toggle_calls->set = ((XmToggleButtonCallbackStruct *)call)->set;
    }
    static void RadioCB(Widget, XtPointer cd, XtPointer)
    {
        radio_calls->n++;
        radio_calls->cd = cd;
    }

    Widget button(const char *name, Calls *c)
    {
        Widget b = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, sh.box, NULL);
        XtAddCallback(b, XmNactivateCallback, Count, c);
        return b;
    }

    // The records live on this function's stack and the texts in a buffer
    // that is overwritten afterwards: the service must keep copies.
    static int register_all(Main *m, bool grab)
    {
        // Letters, widgets and operations are parallel arrays: index 0 pairs T with test and
        // operation 3, index 3 pairs W with field and operation 2. Both size boxes share z, at
        // indexes 4 and 5. Keep the three arrays in step when adding a record, along with the
        // fixed 8.
        char keys[] = "TSCWzzmd";
        DmMnemonicInfoRec r[8];
        memset(r, 0, sizeof r);
        Widget ws[] = {m->test, m->save, m->cancel, m->field, m->inch, m->cm, m->toggle, m->radio};
        int ops[] = {3, 3, 3, 2, 10, 2, 6, 4};
        for (int i = 0; i < 8; i++) {
            r[i].w = ws[i];
            r[i].op = ops[i];
            // Each mne points into the middle of one string, so mne_len is what ends it. Read as a
            // plain C string, record 0 would be the whole of TSCWzzmd.
            r[i].mne = &keys[i];
            r[i].mne_len = 1;
        }
        // Only operations 6 and 4 carry a callback. The others keep the null from the memset and
        // rely on focus or activation.
        r[6].cb = ToggleCB;
        r[6].cd = (XtPointer)2;
        r[7].cb = RadioCB;
        r[7].cd = (XtPointer)m;
        int kept = grab ? DmRegisterMnemonicWithGrab(m->sh.shell, r, 8) : DmRegisterMnemonic(m->sh.shell, r, 8);
        // Overwriting the letters and then the records makes any pointer kept into them show up as
        // a wrong or dead mnemonic. The terminator is left alone.
        memset(keys, 'q', sizeof keys - 1);
        memset(r, 0, sizeof r);
        return kept;
    }

    // The widgets have to exist before the records name them, and registration happens before the
    // shell is shown. Focus goes to the text field last, so each test starts where a stray letter
    // would be seen.
    explicit Main(bool grab = false)
    {
        toggle_calls = &toggle_n;
        radio_calls = &radio_n;
        test = button("test", &test_n);
        save = button("save", &save_n);
        XtSetSensitive(save, False);
        cancel = button("cancel", &cancel_n);
        field = XtVaCreateManagedWidget("field", xmTextFieldWidgetClass, sh.box, NULL);
        inch = XtVaCreateManagedWidget("inch", dtComboBoxWidgetClass, sh.box, NULL);
        // Created but not managed, so at first z has only one managed size box to go to.
        cm = XtVaCreateWidget("cm", dtComboBoxWidgetClass, sh.box, NULL);
        toggle = XtVaCreateManagedWidget("cm_toggle", xmToggleButtonWidgetClass, sh.box, NULL);
        radio = XmCreateRadioBox(sh.box, (char *)"radio", nullptr, 0);
        XtVaCreateManagedWidget("r1", xmToggleButtonWidgetClass, radio, NULL);
        XtManageChild(radio);
        // All eight records count as kept, including the insensitive save button and the unmanaged
        // box. Whether a widget can be used must therefore be decided when the key arrives, not at
        // registration.
        EXPECT_EQ(register_all(this, grab), 8);
        sh.show();
        focus(field);
    }

    // The shell gets the X focus first, then Motif moves its own focus inside it. The settle lets
    // the resulting events arrive before a test looks.
    void focus(Widget w)
    {
        sh.focus();
        XmProcessTraversal(w, XmTRAVERSE_CURRENT);
        settle();
    }
    Widget focused() { return XmGetFocusWidget(sh.shell); }
    std::string text() { return xtapp::field_text(field); }
};

void alt(KeySym k, unsigned extra = 0)
{
    testx::key_tap(app().dpy, k, Mod1Mask | extra);
    settle(60);
}

class LockStates : public ::testing::TestWithParam<std::tuple<bool, bool, bool>> {
protected:
    // Lock states belong to the X server and outlive the widgets, so both are cleared here to keep
    // one parameter set from changing the next test.
    void TearDown() override
    {
        testx::set_lock(app().dpy, XK_Caps_Lock, false);
        testx::set_lock(app().dpy, XK_Num_Lock, false);
    }
};

TEST_P(LockStates, AltKeyActivatesAndTheFieldGetsNoLetter)
{
    auto [caps, num, shift] = GetParam();
    // Each pass builds a new Main and destroys it at the end of the pass, so counts and field text
    // start from nothing for both ways of registering.
    for (bool grab : {false, true}) {
        SCOPED_TRACE(grab ? "with grab" : "without grab");
        Main m(grab);
        testx::set_lock(app().dpy, XK_Caps_Lock, caps);
        testx::set_lock(app().dpy, XK_Num_Lock, num);
        // Without this check a Caps Lock that failed to switch on would let the locked cases pass
        // as unlocked ones.
        ASSERT_EQ(testx::lock_state(app().dpy, XK_Caps_Lock), caps);
        alt(XK_t, shift ? ShiftMask : 0);
        EXPECT_EQ(m.test_n.n, 1);
        EXPECT_EQ(m.text(), "");
        EXPECT_EQ(m.focused(), m.test);           // operation 3 focuses, then activates
        // Operation 3 has just moved the focus to the button. It must go back to the field, or the
        // empty-text check after Alt+s would prove nothing.
        m.focus(m.field);
        alt(XK_s);                                 // insensitive: nothing
        EXPECT_EQ(m.save_n.n, 0);
        EXPECT_EQ(m.text(), "");
        testx::key_tap(app().dpy, XK_k);          // without Alt the letter is typed
        settle();
        EXPECT_EQ(m.text(), caps ? "K" : "k");
    }
}

// The tuple is Caps Lock, Num Lock, Shift. Shift is tried only together with both locks, so five
// of the eight combinations run, each with and without the grab.
INSTANTIATE_TEST_SUITE_P(Platform, LockStates,
                         ::testing::Values(std::make_tuple(false, false, false), std::make_tuple(true, false, false),
                                           std::make_tuple(false, true, false), std::make_tuple(true, true, false),
                                           std::make_tuple(true, true, true)));

TEST(Mnemonics, OperationsFocusAndCall)
{
    // The constructor leaves the focus in the field, so it is moved to a button first. Otherwise
    // Alt+w arriving at the field could not be told from doing nothing.
    Main m;
    m.focus(m.test);
    alt(XK_w);                                     // 2: focus
    EXPECT_EQ(m.focused(), m.field);
    alt(XK_z);                                     // 10 + 2: the managed size box
    EXPECT_EQ(m.focused(), XtNameToWidget(m.inch, "Arrow"));
    // Swaps which size box is managed without registering again. The same letter must now reach
    // the other box, and focus on a combo box shows up on its Arrow child.
    XtUnmanageChild(m.inch);
    XtManageChild(m.cm);
    settle();
    m.focus(m.field);
    alt(XK_z);
    EXPECT_EQ(m.focused(), XtNameToWidget(m.cm, "Arrow"));
    alt(XK_m);                                     // 6: focus and callback
    EXPECT_EQ(m.focused(), m.toggle);
    EXPECT_EQ(m.toggle_n.n, 1);
    EXPECT_EQ(m.toggle_n.cd, (XtPointer)2);
    // The toggle starts off and the callback still reports it unset, so operation 6 calls back
    // without flipping the toggle.
    EXPECT_EQ(m.toggle_n.set, 0);
    m.focus(m.field);
    alt(XK_d);                                     // 4: callback only
    EXPECT_EQ(m.radio_n.n, 1);
    EXPECT_EQ(m.radio_n.cd, (XtPointer)&m);
    EXPECT_EQ(m.focused(), m.field);
    EXPECT_EQ(m.text(), "");
    alt(XK_x);                                     // no such mnemonic: passes on
    EXPECT_EQ(m.test_n.n + m.cancel_n.n, 0);
}

TEST(Mnemonics, ModalDialogOwnsTheKeys)
{
    Main m;
    Calls ok, cancel;
    Arg a[1];
    XtSetArg(a[0], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    Widget dialog = XmCreateMessageDialog(m.sh.box, (char *)"dialog", a, 1);
    XtAddCallback(dialog, XmNokCallback, Count, &ok);
    XtAddCallback(dialog, XmNcancelCallback, Count, &cancel);
    // These records are registered on the dialog, not on the main shell. Both scopes have a C, so
    // the counters show which one answered.
    DmMnemonicInfoRec r[2] = {};
    r[0].w = XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON);
    r[1].w = XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON);
    char o[] = "O", c[] = "C";
    r[0].mne = o;
    r[1].mne = c;
    r[0].op = r[1].op = 3;
    r[0].mne_len = r[1].mne_len = 1;
    ASSERT_EQ(DmRegisterMnemonic(dialog, r, 2), 2);

    XtManageChild(dialog);
    Widget dshell = XtParent(dialog);
    ASSERT_TRUE(testx::pump_until(app().app, [&] { return testx::viewable(dshell); }));
    settle(100);
    // Even with the X focus on the main window, the main records are idle.
    m.sh.focus();
    alt(XK_t);
    EXPECT_EQ(m.test_n.n, 0);
    // The server refuses the focus for a window that is not viewable, which is why the test waited
    // for the dialog shell above.
    XSetInputFocus(app().dpy, XtWindow(dshell), RevertToPointerRoot, CurrentTime);
    settle(60);
    testx::save_root_png(app().dpy, "platform-mnemonic-dialog");
    alt(XK_c);                                     // the dialog's Cancel, not the main one
    EXPECT_EQ(cancel.n, 1);
    EXPECT_EQ(m.cancel_n.n, 0);
    // Motif's message box unmanages itself when one of its buttons is activated. That ends the
    // modal state, so the next Alt+c belongs to the main window again.
    EXPECT_FALSE(XtIsManaged(dialog));
    m.sh.focus();
    alt(XK_c);
    EXPECT_EQ(m.cancel_n.n, 1);
    EXPECT_EQ(ok.n, 0);
}

TEST(Mnemonics, IgnoresEmptyRecordsAndDestroyedWidgets)
{
    xtapp::Shell sh("mne2");
    Calls n;
    Widget b = XtVaCreateManagedWidget("b", xmPushButtonWidgetClass, sh.box, NULL);
    XtAddCallback(b, XmNactivateCallback, Count, &n);
    Widget keep = XtVaCreateManagedWidget("keep", xmTextFieldWidgetClass, sh.box, NULL);
    char g[] = "g";
    DmMnemonicInfoRec r[3] = {};
    // Three records go in and one is kept: the first has no letter and the second no widget. The
    // button is named in both the first and the third, yet Alt+g must activate it exactly once.
    r[0] = {b, 3, nullptr, 0, nullptr, nullptr};   // no mnemonic (showMnemonic off)
    r[1] = {nullptr, 3, g, 1, nullptr, nullptr};
    r[2] = {b, 3, g, 1, nullptr, nullptr};
    EXPECT_EQ(DmRegisterMnemonic(sh.shell, r, 3), 1);
    sh.show();
    XmProcessTraversal(keep, XmTRAVERSE_CURRENT);
    settle();
    alt(XK_g);
    EXPECT_EQ(n.n, 1);
    // The shell and its registration outlive the button, so the record for g now refers to a
    // widget that is gone. The key must not reach it.
    XtDestroyWidget(b);
    settle();
    alt(XK_g);                                     // no crash, nothing happens
    EXPECT_EQ(n.n, 1);
}


// Operation 2 on a spin box lands in its field.  A dialog posted from a
// dialog (Test from the untested-save question) owns the keys until it
// closes; then the first dialog's act again.
TEST(Mnemonics, SpinBoxFieldAndNestedDialogs)
{
    xtapp::Shell sh("mne3");
    Widget other = XtVaCreateManagedWidget("other", xmTextFieldWidgetClass, sh.box, NULL);
    Widget spin = XtVaCreateManagedWidget("spin_width", dtSpinBoxWidgetClass, sh.box, NULL);
    char w[] = "w";
    DmMnemonicInfoRec r[1] = {{spin, 2, w, 1, nullptr, nullptr}};
    DmRegisterMnemonic(sh.shell, r, 1);
    sh.show();
    XmProcessTraversal(other, XmTRAVERSE_CURRENT);
    settle();
    alt(XK_w);
    EXPECT_EQ(XmGetFocusWidget(sh.shell), XtNameToWidget(spin, "spin_width_TF"));
    // The text is still the spin box's starting 1, so the w that moved the focus was not typed
    // into the field.
    EXPECT_EQ(xtapp::field_text(XtNameToWidget(spin, "spin_width_TF")), "1");

    Calls ok1, ok2, c1;
    Arg a[1];
    XtSetArg(a[0], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    Widget d1 = XmCreateMessageDialog(sh.box, (char *)"dialog", a, 1);
    XtAddCallback(d1, XmNokCallback, Count, &ok1);
    XtAddCallback(d1, XmNcancelCallback, Count, &c1);
    char o[] = "o", c[] = "c";
    DmMnemonicInfoRec r1[2] = {{XmMessageBoxGetChild(d1, XmDIALOG_OK_BUTTON), 3, o, 1, nullptr, nullptr},
                               {XmMessageBoxGetChild(d1, XmDIALOG_CANCEL_BUTTON), 3, c, 1, nullptr, nullptr}};
    DmRegisterMnemonic(d1, r1, 2);
    // The second dialog is a child of the first, and both have an o. Only the first has a c, so
    // Alt+c separates a key that is blocked from one that is answered by the wrong dialog.
    Widget d2 = XmCreateMessageDialog(d1, (char *)"dialog", a, 1);
    XtAddCallback(d2, XmNokCallback, Count, &ok2);
    DmMnemonicInfoRec r2[1] = {{XmMessageBoxGetChild(d2, XmDIALOG_OK_BUTTON), 3, o, 1, nullptr, nullptr}};
    DmRegisterMnemonic(d2, r2, 1);
    XtManageChild(d1);
    settle(200);
    XtManageChild(d2);
    settle(200);
    // The X focus is put on the first dialog on purpose. Its records must stay idle because the
    // second dialog is modal over it, wherever the keyboard focus is.
    XSetInputFocus(app().dpy, XtWindow(XtParent(d1)), RevertToPointerRoot, CurrentTime);
    settle(100);
    alt(XK_c);
    EXPECT_EQ(c1.n, 0);
    EXPECT_TRUE(XtIsManaged(d1));
    alt(XK_o);
    EXPECT_EQ(ok2.n, 1);
    EXPECT_EQ(ok1.n, 0);
    EXPECT_FALSE(XtIsManaged(d2));
    settle(100);
    // The same key now closes the first dialog, since the second was unmanaged by its own OK. Each
    // counter ends at 1, which shows that neither press was delivered twice.
    alt(XK_o);
    EXPECT_EQ(ok1.n, 1);
    EXPECT_FALSE(XtIsManaged(d1));
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new testx::XvfbEnvironment(true));
    return RUN_ALL_TESTS();
}
