// The desktop combo box and spin box: every resource the window sets has
// its effect, picks give exactly one callback, program settings none.
#include "xtapp.h"

#include "dt_widgets.h"

#include <Xm/ArrowB.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/SpinB.h>
#include <Xm/TextF.h>
#include <X11/keysym.h>

#include <vector>

using xtapp::app;
using xtapp::field_text;
using xtapp::label_text;
using xtapp::settle;
using xtapp::text_of;

namespace {

struct Pick {
    int field;  // cbs->item_position
    int word3;  // the fourth 32-bit word of the call data
};

// Stores the named field and the raw word at index 3, twelve bytes into the call data. The tests
// expect the same number in both, so a change in the structure's layout shows up.
void RecordPick(Widget, XtPointer client, XtPointer call)
{
    auto *cbs = (DtComboBoxCallbackStruct *)call;
    ((std::vector<Pick> *)client)->push_back({cbs->item_position, ((int *)call)[3]});
}

// Owns the compound strings for as long as a widget call needs the table. table() points straight
// into the vector, so it is good only while the object lives and s does not grow. Copying an Items
// would free each string twice.
struct Items {
    std::vector<XmString> s;
    explicit Items(std::initializer_list<const char *> texts)
    {
        for (const char *t : texts)
            s.push_back(XmStringCreateLocalized((char *)t));
    }
    ~Items()
    {
        for (XmString x : s)
            XmStringFree(x);
    }
    XmStringTable table() { return s.data(); }
    int count() const { return (int)s.size(); }
};

// Climbs from w, which may itself be the shell, and gives null when no shell is found. For a
// combo's list this is the popup shell, not the main window.
Widget shell_of(Widget w)
{
    while (w && !XtIsShell(w))
        w = XtParent(w);
    return w;
}

// Gives the 1-based position of a single selected item, 0 for none and minus the count for
// several. DtNselectedPosition counts from 0, so a combo at position 1 gives 2 here. Motif
// allocates the array only when it reports success, hence the early return.
int list_selected(Widget list)
{
    int *pos = nullptr, n = 0;
    if (!XmListGetSelectedPos(list, &pos, &n))
        return 0;
    int r = n == 1 ? pos[0] : -n;
    XtFree((char *)pos);
    return r;
}

int width(Widget w)
{
    // XtVaGetValues writes as many bytes as the resource has, so the local must be a Dimension. It
    // is widened to int only on return.
    Dimension d = 0;
    XtVaGetValues(w, XmNwidth, &d, NULL);
    return d;
}

int height(Widget w)
{
    Dimension d = 0;
    XtVaGetValues(w, XmNheight, &d, NULL);
    return d;
}

// Translates the widget's origin (0,0) to root coordinates. The widget must be realized, since its
// window is the source of the translation.
void root_pos(Widget w, int *x, int *y)
{
    Window child;
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), 0, 0, x, y, &child);
}

