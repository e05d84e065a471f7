// The monitor size: the two size lists, the inch/cm switch, width and height.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <Xm/LabelG.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include "dt_widgets.h"
#include "vga.h"
#include "xmutil.h"

using gui::Args;
using gui::XmStr;

namespace {

// Keeps the monitor size in CurrInfo and in its widgets in step. There is one size list for inches
// and one for centimetres, with the same positions, and size_unit tells which of them is in use. A
// listed pick sets width and height and hides the spin boxes, while SIZE_OTHER shows them, and a
// number entered there passes through clamp_size before it is stored. Switching the unit swaps the
// lists and converts both numbers. The trampolines at the end turn client and call data into
// arguments for the SetupWindow methods.
Widget CurrentSizeCombo(const CurrInfo &ci) {
    return ci.size_unit == UNIT_INCH ? ci.inch_size_combo : ci.cm_size_combo;
}

// Managing all four in one call lets the parent lay them out once instead of four times.
void ShowSpinBoxes(const CurrInfo &ci, bool show) {
    Widget ws[] = {ci.width_spin, ci.width_label, ci.height_spin, ci.height_label};
    if (show)
        XtManageChildren(ws, 4);
    else
        XtUnmanageChildren(ws, 4);
}

// One labelled spin box of the "Other" size.
void CreateSpin(Widget parent, const char *label_name, const char *label_id,
                const char *mne_id, const char *spin_name, int help_index,
                const char *help_id, long which, Widget *label_out,
                Widget *spin_out, Widget *text_out, DmMnemonicInfoRec *mne) {
    XmStr lab(ggt(label_id));
    *label_out = gui::Create(xmLabelGadgetClass, label_name, parent,
                             {{XmNlabelString, (XmString)lab}});
    // Label and spin box are made with Create and not CreateManaged: ShowSpinBoxes brings them up
    // once "Other" is picked.
    Widget spin = gui::Create(dtSpinBoxWidgetClass, spin_name, parent,
                              {{DtNposition, 10},
                               {DtNminimumValue, 1},
                               {DtNmaximumValue, 300},
                               {DtNincrementValue, 1},
                               {DtNspinBoxChildType, DtNUMERIC},
                               {XmNcolumns, 3},
                               {XmNeditMode, XmSINGLE_LINE_EDIT},
                               {XmNmaxLength, 3}});
    // The text field inside the spin box carries the box's name plus "_TF", so "spin_width" has
    // "spin_width_TF".
    std::string tf = std::string(spin_name) + "_TF";
    Widget text = XtNameToWidget(spin, tf.c_str());
    *spin_out = spin;
    *text_out = text;
    mini_help_array[help_index] = ggt(help_id);
    if (text) {
        XtAddEventHandler(text, FocusChangeMask, False, MiniHelpEH,
                          the_window.WithValue(help_index));
        XtAddCallback(text, XmNlosingFocusCallback, GetMonitorTextField,
                      the_window.WithValue(which));
    }
    // The arrows report here and typed text reports when the field loses the focus; both lead to
    // GetMonitorTextField with the same value of which.
    XtAddCallback(spin, DtNactivateCallback, GetMonitorTextField,
                  the_window.WithValue(which));
    SetMnemonic(mne, spin, mne_id, DM_B_MNE_GET_FOCUS, nullptr, nullptr,
                *label_out);
}

Widget CreateUnitToggle(Widget parent, const char *name, const char *label_id,
                        const char *mne_id, long unit, int help_index,
                        const char *help_id, DmMnemonicInfoRec *mne) {
    XmStr lab(ggt(label_id));
    // XmONE_OF_MANY gives the toggle its radio look. That one of the two is set at a time is the
    // work of SetInchOrCm.
    Widget t = gui::CreateManaged(xmToggleButtonWidgetClass, name, parent,
                                  {{XmNlabelString, (XmString)lab},
                                   {XmNindicatorType, XmONE_OF_MANY},
                                   {XmNset, unit == UNIT_INCH}});
    XtPointer data = the_window.WithValue(unit);
    XtAddCallback(t, XmNvalueChangedCallback, SetInchOrCm, data);
    mini_help_array[help_index] = ggt(help_id);
    XtAddEventHandler(t, FocusChangeMask, False, MiniHelpEH,
                      the_window.WithValue(help_index));
    SetMnemonic(mne, t, mne_id, DM_B_MNE_GET_FOCUS | DM_B_MNE_ACTIVATE_CB,
                SetInchOrCm, data);
    return t;
}

}  // namespace

