// The mode list, the detected-hardware lines and the video memory.
#include <array>
#include <cstdint>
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
#include "util.h"
#include "vga.h"
#include "xmutil.h"

using gui::Args;
using gui::XmStr;

int RESO_LEN[3];
Widget hdr2;
MemOption mem_info[MEM_OPTIONS] = {
    {nullptr, TXT_MEM_HALF, 512},
    {nullptr, TXT_MEM_1, 1024},
    {nullptr, TXT_MEM_2, 2048},
    {nullptr, TXT_MEM_3, 3072},
    {nullptr, TXT_MEM_4, 4096},
};

namespace {

const char *hdr2_string[4];
int ORG_RESO_LEN[3];
bool first_time = true;

std::string ResolutionText(const ModeEntry *m) {
    char buf[32];
    snprintf(buf, sizeof buf, "%dx%d", m->width, m->height);
    return buf;
}

std::string MonitorText(const ModeEntry *m) {
    std::string s = dpy::or_empty(m->monitor);
    if (m->refresh_rate) s += std::string(", ") + m->refresh_rate + "Hz";
    return s;
}

double RateOf(const ModeEntry *m) {
    return m->refresh_rate ? strtod(m->refresh_rate, nullptr) : 0.0;
}

int Widen(int *len, const std::string &s) {
    if ((int)s.size() > *len) {
        *len = (int)s.size();
        return 1;
    }
    return 0;
}

bool IsMemSize(int kb) {
    for (const MemOption &m : mem_info)
        if (m.kilobytes == kb) return true;
    return false;
}

}  // namespace

int ColorCount(int depth) {
    if (depth >= 24) return 16777216;
    if (depth <= 0) return 1;
    return 1 << depth;
}

void CreateModeResolutionList(Widget parent, ModeEntry **, int,
                              DmMnemonicInfoRec *mne) {
    CurrInfo &ci = *infoptr;
    hdr2_string[0] = ggt(TXT_HDR_MODEL);
    hdr2_string[1] = ggt(TXT_HDR_RESOLUTION);
    hdr2_string[2] = ggt(TXT_HDR_MONITOR);
    hdr2_string[3] = ggt(TXT_HDR_COLORS);
    for (int i = 0; i < 3; i++)
        ORG_RESO_LEN[i] = RESO_LEN[i] = (int)strlen(hdr2_string[i]);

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
    memcpy(RESO_LEN, ORG_RESO_LEN, sizeof RESO_LEN);
    int rewrite = count == 0 || first_time;

    const CurrConfig *cfg = gptr;
    double rate = pSIScreen->config ? pSIScreen->config->refresh_rate : 0.0;
    int selected = 0;
    for (int i = 0; i < count; i++) {
        const ModeEntry *m = modes[i];
        if (SameText(m->monitor, cfg->monitor) && SameText(m->model, cfg->model) &&
            m->width == cfg->width && m->height == cfg->height &&
            m->fb_depth == cfg->fb_depth && RateOf(m) == rate) {
            selected = i;
            break;
        }
    }
    ci.mode_index = selected;

    // Model, resolution and monitor of each mode; the columns are as wide
    // as their widest text.
    std::vector<std::array<std::string, 3>> cols(count);
    for (int i = 0; i < count; i++) {
        cols[i] = {dpy::or_empty(modes[i]->model), ResolutionText(modes[i]),
                   MonitorText(modes[i])};
        for (int c = 0; c < 3; c++) rewrite |= Widen(&RESO_LEN[c], cols[i][c]);
    }

    std::vector<XmString> items;
    for (int i = 0; i < count; i++) {
        std::string line;
        for (int c = 0; c < 3; c++) line += PadText(cols[i][c], RESO_LEN[c] + 2);
        line += std::to_string(ColorCount(modes[i]->fb_depth));
        items.push_back(XmStringCreateLocalized(const_cast<char *>(line.c_str())));
    }

    if (rewrite) {
        first_time = false;
        pre_install_has_been_run = 0;
        std::string h = " ";
        for (int i = 0; i < 3; i++) h += PadText(hdr2_string[i], RESO_LEN[i] + 2);
        h += hdr2_string[3];
        XmStr hs(h.c_str());
        XtVaSetValues(hdr2, XmNlabelString, (XmString)hs, nullptr);
    }

    int visible = count >= 4 ? 4 : (count > 0 ? count : 1);
    XtVaSetValues(ci.mode_combo, DtNselectedPosition, selected, XmNitemCount,
                  count, XmNitems, count ? items.data() : nullptr,
                  XmNvisibleItemCount, visible, nullptr);
    if (count > 0) {
        if (ci.mode_list) XmListSetKbdItemPos(ci.mode_list, selected + 1);
        for (XmString s : items) XmStringFree(s);
    } else {
        std::string line;
        for (int i = 0; i < 3; i++) line += PadText("---", RESO_LEN[i] + 2);
        line += "---";
        XmStr ls(line.c_str());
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
    uint32_t needed = (uint32_t)m->width * (uint32_t)m->height *
                      (uint32_t)m->fb_depth / 8;
    ci.mem_needed = (int)needed;
    if (m->width > 1280) return 4;
    uint32_t available = (uint32_t)ci.mem_choice * 1024;
    return needed > available ? 1 : 0;
}

void PostMemoryWarningDialog3(Widget w, int mode_index) {
    Widget &dlg = dialogs[DLG_MEMORY];
    if (!dlg)
        dlg = GetDialogBox(w, XmDIALOG_WARNING, (XtPointer)30, BeepCB,
                           XmStringCreateLocalized(ggt(TXT_TITLE)), nullptr,
                           TXT_OK, TXT_OK_MNE, nullptr, nullptr, nullptr);
    const ModeEntry *m = modedata[mode_index];
    int colors = ColorCount(m->fb_depth);
    float megabytes =
        (float)((long)m->width * m->height * m->fb_depth) / 8388608.0f;
    bool none = infoptr->mem_choice == 0;
    const char *fmt = CheckedFormat(none ? TXT_MEM_WARN_NONE : TXT_MEM_WARN_SHORT);
    snprintf(glob_buff, sizeof glob_buff, fmt, colors, (double)megabytes);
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
    const char *caption;
    char text[300];
    if (kind == 1) {
        caption = ggt(TXT_HW_DETECTED);
        if (chip)
            snprintf(text, sizeof text, "%s %s", chip, ggt(TXT_CHIPSET_WORD));
        else
            snprintf(text, sizeof text, "%s", ggt(TXT_NO_CARD));
    } else {
        caption = ggt(TXT_MEM_DETECTED);
        if (kilobytes >= 1024)
            snprintf(text, sizeof text, "%d %s", kilobytes / 1024, ggt(TXT_MEGABYTES));
        else if (kilobytes == 512)
            snprintf(text, sizeof text, "1/2 %s", ggt(TXT_MEGABYTES));
        else
            snprintf(text, sizeof text, "%s", ggt(TXT_NO_MEM));
    }
    return CreateDetectedRow(parent, caption, text);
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