TEST(ComboBox, EveryResourceTakesEffect)
{
    xtapp::Shell sh;
    Items items{"alpha", "beta", "a much longer item than the others"};
    XmString shown = XmStringCreateLocalized((char *)"shown by the program");
    Widget c = XtVaCreateManagedWidget("Combo1", dtComboBoxWidgetClass, sh.box,
                                       DtNcomboBoxType, 0, DtNupdateLabel, False,
                                       XmNlabelString, shown, XmNalignment, XmALIGNMENT_BEGINNING,
                                       XmNorientation, XmVERTICAL, XmNitems, items.table(),
                                       XmNitemCount, items.count(), XmNvisibleItemCount, 2,
                                       DtNselectedPosition, 1, NULL);
    // Freed as soon as the box is created, so the label checks below also show that the widget
    // does not depend on the caller's string.
    XmStringFree(shown);
    Widget label = XtNameToWidget(c, "Label");
    Widget list = XtNameToWidget(c, "*List");
    ASSERT_TRUE(label && XmIsLabel(label));
    ASSERT_TRUE(list && XmIsList(list));
    Widget pop = shell_of(list);
    ASSERT_TRUE(pop && pop != sh.shell);
    Boolean override = False;
    XtVaGetValues(pop, XmNoverrideRedirect, &override, NULL);
    // An override-redirect shell is left alone by the window manager, so the drop-down gets no
    // frame and stays where the box puts it.
    EXPECT_TRUE(override);

    EXPECT_EQ(label_text(label), "shown by the program");   // updateLabel False
    unsigned char align = 0;
    XtVaGetValues(label, XmNalignment, &align, NULL);
    EXPECT_EQ(align, XmALIGNMENT_BEGINNING);
    int count = 0, visible = 0;
    XtVaGetValues(list, XmNitemCount, &count, XmNvisibleItemCount, &visible, NULL);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(visible, 2);
    EXPECT_EQ(list_selected(list), 2);
    unsigned char dir = 0;
    XtVaGetValues(XtNameToWidget(c, "Arrow"), XmNarrowDirection, &dir, NULL);
    EXPECT_EQ(dir, XmARROW_DOWN);
    // The locals start at values the test does not expect, so a resource that was never written
    // cannot pass by accident.
    int pos = -1, type = -1;
    Boolean upd = True;
    XtVaGetValues(c, DtNselectedPosition, &pos, DtNcomboBoxType, &type, DtNupdateLabel, &upd, NULL);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(type, 0);
    EXPECT_FALSE(upd);

    // A program setting moves the list but leaves a program-set label.
    XtVaSetValues(c, DtNselectedPosition, 2, NULL);
    // The list counts from 1, so program position 2 is list item 3.
    EXPECT_EQ(list_selected(list), 3);
    EXPECT_EQ(label_text(label), "shown by the program");

    // The label is as wide as the widest item, in the label's own font.
    // Loaded by Motif, which keeps the font as long as a widget uses it.
    XmFontListEntry fe = XmFontListEntryLoad(app().dpy, (char *)"-misc-fixed-medium-r-normal--20-*",
                                             XmFONT_IS_FONT, (char *)XmFONTLIST_DEFAULT_TAG);
    // Appending copies the entry, so it is freed at once. The font list itself is kept until the
    // width has been measured with it.
    XmFontList fl = XmFontListAppendEntry(nullptr, fe);
    XmFontListEntryFree(&fe);
    XtVaSetValues(label, XmNfontList, fl, NULL);
    sh.show();
    Dimension lw = 0;
    XtVaGetValues(label, XmNwidth, &lw, NULL);
    // The third item is the longest of the three and is neither shown nor selected in the label.
    // The width must therefore come from the items, measured in the 20-pixel font set just above.
    EXPECT_GE(lw, XmStringWidth(fl, items.s[2]));
    testx::save_png(app().dpy, XtWindow(sh.shell), "platform-combo");
    XmFontListFree(fl);

    // Defaults differ from what the window sets, so the settings above
    // were not no-ops: centre alignment, horizontal, label follows.
    Widget d = XtVaCreateManagedWidget("Combo3", dtComboBoxWidgetClass, sh.box, XmNitems, items.table(),
                                       XmNitemCount, items.count(), DtNselectedPosition, 1, NULL);
    XtVaGetValues(XtNameToWidget(d, "Label"), XmNalignment, &align, NULL);
    EXPECT_EQ(align, XmALIGNMENT_CENTER);
    XtVaGetValues(XtNameToWidget(d, "Arrow"), XmNarrowDirection, &dir, NULL);
    EXPECT_EQ(dir, XmARROW_RIGHT);
    EXPECT_EQ(label_text(XtNameToWidget(d, "Label")), "beta");
    XtVaSetValues(d, DtNselectedPosition, 0, NULL);
    EXPECT_EQ(label_text(XtNameToWidget(d, "Label")), "alpha");
}

// The base for the pick tests. Building the combo is left to make() so that each test can choose
// the orientation and add siblings first. Every callback adds one entry to picks, so its size is
// the number of calls.
class ComboPick : public ::testing::Test {
protected:
    xtapp::Shell sh;
    Items items{"zero", "one", "two", "three", "four"};
    std::vector<Pick> picks;
    Widget combo = nullptr, list = nullptr, arrow = nullptr;