Widget CreateMonitorComboBox(Widget parent, const char *const *table,
                             XtCallbackProc cb) {
    // The table must have at least SIZE_COUNT text ids, in the order of the size positions,
    // because the picked position goes straight to GetMonitorSize.
    XmString items[SIZE_COUNT];
    for (int i = 0; i < SIZE_COUNT; i++)
        items[i] = XmStringCreateLocalized(ggt(table[i]));
    Widget combo = gui::CreateManaged(dtComboBoxWidgetClass, "Combo3", parent,
                                      {{DtNcomboBoxType, DtDROP_DOWN_LIST},
                                       {XmNalignment, XmALIGNMENT_BEGINNING},
                                       {XmNitems, items},
                                       {XmNitemCount, SIZE_COUNT},
                                       {XmNvisibleItemCount, SIZE_COUNT}});
    for (XmString s : items) XmStringFree(s);
    XtAddCallback(combo, DtNselectionCallback, cb, &the_window);
    // Both size lists share this help text, so the second call finds it set.
    if (!mini_help_array[HELP_SIZE]) mini_help_array[HELP_SIZE] = ggt(TXT_HELP_SIZE);
    XtAddEventHandler(combo, FocusChangeMask, False, MiniHelpEH,
                      the_window.WithValue(HELP_SIZE));
    Widget list = XtNameToWidget(combo, "*List");
    if (list) DisableComboListDrag(list);
    return combo;
}

void SetupWindow::GetMonitorSize(int pos, bool force) {
    CurrInfo &ci = curr_info;
    if (pos < 0 || pos >= SIZE_COUNT) return;
    // A repeated pick changes nothing. With force the size is applied again, as is needed when the
    // picked output changes but the position stays the same.
    if (pos == ci.size_choice && !force) return;
    if (pos == SIZE_OTHER) {
        // Reset arrives here without a pick: the list must say "Other" too.
        XtVaSetValues(CurrentSizeCombo(ci), DtNselectedPosition, pos, nullptr);
        ShowOtherFields();
        XmProcessTraversal(CurrentSizeCombo(ci), XmTRAVERSE_CURRENT);
        // Picked up by MiniHelpEH: the next plain FocusIn moves the focus on to the width box,
        // once the combo box has finished its own focus change.
        this_focus_widget = ci.width_spin;
    } else {
        setup::MonitorSize size = setup::listed_size(pos, ci.size_unit);
        ci.mon_width = size.width;
        ci.mon_height = size.height;
        XtVaSetValues(CurrentSizeCombo(ci), DtNselectedPosition, pos, nullptr);
        if (XtIsManaged(ci.width_spin)) ShowSpinBoxes(ci, false);
    }
    // Runs even if a caller merely wants to show a size; ShowPickedInControls therefore saves the
    // edit state and puts it back.
    ci.edit.edited();
    ci.size_choice = pos;
}

// The numbers are filled in before the boxes are shown, so they never appear with old contents.
void ShowOtherFields() {
    CurrInfo &ci = *infoptr;
    ShowTextField(ci.width_text, ci.width_spin, ci.mon_width);
    ShowTextField(ci.height_text, ci.height_spin, ci.mon_height);
    ShowSpinBoxes(ci, true);
}

void CreateTextWidgets(Widget parent, DmMnemonicInfoRec *width_mne,
                       DmMnemonicInfoRec *height_mne) {
    CurrInfo &ci = *infoptr;
    CreateSpin(parent, "width", TXT_WIDTH, TXT_WIDTH_MNE, "spin_width", HELP_WIDTH,
               TXT_HELP_WIDTH, 1, &ci.width_label, &ci.width_spin, &ci.width_text,
               width_mne);
    CreateSpin(parent, "height_label", TXT_HEIGHT, TXT_HEIGHT_MNE, "spin_height",
               HELP_HEIGHT, TXT_HELP_HEIGHT, 2, &ci.height_label, &ci.height_spin,
               &ci.height_text, height_mne);
}

