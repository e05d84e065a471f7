// The mode list, the detected-hardware lines and the video memory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include "dt_widgets.h"
#include "vga.h"
#include "xmutil.h"

using gui::Args;
using gui::XmStr;

// Fills the mode list, keeps the video memory choice and builds the rows for detected hardware.
// CreateModeResolutionList must run before UpdateModeResolutionList, which needs its header label,
// combo box and title widths. A picked mode goes through the trampoline to UpdateChoice, which
// records it and has CheckMemsizeNeeded compare its need with the chosen memory; a result of 1
// posts the warning. RESO_LEN holds the column widths now in use, and mem_info ties each memory
// size to its toggle.
int RESO_LEN[3];
Widget hdr2;
namespace {

// The widths of the titles alone. Each refill starts from these and not from RESO_LEN, so the
// widths of the previous list do not carry over.
int ORG_RESO_LEN[3];
// Makes the first refill write the header even if no column had to be widened.
bool first_time = true;
Widget mem_form;

}  // namespace

// Looks a row up by its size, since the list can hold sizes besides the usual ones. The result is
// -1 if no row has that size, so it must be tested before it is used as an index.
int MemInfoRow(int kb) {
    for (size_t i = 0; i < mem_info.size(); i++)
        if (mem_info[i].kilobytes == kb) return (int)i;
    return -1;
}

void UpdateMemoryRow(void) {
    CurrInfo &ci = *infoptr;
    // Without the memory row or a picked entry there is nothing to decide, and the row keeps its
    // state.
    if (!mem_form || ci.vendor_index < 0) return;
    XtSetSensitive(mem_form, setup::asks_memory(vendordata[ci.vendor_index]));
}

void CreateModeResolutionList(Widget parent, ModeEntry **, int,
                              DmMnemonicInfoRec *mne) {
    CurrInfo &ci = *infoptr;
    setup::mode_title_widths(ORG_RESO_LEN);
    memcpy(RESO_LEN, ORG_RESO_LEN, sizeof RESO_LEN);

    // The header uses the same fixed font as the list, so that columns padded with blanks line up
    // under their titles.
    hdr2 = gui::CreateManaged(xmLabelGadgetClass, "Hdr2", parent,
                              {{XmNfontList, rsc_table.thisFixedFont},
                               {XmNalignment, XmALIGNMENT_BEGINNING}});
    Widget form2 = gui::CreateManaged(xmFormWidgetClass, "form2", parent);
    Widget combo = gui::CreateManaged(
        dtComboBoxWidgetClass, "Combo2", form2,
        {{XmNvisibleItemCount, 1},
         {DtNcomboBoxType, DtDROP_DOWN_LIST},
         {XmNalignment, XmALIGNMENT_BEGINNING},
         {XmNorientation, XmVERTICAL},
         {XmNtopAttachment, XmATTACH_FORM},
         {XmNleftAttachment, XmATTACH_FORM},
         {XmNbottomAttachment, XmATTACH_FORM}});
    ci.mode_combo = combo;
    // The list is a child inside the combo box, found by name. The lookup can yield null, which is
    // why its uses are guarded.
    ci.mode_list = XtNameToWidget(combo, "*List");
    Widget label = XtNameToWidget(combo, "Label");
    if (label) XtVaSetValues(label, XmNfontList, rsc_table.thisFixedFont, nullptr);
    if (ci.mode_list)
        XtVaSetValues(ci.mode_list, XmNfontList, rsc_table.thisFixedFont, nullptr);

    SetMnemonic(mne, combo, TXT_MODE_MNE, DM_B_MNE_GET_FOCUS, nullptr, nullptr,
                hdr2);
    mini_help_array[HELP_MODE] = ggt(TXT_HELP_MODE);
    XtAddEventHandler(combo, FocusChangeMask, False, MiniHelpEH,
                      the_window.WithValue(HELP_MODE));
    XtAddCallback(combo, DtNselectionCallback, UpdateChoice, &the_window);
    if (ci.mode_list) DisableComboListDrag(ci.mode_list);
}