    // Starts at position 1, the item one, which the keyboard tests count from. The shell is shown
    // before the traversal because the arrow can take the focus only in a visible window.
    void make(unsigned char orientation)
    {
        combo = XtVaCreateManagedWidget("Combo2", dtComboBoxWidgetClass, sh.box, XmNorientation, orientation,
                                        XmNitems, items.table(), XmNitemCount, items.count(),
                                        XmNvisibleItemCount, 5, DtNselectedPosition, 1, NULL);
        XtAddCallback(combo, DtNselectionCallback, RecordPick, &picks);
        list = XtNameToWidget(combo, "*List");
        arrow = XtNameToWidget(combo, "Arrow");
        sh.show();
        XmProcessTraversal(arrow, XmTRAVERSE_CURRENT);
        settle();
    }
    // Looks at the popup shell rather than the list widget, since the shell is what is mapped and
    // unmapped.
    bool open() { return testx::viewable(shell_of(list)); }
    void key(KeySym k)
    {
        testx::key_tap(app().dpy, k);
        settle(80);
    }
    int selected()
    {
        int p = -1;
        XtVaGetValues(combo, DtNselectedPosition, &p, NULL);
        return p;
    }
    // Click the arrow; true when the list is open (and stays open).
    bool open_by_click()
    {
        testx::click_widget(arrow);
        testx::pump_until(app().app, [&] { return open(); });
        // A list that pops up and is closed again by the same click would satisfy the wait above.
        // Looking again after the pause catches that.
        settle(150);
        return open();
    }
    // Click the list's item at 1-based pos; wait for a pick to arrive.
    void click_item(int pos)
    {
        Position x, y;
        Dimension w, h;
        // XmListPosToBounds fails for an item that is scrolled out of view. The ASSERT then leaves
        // only this helper, so the calling test carries on and fails on its own count of picks.
        ASSERT_TRUE(XmListPosToBounds(list, pos, &x, &y, &w, &h));
        int rx, ry;
        root_pos(list, &rx, &ry);
        size_t before = picks.size();
        // Aims at the middle of the item. With the list at (100,200) and an item at (2,30) of size
        // 60 by 15, the click lands on (132,237).
        testx::click_root(app().dpy, rx + x + w / 2, ry + y + h / 2);
        // The result of the wait is not used, so callers must check picks themselves. The pause
        // that follows gives an unwanted second callback time to arrive.
        testx::pump_until(app().app, [&] { return picks.size() > before; });
        settle(150);
    }
};

TEST_F(ComboPick, PointerPickCallsOnceAndListOpensBelow)
{
    make(XmVERTICAL);
    ASSERT_TRUE(open_by_click());
    int cx, cy, lx, ly;
    root_pos(combo, &cx, &cy);
    root_pos(shell_of(list), &lx, &ly);
    // One pixel of overlap is allowed for shared borders: a box at y 100 with height 30 accepts a
    // list from y 129 downwards.
    EXPECT_GE(ly, cy + height(combo) - 1);   // vertical: below the box
    testx::save_root_png(app().dpy, "platform-combo-open");

    click_item(4);
    ASSERT_EQ(picks.size(), 1u);
    // The click used the list's 1-based position 4, while the callback and the resource both
    // report 3.
    EXPECT_EQ(picks[0].field, 3);
    EXPECT_EQ(picks[0].word3, 3);
    EXPECT_FALSE(open());
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(label_text(XtNameToWidget(combo, "Label")), "three");
}

// Open by a click and pick by a click, twice: the second drop-down stays
// open (the release that asked for it is not taken for a click outside),
// and re-picking the selected item calls back again.
TEST_F(ComboPick, PointerOpensAgainAfterAPointerPick)
{
    make(XmVERTICAL);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(open_by_click());
        click_item(3);
        ASSERT_EQ((int)picks.size(), round + 1);
        EXPECT_EQ(picks[round].field, 2);
        EXPECT_FALSE(open());
    }
}