void SetupWindow::GetMonitorTextField(Widget w, bool width) {
    CurrInfo &ci = curr_info;
    Widget text = width ? ci.width_text : ci.height_text;
    char *s = XmTextFieldGetString(text);
    // An emptied field is no entry: the stored size stays as it was.
    if (!s || !*s) {
        XtFree(s);
        return;
    }
    // Text without a number reads as 0 in atoi. The clamped value is written back, so the field
    // shows what was stored and not what was typed.
    int v = setup::clamp_size(ci.size_unit, atoi(s));
    XtFree(s);
    (width ? ci.mon_width : ci.mon_height) = v;
    ShowTextField(text, w, v);
    ci.edit.edited();
}

void ShowTextField(Widget text, Widget spin, int value) {
    char buf[16];
    snprintf(buf, sizeof buf, "%d", value);
    XmTextFieldSetString(text, buf);
    XmTextFieldShowPosition(text, 0);
    // The spin box keeps a position of its own, from which its arrows count on.
    XtVaSetValues(spin, DtNposition, value, nullptr);
}

void CreateMonitorRadioBox(Widget parent, DmMnemonicInfoRec *inch_mne,
                           DmMnemonicInfoRec *cm_mne) {
    CurrInfo &ci = *infoptr;
    ci.inch_toggle = CreateUnitToggle(parent, "inch", TXT_INCH, TXT_INCH_MNE,
                                      UNIT_INCH, HELP_INCH, TXT_HELP_INCH, inch_mne);
    ci.cm_toggle = CreateUnitToggle(parent, "cm", TXT_CM, TXT_CM_MNE, UNIT_CM,
                                    HELP_CM, TXT_HELP_CM, cm_mne);
}

// A click on the unit already in use arrives with set false; it passes the first test, the toggles
// are put right again, and the second test ends the call before anything is converted.
void SetupWindow::SetInchOrCm(int unit, bool set) {
    CurrInfo &ci = curr_info;
    if (unit == ci.size_unit && set) return;
    int old = ci.size_unit;
    ci.size_unit = unit;
    // The last argument, False, suppresses the value-changed callback, which would otherwise call
    // this method again.
    XmToggleButtonSetState(ci.inch_toggle, unit == UNIT_INCH, False);
    XmToggleButtonSetState(ci.cm_toggle, unit == UNIT_CM, False);
    if (unit == old) return;
    Widget old_list = old == UNIT_INCH ? ci.inch_size_combo : ci.cm_size_combo;
    Widget new_list = CurrentSizeCombo(ci);
    XtUnmanageChild(old_list);
    // The position carries over as it is, because both lists name the same sizes in the same
    // order.
    XtVaSetValues(new_list, DtNselectedPosition, ci.size_choice, nullptr);
    XtManageChild(new_list);
    UpdateTextFields(ci.width_spin, ci.width_text, unit, &ci.mon_width);
    UpdateTextFields(ci.height_spin, ci.height_text, unit, &ci.mon_height);
}

// Here unit is the one to convert into; the number still standing in the field is in the other.
// Field, spin box and *result all receive the converted value.
void UpdateTextFields(Widget spin, Widget text, int unit, int *result) {
    char *s = XmTextFieldGetString(text);
    int v = s ? atoi(s) : 0;
    XtFree(s);
    v = unit == UNIT_INCH ? setup::to_inches(v) : setup::to_cm(v);
    ShowTextField(text, spin, v);
    *result = v;
}

// ---- the trampolines ----

void GetMonitorSize(Widget, XtPointer client, XtPointer call) {
    WindowOf(client).GetMonitorSize(static_cast<DtComboBoxCallbackStruct *>(call)->item_position);
}

void GetMonitorTextField(Widget w, XtPointer client, XtPointer) {
    const WindowValue &v = ValueOf(client);
    // CreateTextWidgets gives 1 to the width box and 2 to the height box.
    v.window->GetMonitorTextField(w, v.value == 1);
}

void SetInchOrCm(Widget, XtPointer client, XtPointer call) {
    const WindowValue &v = ValueOf(client);
    auto *cbs = static_cast<XmToggleButtonCallbackStruct *>(call);
    // Without call data set counts as false, and SetInchOrCm still switches if the unit differs
    // from the current one.
    v.window->SetInchOrCm((int)v.value, cbs && cbs->set);
}
