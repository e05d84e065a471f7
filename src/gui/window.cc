// The setup window's shared state and the helpers every file of it uses:
// the catalog texts, mnemonics, sizes and the trace lines.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/Text.h>

#include "vga.h"

CurrInfo curr_info;
CurrInfo *infoptr;
char *chipname;
unsigned char can_edit = 1;
char *newfile;
Widget mini_help_widget;
const char *mini_help_array[HELP_COUNT];
int dbg_line_nos = 1;
BarFormConfData bar_form_conf_data;
char glob_buff[2048];
RscTable rsc_table;
XtAppContext app_context;
int priv_user;
int is_local = 1;
const char *priv_command = DtPrivCheckCommand;

char *ggt(const char *id) { return const_cast<char *>(setup::text(id)); }

XmString MessageString(const char *text) {
    return XmStringGenerate(const_cast<char *>(text), XmFONTLIST_DEFAULT_TAG,
                            XmCHARSET_TEXT, nullptr);
}

KeySym MnemonicKeysym(const char *text) {
    return text && *text ? XStringToKeysym(text) : NoSymbol;
}

void SetMnemonic(DmMnemonicInfoRec *rec, Widget w, const char *mne_id, int op,
                 XtCallbackProc cb, XtPointer data, Widget label) {
    memset(rec, 0, sizeof *rec);
    rec->w = w;
    rec->op = op;
    if (op & DM_B_MNE_ACTIVATE_CB) {
        rec->cb = cb;
        rec->cd = data;
    }
    if (!rsc_table.showMnemonic || !mne_id) return;
    char *text = ggt(mne_id);
    rec->mne = text;
    rec->mne_len = (unsigned short)strlen(text);
    Widget target = label ? label : w;
    if (XtIsSubclass(target, xmLabelWidgetClass) ||
        XmIsLabelGadget(target))
        XtVaSetValues(target, XmNmnemonic, MnemonicKeysym(text), nullptr);
}

void RegisterMnemonics(Widget w, DmMnemonicInfoRec *recs, int count) {
    if (rsc_table.mneUseGrab)
        DmRegisterMnemonicWithGrab(w, recs, count);
    else
        DmRegisterMnemonic(w, recs, count);
}

void GetMax(Widget w, Dimension *width, Dimension *height) {
    Dimension ww = 0, hh = 0;
    XtVaGetValues(w, XmNwidth, &ww, XmNheight, &hh, nullptr);
    if (ww > *width) *width = ww;
    if (hh > *height) *height = hh;
}

void WriteTrace(const char *fmt, ...) {
    if (!rsc_table.svDebug || !mini_help_widget) return;
    char msg[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    char line[300];
    snprintf(line, sizeof line, "%s%2d. %s", dbg_line_nos == 1 ? "" : "\n",
             dbg_line_nos, msg);
    XmTextInsert(mini_help_widget, XmTextGetLastPosition(mini_help_widget), line);
    dbg_line_nos++;
}