TEST_F(ComboPick, KeyboardPicksOnlyOnReturnOrSpace)
{
    make(XmHORIZONTAL);
    key(XK_Down);
    ASSERT_TRUE(testx::pump_until(app().app, [&] { return open(); }));
    int cx, cy, lx, ly;
    root_pos(combo, &cx, &cy);
    root_pos(shell_of(list), &lx, &ly);
    EXPECT_GE(lx, cx + width(combo) - 1);    // horizontal: to the right
    settle(100);
    // The first Down only opened the list, with the cursor on the selected item at position 1.
    // These two move it to 3, which is what Return reports.
    key(XK_Down);
    key(XK_Down);
    EXPECT_TRUE(picks.empty());                        // moving is not picking
    key(XK_Return);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].field, 3);
    EXPECT_FALSE(open());

    key(XK_Down);                                      // reopen, leave with Escape
    ASSERT_TRUE(testx::pump_until(app().app, [&] { return open(); }));
    settle(100);
    // Up moves the cursor to position 2, and Escape must drop that move: no new pick, and the
    // selection still at 3.
    key(XK_Up);
    key(XK_Escape);
    EXPECT_FALSE(open());
    EXPECT_EQ(picks.size(), 1u);
    EXPECT_EQ(selected(), 3);

    key(XK_space);                                     // the arrow opens on Space
    ASSERT_TRUE(testx::pump_until(app().app, [&] { return open(); }));
    settle(100);
    key(XK_space);                                     // re-pick the same item
    // Space picks what the cursor is on. Getting 3 again shows that the reopened list starts from
    // the selection, not from the item left behind by Escape.
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[1].field, 3);
}

TEST_F(ComboPick, ProgramSettingsNeverCallBack)
{
    make(XmVERTICAL);
    XtVaSetValues(combo, DtNselectedPosition, 4, NULL);
    settle();
    EXPECT_EQ(list_selected(list), 5);
    Items fresh{"a", "b", "c"};
    // Position and items change in a single call. Position 2 must be applied to the new three
    // items, giving c, rather than checked against the old ones or reset.
    XtVaSetValues(combo, DtNselectedPosition, 2, XmNitems, fresh.table(), XmNitemCount, fresh.count(), NULL);
    settle();
    EXPECT_EQ(selected(), 2);                          // not lost with the items
    EXPECT_EQ(list_selected(list), 3);
    EXPECT_EQ(label_text(XtNameToWidget(combo, "Label")), "c");
    // Taking away all the items is allowed while position 0 is set, and it must not call back
    // either.
    XtVaSetValues(combo, XmNitems, nullptr, XmNitemCount, 0, DtNselectedPosition, 0, NULL);
    settle();
    EXPECT_EQ(selected(), 0);
    EXPECT_TRUE(picks.empty());

    // Clicking outside the open list closes it without a pick.
    XtVaSetValues(combo, XmNitems, items.table(), XmNitemCount, items.count(), NULL);
    ASSERT_TRUE(open_by_click());
    // The point has to lie outside both the box and the open list, so keep it clear of the window
    // if the layout grows.
    testx::click_root(app().dpy, 1200, 1000);
    ASSERT_TRUE(testx::pump_until(app().app, [&] { return !open(); }));
    settle(100);
    EXPECT_TRUE(picks.empty());
}

struct FocusSeen {
    int in = 0;
    int mode = -1, detail = -1;
};

void RecordFocus(Widget, XtPointer client, XEvent *ev, Boolean *)
{
    auto *f = (FocusSeen *)client;
    // FocusChangeMask delivers FocusOut as well, so only FocusIn is counted. Mode and detail are
    // those of the latest one.
    if (ev->type == FocusIn) {
        f->in++;
        f->mode = ev->xfocus.mode;
        f->detail = ev->xfocus.detail;
    }
}

// Focus handlers on the box itself (the window's mini-help) see the focus
// come to the box, although the arrow inside holds it.
TEST_F(ComboPick, FocusEventsReachTheBox)
{
    // make() leaves the focus on the combo's arrow. A second control is needed to take it away, so
    // that coming back produces a FocusIn.
    Widget other = XtVaCreateManagedWidget("other", xmArrowButtonWidgetClass, sh.box, NULL);
    make(XmVERTICAL);
    FocusSeen seen;
    XtAddEventHandler(combo, FocusChangeMask, False, RecordFocus, &seen);
    XmProcessTraversal(other, XmTRAVERSE_CURRENT);
    settle();
    // Drops what the set-up and the move away may have recorded, so the count of 1 below belongs
    // to the one traversal back to the box.
    seen = FocusSeen{};
    XmProcessTraversal(combo, XmTRAVERSE_CURRENT);
    settle();
    EXPECT_EQ(XmGetFocusWidget(sh.shell), arrow);
    EXPECT_EQ(seen.in, 1);
    EXPECT_EQ(seen.mode, NotifyNormal);
    EXPECT_EQ(seen.detail, NotifyAncestor);
}

