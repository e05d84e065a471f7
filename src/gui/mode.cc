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

int RESO_LEN[3];
Widget hdr2;
// The rows of the shared layer's sizes, in its order (its row numbers index
// this table); the toggles come with the radio box.
MemOption mem_info[MEM_OPTIONS] = {
    {nullptr, mem_labels[0], mem_kilobytes[0]},
    {nullptr, mem_labels[1], mem_kilobytes[1]},
    {nullptr, mem_labels[2], mem_kilobytes[2]},
    {nullptr, mem_labels[3], mem_kilobytes[3]},
    {nullptr, mem_labels[4], mem_kilobytes[4]},
};

namespace {

int ORG_RESO_LEN[3];
bool first_time = true;

bool IsMemSize(int kb) { return setup::mem_row(kb) >= 0; }

}  // namespace

void CreateModeResolutionList(Widget parent, ModeEntry **, int,
                              DmMnemonicInfoRec *mne) {
    CurrInfo &ci = *infoptr;
    setup::mode_title_widths(ORG_RESO_LEN);
    memcpy(RESO_LEN, ORG_RESO_LEN, sizeof RESO_LEN);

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
    ci.mode_list = XtNameToWidget(combo, "*List");
    Widget label = XtNameToWidget(combo, "Label");
    if (label) XtVaSetValues(label, XmNfontList, rsc_table.thisFixedFont, nullptr);
    if (ci.mode_list)
        XtVaSetValues(ci.mode_list, XmNfontList, rsc_table.thisFixedFont, nullptr);

    SetMnemonic(mne, combo, TXT_MODE_MNE, DM_B_MNE_GET_FOCUS, nullptr, nullptr,
                hdr2);
    mini_help_array[HELP_MODE] = ggt(TXT_HELP_MODE);
    XtAddEventHandler(combo, FocusChangeMask, False, MiniHelpEH,
                      (XtPointer)(long)HELP_MODE);
    XtAddCallback(combo, DtNselectionCallback, UpdateChoice, (XtPointer)0);
    if (ci.mode_list) DisableComboListDrag(ci.mode_list);
}

void UpdateModeResolutionList(ModeEntry **modes, int count) {
    CurrInfo &ci = *infoptr;
    int selected = setup::configured_mode(modes, count);
    ci.mode_index = selected;

    // The columns are as wide as their widest text.
    setup::ModeLines ml = setup::mode_lines(modes, count, ORG_RESO_LEN);
    memcpy(RESO_LEN, ml.widths, sizeof RESO_LEN);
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
    XtVaSetValues(ci.mode_combo, DtNselectedPosition, selected, XmNitemCount,
                  count, XmNitems, count ? items.data() : nullptr,
                  XmNvisibleItemCount, visible, nullptr);
    if (count > 0) {
        if (ci.mode_list) XmListSetKbdItemPos(ci.mode_list, selected + 1);
        for (XmString s : items) XmStringFree(s);
    } else {
        XmStr ls(setup::mode_placeholder(RESO_LEN).c_str());
        XtVaSetValues(ci.mode_combo, XmNlabelString, (XmString)ls, nullptr);
    }
}

void UpdateChoice(Widget w, XtPointer, XtPointer call) {
    CurrInfo &ci = *infoptr;
    int pos = static_cast<DtComboBoxCallbackStruct *>(call)->item_position;
    if (pos < 0 || pos >= ci.mode_count) return;
    if (pos != ci.mode_index) {
        if (can_edit) {
            ci.tested = 0;
            ci.saved = 0;
            ci.changed = 1;
        }
        ci.mode_index = pos;
    }
    if (CheckMemsizeNeeded(pos, 1) == 1) PostMemoryWarningDialog3(w, pos);
}

int CheckMemsizeNeeded(int mode_index, int) {
    CurrInfo &ci = *infoptr;
    if (mode_index < 0 || mode_index >= ci.mode_count || !modedata[mode_index])
        return 0;
    const ModeEntry *m = modedata[mode_index];
    ci.mem_needed = setup::mem_needed(m);
    return setup::check_memory(m, ci.mem_choice);
}

void PostMemoryWarningDialog3(Widget w, int mode_index) {
    Widget &dlg = dialogs[DLG_MEMORY];
    if (!dlg)
        dlg = GetDialogBox(w, XmDIALOG_WARNING, (XtPointer)30, BeepCB,
                           XmStringCreateLocalized(ggt(TXT_TITLE)), nullptr,
                           TXT_OK, TXT_OK_MNE, nullptr, nullptr, nullptr);
    bool none = infoptr->mem_choice == 0;
    snprintf(glob_buff, sizeof glob_buff, "%s",
             setup::memory_warning(modedata[mode_index], infoptr->mem_choice).c_str());
    Widget cancel = XmMessageBoxGetChild(dlg, XmDIALOG_CANCEL_BUTTON);
    if (none)
        XtManageChild(cancel);
    else
        XtUnmanageChild(cancel);
    XmStr msg(MessageString(glob_buff));
    XtVaSetValues(dlg, XmNmessageString, (XmString)msg, nullptr);
    XtManageChild(dlg);
}

Widget CreateMemoryRadioBox(Widget parent, int kilobytes, Widget *radio,
                            DmMnemonicInfoRec *mne) {
    CurrInfo &ci = *infoptr;
    int choice = IsMemSize(kilobytes) ? kilobytes : IsMemSize(memsize) ? memsize : 0;
    ci.mem_choice = choice;

    Widget form = gui::CreateManaged(xmFormWidgetClass, "form", parent);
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
                (XtPointer)mem_info, cap);
    mini_help_array[HELP_MEMORY] = ggt(TXT_HELP_MEMORY);
    for (MemOption &row : mem_info) {
        XmStr lab(ggt(row.label_id));
        row.toggle = gui::CreateManaged(xmToggleButtonWidgetClass, row.label_id,
                                        box,
                                        {{XmNlabelString, (XmString)lab},
                                         {XmNset, row.kilobytes == choice}});
        XtAddCallback(row.toggle, XmNvalueChangedCallback, GetVideoMemsize,
                      (XtPointer)(long)row.kilobytes);
        XtAddEventHandler(row.toggle, FocusChangeMask, False, MiniHelpEH,
                          (XtPointer)(long)HELP_MEMORY);
    }
    XtManageChild(box);
    return cap;
}

void GetVideoMemsize(Widget, XtPointer client, XtPointer call) {
    CurrInfo &ci = *infoptr;
    int kb = (int)(long)client;
    auto *cbs = static_cast<XmToggleButtonCallbackStruct *>(call);
    if (can_edit) {
        ci.changed = 1;
        ci.saved = 0;
    }
    if (cbs->set)
        ci.mem_choice = kb;
    else if (ci.mem_choice == kb)   // the radio box may unset the old one last
        ci.mem_choice = 0;
}

void MneMemRadioCB(Widget, XtPointer client, XtPointer) {
    MemOption *table = static_cast<MemOption *>(client);
    int row = 0;
    for (int i = 0; i < MEM_OPTIONS; i++)
        if (table[i].kilobytes == infoptr->mem_choice) row = i;
    XmProcessTraversal(table[row].toggle, XmTRAVERSE_CURRENT);
}

Widget CreateDetectedMsg(Widget parent, char *chip, int kilobytes, int kind) {
    const char *caption = ggt(kind == 1 ? TXT_HW_DETECTED : TXT_MEM_DETECTED);
    std::string text =
        kind == 1 ? setup::detected_chip(chip) : setup::detected_memory(kilobytes);
    return CreateDetectedRow(parent, caption, text.c_str());
}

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
