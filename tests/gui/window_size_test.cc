// The setup window in this process under Xvfb.  The monitor size controls.
#include "window_support.h"

#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

using namespace guitest;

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
    EXPECT_EQ(ci.edit.changed, 1);
    EXPECT_EQ(ci.edit.saved, 0);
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
    ci.edit.changed = 0;
    Pick(ci.cm_size_combo, 2);
    EXPECT_EQ(ci.edit.changed, 0);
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