int other_activations = 0;
// A click on another control of the window while the list is open closes
// the list without a pick.
TEST_F(ComboPick, ClickOnTheWindowClosesTheList)
{
    Widget other = XtVaCreateManagedWidget("otherButton", xmArrowButtonWidgetClass, sh.box, NULL);
    other_activations = 0;
    // A lambda converts to an Xt callback only when it captures nothing, so the count lives at
    // namespace scope and is reset just before.
    XtAddCallback(other, XmNactivateCallback, [](Widget, XtPointer, XtPointer) { other_activations++; }, nullptr);
    make(XmVERTICAL);
    ASSERT_TRUE(open_by_click());
    testx::click_widget(other);
    EXPECT_TRUE(testx::pump_until(app().app, [&] { return !open(); }));
    settle(100);
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(other_activations, 0);                   // the closing click is swallowed
}

int escapes_seen = 0;
void EscapeEH(Widget, XtPointer, XEvent *ev, Boolean *)
{
    if (ev->type == KeyPress && XLookupKeysym(&ev->xkey, 0) == XK_Escape)
        escapes_seen++;
}

// Escape in the open list closes only the list, even when the window has
// grabbed Escape for itself; once closed, the window's grab works again.
TEST_F(ComboPick, EscapeInTheListStaysInTheList)
{
    // AnyModifier keeps the grab working with any lock state. Xt accepts a grab on a widget
    // without a window and sets it when the widget is realized, so the order against make() does
    // not matter.
    XtGrabKey(sh.shell, XKeysymToKeycode(app().dpy, XK_Escape), AnyModifier, False, GrabModeAsync,
              GrabModeAsync);
    // A raw handler does not add to the events the window selects. At the head of the list it sees
    // each key press dispatched to the shell before the shell's other handlers do.
    XtInsertRawEventHandler(sh.shell, KeyPressMask, False, EscapeEH, nullptr, XtListHead);
    make(XmVERTICAL);
    escapes_seen = 0;
    key(XK_Down);
    ASSERT_TRUE(testx::pump_until(app().app, [&] { return open(); }));
    settle(100);
    key(XK_Escape);
    EXPECT_FALSE(open());
    EXPECT_EQ(escapes_seen, 0);
    key(XK_Escape);                                   // now it is the window's
    EXPECT_EQ(escapes_seen, 1);
    EXPECT_TRUE(picks.empty());
}

// ---------------------------------------------------------------- spin box

struct Activations {
    int count = 0;
    int position = -1;
};

// Takes the position from the call data rather than the widget, so the test checks what a window's
// own callback would be given.
void RecordActivate(Widget, XtPointer client, XtPointer call)
{
    auto *a = (Activations *)client;
    a->count++;
    a->position = ((DtSpinBoxCallbackStruct *)call)->position;
}

// The common numeric spin box: range 1 to 300, starting at 10, step 1. A maximum length of 3 is
// just enough for the largest value.
Widget make_spin(Widget parent, const char *name)
{
    return XtVaCreateManagedWidget(name, dtSpinBoxWidgetClass, parent, XmNcolumns, 3,
                                   XmNeditMode, XmSINGLE_LINE_EDIT, XmNmaxLength, 3,
                                   DtNspinBoxChildType, 0, DtNposition, 10, DtNminimumValue, 1,
                                   DtNmaximumValue, 300, DtNincrementValue, 1, NULL);
}

int spin_position(Widget spin)
{
    int p = -1;
    XtVaGetValues(spin, DtNposition, &p, NULL);
    return p;
}

