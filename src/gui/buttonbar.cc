// The button bar: its buttons as a table, built and laid out once.
#include <Xm/Form.h>
#include <Xm/PushB.h>

#include "vga.h"
#include "xmutil.h"

using gui::Args;
using gui::XmStr;

namespace {

// The button bar, in bar order.
struct ButtonDef {
    const char *name;
    const char *label;
    const char *mnemonic;
    // Slot in mini_help_array for this button's help text; the same number goes to MiniHelpEH as
    // client data.
    int help_index;
    const char *help_text;
    XtCallbackProc activate;
    // Must match how the callback reads its client data: ResetToPriorQuorconfig and RestoreStdVga
    // go through ValueOf and need the widget, while Quit and HelpCB go through WindowOf.
    bool gets_option_menu;      // client data: the window and the View menu
};
// The order is relied on elsewhere: rows 0 and 1 are what DisableEditButtons greys out, Apply goes
// between rows 1 and 2, and row i uses mnemonic slot MNE_TEST + i.
const ButtonDef bar_defs[6] = {
    {"test", TXT_TEST, TXT_TEST_MNE, HELP_TEST, TXT_HELP_TEST, Test, false},
    {"save", TXT_SAVE, TXT_SAVE_MNE, HELP_SAVE, TXT_HELP_SAVE, Save, false},
    {"restore", TXT_STDVGA, TXT_STDVGA_MNE, HELP_STDVGA, TXT_HELP_STDVGA,
     RestoreStdVga, true},
    {"reset", TXT_RESET, TXT_RESET_MNE, HELP_RESET, TXT_HELP_RESET,
     ResetToPriorQuorconfig, true},
    {"cancel", TXT_CANCEL, TXT_CANCEL_MNE, HELP_CANCEL, TXT_HELP_CANCEL, Quit,
     false},
    {"help", TXT_HELP, TXT_HELP_MNE, HELP_HELP, TXT_HELP_HELP, HelpCB, false},
};
constexpr int kButtons = sizeof bar_defs / sizeof bar_defs[0];
Widget bar_buttons[kButtons];

}  // namespace

// Fills the caller's mnemonic entries from MNE_TEST on, one per row, but does not register them
// here.
void BuildButtonBar(Widget rc1, Widget option_menu, DmMnemonicInfoRec *mne) {
    Widget bar = gui::CreateManaged(xmFormWidgetClass, "bar_form", rc1,
                                    {{XmNhorizontalSpacing, rsc_table.barHorizSp}});
    Widget prev = nullptr;
    for (int i = 0; i < kButtons; i++) {
        const ButtonDef &d = bar_defs[i];
        XmStr label(ggt(d.label));
        Args a{{XmNrecomputeSize, False},
               {XmNlabelString, (XmString)label},
               {XmNleftAttachment, prev ? XmATTACH_WIDGET : XmATTACH_FORM}};
        if (prev) a.add(XmNleftWidget, prev);
        Widget b = gui::CreateManaged(xmPushButtonWidgetClass, d.name, bar, a);
        SetMnemonic(&mne[MNE_TEST + i], b, d.mnemonic,
                    DM_B_MNE_ACTIVATE_BTN | DM_B_MNE_GET_FOCUS);
        mini_help_array[d.help_index] = ggt(d.help_text);
        XtAddEventHandler(b, FocusChangeMask, False, MiniHelpEH,
                          the_window.WithValue(d.help_index));
        XtAddCallback(b, XmNactivateCallback, d.activate,
                      d.gets_option_menu ? the_window.WithWidget(option_menu)
                                         : (XtPointer)&the_window);
        bar_buttons[i] = b;
        prev = b;
    }
    // Runs after the loop because it needs both neighbours: Apply attaches to Save, and the third
    // button is re-attached to Apply.
    CreateApplyButton(bar, bar_buttons[1], bar_buttons[2]);
}

// The null check lets this run before the bar is built. Apply is not in bar_buttons, so it is
// switched off separately.
void DisableEditButtons(void) {
    for (Widget b : {bar_buttons[0], bar_buttons[1]})   // Test, Save
        if (b) XtSetSensitive(b, False);
    SetApplyViewOnly();
}

void LayoutButtonBar() {
    CurrInfo &ci = *infoptr;
    Widget bar = XtNameToWidget(ci.toplevel, "*bar_form");
    Widget form = XtParent(XtParent(ci.inch_size_combo));   // "form"
    Dimension w_top = gui::GetValue<Dimension>(ci.toplevel, XmNwidth);
    Dimension w_bar = gui::GetValue<Dimension>(bar, XmNwidth);
    Dimension w_vendor = gui::GetValue<Dimension>(ci.vendor_combo, XmNwidth);
    Dimension w_form = gui::GetValue<Dimension>(form, XmNwidth);
    // Six buttons have five gaps; Apply's width and its own gap come from ApplyBarWidth. With
    // spacing 10, six buttons of 80 and Apply at 70, l is 50 + 480 + 80 = 610.
    Dimension l = (Dimension)(5 * rsc_table.barHorizSp);
    for (Widget b : bar_buttons)
        l = (Dimension)(l + gui::GetValue<Dimension>(b, XmNwidth));
    l = (Dimension)(l + ApplyBarWidth());
    int screen_w = WidthOfScreen(XtScreen(ci.toplevel));
    int offset;
    // Centred only if the bar is no wider than the wider of form and vendor combo, and the window
    // plus extraSpace is narrower than the screen. A window of 800 with l at 610 gives offset 95.
    if (w_bar <= (w_form > w_vendor ? w_form : w_vendor) &&
        w_top + rsc_table.extraSpace < screen_w)
        offset = ((int)w_top - (int)l) / 2;
    else
        offset = rsc_table.fbLeftOffset;
    // Moving the first button moves the whole row, since each later button is attached to the one
    // on its left.
    XtVaSetValues(bar_buttons[0], XmNrecomputeSize, False, XmNleftOffset,
                  offset, nullptr);
    bar_form_conf_data.first_button = bar_buttons[0];
    bar_form_conf_data.width = l;
    XtAddEventHandler(bar, StructureNotifyMask, False, TrackBarFormConfEH, &the_window);
}