void SetupWindow::UpdateModeResolutionList(ModeEntry **modes, int count) {
    CurrInfo &ci = curr_info;
    int selected = setup::configured_mode(modes, count);
    ci.mode_index = selected;

    // The columns are as wide as their widest text.
    setup::ModeLines ml = setup::mode_lines(modes, count, ORG_RESO_LEN);
    memcpy(RESO_LEN, ml.widths, sizeof RESO_LEN);
    // The header is left alone if the columns still fit. A rewrite also resets
    // pre_install_has_been_run, so this condition decides more than the look of the title.
    bool rewrite = count == 0 || first_time || ml.widened;
    std::vector<XmString> items;
    for (const std::string &line : ml.lines)
        items.push_back(XmStringCreateLocalized(const_cast<char *>(line.c_str())));

    if (rewrite) {
        first_time = false;
        pre_install_has_been_run = 0;
        XmStr hs(setup::mode_header(RESO_LEN).c_str());
        XtVaSetValues(hdr2, XmNlabelString, (XmString)hs, nullptr);
    }

    int visible = gui::ListRows(ci.mode_combo, rsc_table.thisFixedFont, count);
    // An empty list is passed as null items with a count of 0; the placeholder text is set further
    // down.
    XtVaSetValues(ci.mode_combo, DtNselectedPosition, selected, XmNitemCount,
                  count, XmNitems, count ? items.data() : nullptr,
                  XmNvisibleItemCount, visible, nullptr);
    if (count > 0) {
        // The combo box counts positions from 0 and XmList from 1: selected 4 is list position 5.
        if (ci.mode_list) XmListSetKbdItemPos(ci.mode_list, selected + 1);
        for (XmString s : items) XmStringFree(s);
    } else {
        XmStr ls(setup::mode_placeholder(RESO_LEN).c_str());
        XtVaSetValues(ci.mode_combo, XmNlabelString, (XmString)ls, nullptr);
    }
}

void SetupWindow::UpdateChoice(Widget w, int pos) {
    CurrInfo &ci = curr_info;
    // Keeps a position outside the current list from being stored and later used as an index into
    // modedata.
    if (pos < 0 || pos >= ci.mode_count) return;
    // Picking the same mode again is no new choice, but the memory check below still runs and can
    // post its warning again.
    if (pos != ci.mode_index) {
        ci.edit.new_choice();
        ci.mode_index = pos;
    }
    if (CheckMemsizeNeeded(pos, 1) == 1) PostMemoryWarningDialog3(w, pos);
}

int CheckMemsizeNeeded(int mode_index, int) {
    CurrInfo &ci = *infoptr;
    if (mode_index < 0 || mode_index >= ci.mode_count || !modedata[mode_index])
        return 0;
    const ModeEntry *m = modedata[mode_index];
    // Stored before the vendor test, so that mem_needed fits the mode even where the entry asks
    // for no memory and the result is 0.
    ci.mem_needed = setup::mem_needed(m);
    if (ci.vendor_index >= 0 && !setup::asks_memory(vendordata[ci.vendor_index])) return 0;
    return setup::check_memory(m, ci.mem_choice);
}

void PostMemoryWarningDialog3(Widget w, int mode_index) {
    snprintf(glob_buff, sizeof glob_buff, "%s",
             setup::memory_warning(modedata[mode_index], infoptr->mem_choice).c_str());
    Widget dlg = PostDialog(DLG_MEMORY, w, glob_buff);
    // The button is set either way at each post, so its state does not depend on the warning shown
    // before. It appears while no memory size is chosen.
    Widget cancel = XmMessageBoxGetChild(dlg, XmDIALOG_CANCEL_BUTTON);
    if (infoptr->mem_choice == 0)
        XtManageChild(cancel);
    else
        XtUnmanageChild(cancel);
}