TEST(SpinBox, EveryResourceTakesEffect)
{
    xtapp::Shell sh;
    Widget spin = make_spin(sh.box, "spin_width");
    // The text child is found by the spin box's name with _TF added, so the name given to
    // make_spin must match the one looked up.
    Widget tf = XtNameToWidget(spin, "spin_width_TF");
    ASSERT_TRUE(tf && XmIsTextField(tf));
    sh.show();
    EXPECT_TRUE(XtIsSubclass(spin, xmSpinBoxWidgetClass));
    EXPECT_EQ(field_text(tf), "10");
    short cols = 0;
    int maxlen = 0, mn = 0, mx = 0, inc = 0, pos = 0;
    unsigned char type = 0;
    Boolean wrap = True;
    // Read from the text child, not from the spin box: in Motif's spin box the range, step and
    // position are constraint resources of the child. This shows that the Dt settings are passed
    // down. Each local has the resource's own type, as in width().
    XtVaGetValues(tf, XmNcolumns, &cols, XmNmaxLength, &maxlen, XmNspinBoxChildType, &type,
                  XmNminimumValue, &mn, XmNmaximumValue, &mx, XmNincrementValue, &inc,
                  XmNposition, &pos, XmNwrap, &wrap, NULL);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(maxlen, 3);
    EXPECT_EQ(type, XmNUMERIC);      // child type 0 is numeric
    EXPECT_EQ(mn, 1);
    EXPECT_EQ(mx, 300);
    EXPECT_EQ(inc, 1);
    EXPECT_EQ(pos, 10);
    EXPECT_FALSE(wrap);
    EXPECT_EQ(spin_position(spin), 10);

    XtVaSetValues(spin, DtNposition, 42, NULL);
    EXPECT_EQ(field_text(tf), "42");
    XtVaSetValues(spin, DtNposition, 400, NULL);     // clamped to the maximum
    EXPECT_EQ(field_text(tf), "300");
    EXPECT_EQ(spin_position(spin), 300);
    // Lowering the maximum below the current value pulls the position along, here from 300 to 50.
    XtVaSetValues(spin, DtNmaximumValue, 50, NULL);
    EXPECT_EQ(spin_position(spin), 50);

    // Child type 1 is the string kind.
    Items words{"low", "high"};
    Widget s2 = XtVaCreateManagedWidget("spin_word", dtSpinBoxWidgetClass, sh.box, DtNspinBoxChildType, 1,
                                        DtNvalues, words.table(), DtNnumValues, 2, DtNposition, 1, NULL);
    Widget tf2 = XtNameToWidget(s2, "spin_word_TF");
    ASSERT_TRUE(tf2);
    settle();
    XtVaGetValues(tf2, XmNspinBoxChildType, &type, NULL);
    EXPECT_EQ(type, XmSTRING);
    // Position 1 picks the second string, so positions count from 0 for the string kind.
    EXPECT_EQ(field_text(tf2), "high");
}

TEST(SpinBox, TypedNumberIsThePositionAndArrowsStopAtLimits)
{
    xtapp::Shell sh;
    Widget spin = make_spin(sh.box, "spin_height");
    Widget tf = XtNameToWidget(spin, "spin_height_TF");
    Activations acts;
    XtAddCallback(spin, DtNactivateCallback, RecordActivate, &acts);
    sh.show();
    XmProcessTraversal(tf, XmTRAVERSE_CURRENT);
    settle();

    // Emptied first so the typed digits stand alone. After the starting 10 they would run into the
    // three-character limit.
    XmTextFieldSetString(tf, (char *)"");
    testx::type_text(app().dpy, "25");
    settle();
    EXPECT_EQ(field_text(tf), "25");
    EXPECT_EQ(spin_position(spin), 25);              // read back from the text
    testx::key_tap(app().dpy, XK_Return);
    settle();
    EXPECT_EQ(acts.count, 1);
    EXPECT_EQ(acts.position, 25);

    // Sets the text behind the spin box's back, whose last known position is 25. Up must read the
    // text first: 299 is right, 26 would mean the old position was used.
    XmTextFieldSetString(tf, (char *)"298");
    testx::key_tap(app().dpy, XK_Up);               // spins from the typed 298
    settle(100);
    EXPECT_EQ(field_text(tf), "299");
    // From 299 the first press reaches 300 and the other two must do nothing. With wrapping they
    // would continue at the minimum.
    for (int i = 0; i < 3; i++)
        testx::key_tap(app().dpy, XK_Up);
    settle(100);
    EXPECT_EQ(field_text(tf), "300");               // no wrap round to 1
    EXPECT_EQ(spin_position(spin), 300);
    EXPECT_EQ(acts.count, 1);                        // arrows do not activate
    testx::save_png(app().dpy, XtWindow(sh.shell), "platform-spin");
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new testx::XvfbEnvironment(false));
    return RUN_ALL_TESTS();
}
