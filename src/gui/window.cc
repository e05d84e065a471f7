// The setup window's shared state and the helpers every file of it uses:
// the catalog texts, mnemonics, sizes and the trace lines.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/Text.h>

#include "vga.h"

// Holds the window's single state object and the helpers built on it. The references below let
// code use its members by plain names, while the functions turn catalog ids into texts, Motif
// strings and mnemonics, collect sizes and append trace lines.
SetupWindow the_window;

// Aliases, not copies: assigning to infoptr changes the_window.infoptr. The array references keep
// their bounds, so sizeof glob_buff is 2048.
CurrInfo &curr_info = the_window.curr_info;
CurrInfo *&infoptr = the_window.infoptr;
char *&chipname = the_window.chipname;
unsigned char &can_edit = the_window.can_edit;
char *&newfile = the_window.newfile;
Widget &mini_help_widget = the_window.mini_help_widget;
const char *(&mini_help_array)[HELP_COUNT] = the_window.mini_help_array;
int &dbg_line_nos = the_window.dbg_line_nos;
BarFormConfData &bar_form_conf_data = the_window.bar_form_conf_data;
char (&glob_buff)[2048] = the_window.glob_buff;
RscTable &rsc_table = the_window.rsc_table;
XtAppContext &app_context = the_window.app_context;
int &priv_user = the_window.priv_user;
int &is_local = the_window.is_local;
std::vector<MemOption> &mem_info = the_window.mem_info;
const char *priv_command = DtPrivCheckCommand;

char *ggt(const char *id) { return const_cast<char *>(setup::text(id)); }

// XmStringGenerate() turns \n into line separators; the caller frees the result with
// XmStringFree().
XmString MessageString(const char *text) {
    return XmStringGenerate(const_cast<char *>(text), XmFONTLIST_DEFAULT_TAG,
                            XmCHARSET_TEXT, nullptr);
}

KeySym MnemonicKeysym(const char *text) {
    return text && *text ? XStringToKeysym(text) : NoSymbol;
}

void SetMnemonic(DmMnemonicInfoRec *rec, Widget w, const char *mne_id, int op,
                 XtCallbackProc cb, XtPointer data, Widget label) {
    // Clearing first leaves mne null and mne_len 0 when mnemonics are switched off and the
    // function returns early.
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
    // The underline goes on label when w, such as a text field, cannot show one itself.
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

// Only ever raises the maxima, so start both at 0: 80x20 followed by 60x30 gives 80x30.
void GetMax(Widget w, Dimension *width, Dimension *height) {
    Dimension ww = 0, hh = 0;
    XtVaGetValues(w, XmNwidth, &ww, XmNheight, &hh, nullptr);
    if (ww > *width) *width = ww;
    if (hh > *height) *height = hh;
}

void WriteTrace(const char *fmt, ...) {
    // Lines traced before the help widget exists are dropped and use up no number.
    if (!rsc_table.svDebug || !mini_help_widget) return;
    char msg[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    // Large enough for msg, at most 255 characters, plus newline, number and ". ".
    char line[300];
    snprintf(line, sizeof line, "%s%2d. %s", dbg_line_nos == 1 ? "" : "\n",
             dbg_line_nos, msg);
    XmTextInsert(mini_help_widget, XmTextGetLastPosition(mini_help_widget), line);
    dbg_line_nos++;
}