Widget CreateMemoryRadioBox(Widget parent, int kilobytes, Widget *radio,
                            DmMnemonicInfoRec *mne) {
    CurrInfo &ci = *infoptr;
    // A screen without a configuration counts as 0 kilobytes configured.
    int configured = pSIScreen->config ? pSIScreen->config->memory : 0;
    std::vector<int> sizes = setup::memory_sizes(kilobytes, configured);
    bool proposed = false;
    int choice = setup::start_memory(sizes, configured, kilobytes, &proposed);
    ci.mem_choice = choice;
    // A size that start_memory proposes, and did not find as configured, counts as an edit
    // although the user has touched nothing.
    if (proposed) ci.edit.edited();
    // The old rows hold widgets of an earlier radio box. The new ones start with a null toggle,
    // which the loop below fills in.
    mem_info.clear();
    for (int kb : sizes) mem_info.push_back({nullptr, setup::memory_label(kb), kb});

    Widget form = gui::CreateManaged(xmFormWidgetClass, "form", parent);
    mem_form = form;
    XmStr caption(ggt(TXT_MEM_CAPTION));
    Widget cap = gui::CreateManaged(
        xmLabelGadgetClass, "cap", form,
        {{XmNlabelString, (XmString)caption}, {XmNalignment, XmALIGNMENT_END},
         {XmNleftAttachment, XmATTACH_FORM}, {XmNtopAttachment, XmATTACH_FORM}});
    Args a{{XmNorientation, XmHORIZONTAL},
           {XmNleftAttachment, XmATTACH_WIDGET},
           {XmNleftWidget, cap},
           {XmNtopAttachment, XmATTACH_FORM}};
    Widget box = XmCreateRadioBox(form, const_cast<char *>("radio"), a.get(),
                                  a.count());
    *radio = box;
    SetMnemonic(mne, box, TXT_MEM_MNE, DM_B_MNE_ACTIVATE_CB, MneMemRadioCB,
                &the_window, cap);
    mini_help_array[HELP_MEMORY] = ggt(TXT_HELP_MEMORY);
    XtPointer help = the_window.WithValue(HELP_MEMORY);
    for (MemOption &row : mem_info) {
        XmStr lab(row.label.c_str());
        // The listed sizes keep their catalog numbers as widget names.
        int listed = setup::mem_row(row.kilobytes);
        // A size outside the catalog gets a name made from its kilobytes; 3072, if unlisted,
        // becomes "mem3072".
        std::string name = listed >= 0 ? std::string(mem_labels[listed])
                                       : "mem" + std::to_string(row.kilobytes);
        row.toggle = gui::CreateManaged(xmToggleButtonWidgetClass, name.c_str(),
                                        box,
                                        {{XmNlabelString, (XmString)lab},
                                         {XmNset, row.kilobytes == choice}});
        // The client value is the size itself, not the row, so GetVideoMemsize needs no lookup.
        XtAddCallback(row.toggle, XmNvalueChangedCallback, GetVideoMemsize,
                      the_window.WithValue(row.kilobytes));
        XtAddEventHandler(row.toggle, FocusChangeMask, False, MiniHelpEH, help);
    }
    XtManageChild(box);
    // Called once mem_form is set, because UpdateMemoryRow does nothing before that.
    UpdateMemoryRow();
    return cap;
}

// A change from 1024 to 2048 brings two calls, in either order. If the unset comes first, the
// choice goes to 0 and then to 2048; if it comes last, 1024 no longer equals the choice and 2048
// stays.
void SetupWindow::GetVideoMemsize(int kb, bool set) {
    CurrInfo &ci = curr_info;
    ci.edit.edited();
    if (set)
        ci.mem_choice = kb;
    else if (ci.mem_choice == kb)   // the radio box may unset the old one last
        ci.mem_choice = 0;
}

void SetupWindow::MneMemRadioCB() {
    if (mem_info.empty()) return;
    int row = MemInfoRow(curr_info.mem_choice);
    // With no size chosen, the focus goes to the first toggle.
    if (row < 0) row = 0;
    XmProcessTraversal(mem_info[row].toggle, XmTRAVERSE_CURRENT);
}

// ---- the trampolines ----

void UpdateModeResolutionList(ModeEntry **modes, int count) {
    the_window.UpdateModeResolutionList(modes, count);
}

void UpdateChoice(Widget w, XtPointer client, XtPointer call) {
    WindowOf(client).UpdateChoice(w, static_cast<DtComboBoxCallbackStruct *>(call)->item_position);
}

void GetVideoMemsize(Widget, XtPointer client, XtPointer call) {
    const WindowValue &v = ValueOf(client);
    v.window->GetVideoMemsize((int)v.value,
                              static_cast<XmToggleButtonCallbackStruct *>(call)->set);
}

void MneMemRadioCB(Widget, XtPointer client, XtPointer) { WindowOf(client).MneMemRadioCB(); }

// Kind 1 shows the chip and ignores kilobytes; another kind shows the memory and ignores chip.
Widget CreateDetectedMsg(Widget parent, char *chip, int kilobytes, int kind) {
    const char *caption = ggt(kind == 1 ? TXT_HW_DETECTED : TXT_MEM_DETECTED);
    std::string text =
        kind == 1 ? setup::detected_chip(chip) : setup::detected_memory(kilobytes);
    return CreateDetectedRow(parent, caption, text.c_str());
}

// Returns the caption label and not the row's form, as CreateMemoryRadioBox does.
Widget CreateDetectedRow(Widget parent, const char *caption, const char *text) {
    Widget form = gui::CreateManaged(xmFormWidgetClass, "form", parent);
    XmStr cs(caption), ts(text);
    Widget cap = gui::CreateManaged(
        xmLabelGadgetClass, "cap", form,
        {{XmNlabelString, (XmString)cs}, {XmNalignment, XmALIGNMENT_END},
         {XmNleftAttachment, XmATTACH_FORM}, {XmNtopAttachment, XmATTACH_FORM}});
    gui::CreateManaged(xmLabelGadgetClass, "msg", form,
                       {{XmNlabelString, (XmString)ts},
                        {XmNleftAttachment, XmATTACH_WIDGET},
                        {XmNleftWidget, cap},
                        {XmNtopAttachment, XmATTACH_FORM}});
    return cap;
}
