// Every message dialog of the window, built by one routine.
#include <cstdio>
#include <cstring>

#include <Xm/MessageB.h>
#include <Xm/PushBG.h>

#include "vga.h"
#include "xmutil.h"

using gui::Args;
using gui::XmStr;

// A slot stays null until PostDialog first needs it; the widget built then is kept and reused for
// later postings.
Widget dialogs[DLG_COUNT];

namespace {

void UnmanageCB(Widget w, XtPointer, XtPointer) { XtUnmanageChild(w); }

// One dialog: what GetDialogBox needs beyond the widget.
struct DialogDef {
    int type;
    const char *title;
    const char *message;        // null: set at posting
    // True builds the table's message with MessageString, false with XmStringCreateLocalized. Text
    // passed at posting goes through MessageString either way.
    bool line_breaks;
    bool ok_only;               // the Cancel button hidden
    XtCallbackProc ok_cb;
    const char *ok_label, *ok_mne;
    // A null label means no fourth button, and the mnemonic and callback beside it are then
    // ignored.
    const char *extra_label, *extra_mne;
    // The fourth button gets no UnmanageCB, so the dialog stays up unless this callback takes it
    // down or ends the program.
    XtCallbackProc extra_cb;
};

// Every dialog of the window, by its slot.
const DialogDef dialog_defs[DLG_COUNT] = {
    /* DLG_TEST_NOT_DONE */
    {XmDIALOG_QUESTION, TXT_TITLE_SAVE, TXT_TEST_NOT_DONE, true, false, DoSave, TXT_SAVE,
     TXT_SAVE_MNE, TXT_TEST, TXT_TEST_MNE, PostTestDialogCB},
    /* DLG_TEST */
    {XmDIALOG_MESSAGE, TXT_TITLE_TEST, TXT_TEST_WARNING, true, false, CheckChipset,
     TXT_CONTINUE, TXT_CONTINUE_MNE, nullptr, nullptr, nullptr},
    /* DLG_SAVE */
    {XmDIALOG_QUESTION, TXT_TITLE_SAVE, TXT_SAVE_AFTER_TEST, true, false, DoSave, TXT_SAVE,
     TXT_SAVE_MNE, nullptr, nullptr, nullptr},
    /* DLG_EXIT */
    {XmDIALOG_WARNING, TXT_TITLE_CANCEL, TXT_EXIT_UNSAVED, true, false, SaveChangesThenExit,
     TXT_YES, TXT_YES_MNE, TXT_NO, TXT_NO_MNE, GetOut},
    /* DLG_EXIT1 */
    {XmDIALOG_WARNING, TXT_TITLE_CANCEL, TXT_NO_MODE_FILE, true, false, GetOut2, TXT_OK,
     TXT_OK_MNE, nullptr, nullptr, nullptr},
    /* DLG_LOGOUT */
    {XmDIALOG_QUESTION, TXT_TITLE_SAVE, TXT_LOGOUT, false, true, LogoutCB, TXT_OK, TXT_OK_MNE,
     nullptr, nullptr, nullptr},
    /* DLG_CHIPSET */
    {XmDIALOG_MESSAGE, TXT_TITLE_TEST, nullptr, true, false, TestChipSetCB, TXT_CONTINUE,
     TXT_CONTINUE_MNE, nullptr, nullptr, nullptr},
    /* DLG_MEMORY: its Cancel shows while no memory is stated */
    {XmDIALOG_WARNING, TXT_TITLE, nullptr, true, false, BeepCB, TXT_OK, TXT_OK_MNE, nullptr,
     nullptr, nullptr},
    /* DLG_TEST_RESULT */
    {XmDIALOG_INFORMATION, TXT_TITLE_TEST, nullptr, true, true, nullptr, TXT_OK, TXT_OK_MNE,
     nullptr, nullptr, nullptr},
    /* DLG_MONITOR */
    {XmDIALOG_MESSAGE, TXT_TITLE_TEST, nullptr, true, false, TestMonitorCB, TXT_CONTINUE,
     TXT_CONTINUE_MNE, nullptr, nullptr, nullptr},
};

}  // namespace

// Takes ownership of title and message and frees both, so callers pass freshly made strings and
// must not use them afterwards. The dialog is returned unmanaged; the caller shows it. help_data
// becomes the client data of HelpCB, which reads it as the window.
Widget GetDialogBox(Widget w, int type, XtPointer help_data, XtCallbackProc ok_cb,
                    XmString title, XmString message, const char *ok_label,
                    const char *ok_mne, const char *extra_label,
                    const char *extra_mne, XtCallbackProc extra_cb) {
    // A null widget, or one without a parent such as the top-level shell, falls back to the main
    // window.
    Widget parent = (w && XtParent(w)) ? XtParent(w) : infoptr->toplevel;
    XmStr ok(ggt(ok_label)), cancel(ggt(TXT_CANCEL)), help(ggt(TXT_HELP));

    // Buttons close the dialog themselves: with Motif's automatic unmanaging
    // an added fourth button would close it too.
    Args a{{XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL},
           {XmNdefaultButtonType, XmDIALOG_OK_BUTTON},
           {XmNdialogTitle, title},
           {XmNokLabelString, (XmString)ok},
           {XmNcancelLabelString, (XmString)cancel},
           {XmNhelpLabelString, (XmString)help},
           {XmNautoUnmanage, False}};
    if (message) a.add(XmNmessageString, message);
    Widget dlg = XmCreateMessageDialog(parent, const_cast<char *>("dialog"),
                                       a.get(), a.count());
    // The creator ignores the type among its arguments.
    XtVaSetValues(dlg, XmNdialogType, type, nullptr);
    // Xt runs callbacks in the order they were added, so ok_cb runs while the dialog is still up
    // and UnmanageCB closes it afterwards. With a null ok_cb, as for DLG_TEST_RESULT, OK only
    // closes.
    if (ok_cb) XtAddCallback(dlg, XmNokCallback, ok_cb, &the_window);
    XtAddCallback(dlg, XmNokCallback, UnmanageCB, nullptr);
    XtAddCallback(dlg, XmNcancelCallback, UnmanageCB, nullptr);
    XtAddCallback(dlg, XmNhelpCallback, HelpCB, help_data);

    DmMnemonicInfoRec mne[4];
    memset(mne, 0, sizeof mne);
    const int op = DM_B_MNE_ACTIVATE_BTN | DM_B_MNE_GET_FOCUS;
    SetMnemonic(&mne[0], XmMessageBoxGetChild(dlg, XmDIALOG_OK_BUTTON),
                ok_mne, op);
    SetMnemonic(&mne[1], XmMessageBoxGetChild(dlg, XmDIALOG_CANCEL_BUTTON),
                TXT_CANCEL_MNE, op);
    SetMnemonic(&mne[2], XmMessageBoxGetChild(dlg, XmDIALOG_HELP_BUTTON),
                TXT_HELP_MNE, op);
    // Counts the entries filled so far; the fourth is registered only when the extra button
    // exists.
    int n = 3;
    if (extra_label) {
        XmStr lab(ggt(extra_label));
        // The message box accepts an additional push button child and lays it out in its button
        // row along with its own.
        Widget b = XmCreatePushButtonGadget(dlg, const_cast<char *>("btn4"), nullptr, 0);
        XtVaSetValues(b, XmNlabelString, (XmString)lab, nullptr);
        if (extra_cb) XtAddCallback(b, XmNactivateCallback, extra_cb, &the_window);
        XtManageChild(b);
        SetMnemonic(&mne[3], b, extra_mne, op);
        n = 4;
    }
    RegisterMnemonics(dlg, mne, n);

    // Safe to free here because the widget keeps its own copies of compound strings given as
    // resources.
    XmStringFree(title);
    if (message) XmStringFree(message);
    return dlg;
}

// Builds the slot's dialog on first use and shows it. Only that first call uses w, to choose the
// parent; later calls reuse the same widget whatever w is. A null text leaves the message as it
// stands, so slots without a table message need a text at posting.
Widget PostDialog(int slot, Widget w, const char *text) {
    const DialogDef &d = dialog_defs[slot];
    // A reference, so the assignment below stores the new widget in the shared table.
    Widget &dlg = dialogs[slot];
    if (!dlg) {
        XmString msg = nullptr;
        if (d.message)
            msg = d.line_breaks ? MessageString(ggt(d.message))
                                : XmStringCreateLocalized(ggt(d.message));
        dlg = GetDialogBox(w, d.type, &the_window, d.ok_cb,
                           XmStringCreateLocalized(ggt(d.title)), msg, d.ok_label,
                           d.ok_mne, d.extra_label, d.extra_mne, d.extra_cb);
        if (d.ok_only) XtUnmanageChild(XmMessageBoxGetChild(dlg, XmDIALOG_CANCEL_BUTTON));
    }
    // Set before the dialog is managed, so that it appears with the new text rather than that of
    // the previous posting.
    if (text) {
        XmStr msg(MessageString(text));
        XtVaSetValues(dlg, XmNmessageString, (XmString)msg, nullptr);
    }
    XtManageChild(dlg);
    return dlg;
}

void PostTestNotDoneDialog(Widget w) { PostDialog(DLG_TEST_NOT_DONE, w); }

// Gives PostTestDialog the callback signature, for the Test button of DLG_TEST_NOT_DONE. That
// dialog is not closed by this.
void PostTestDialogCB(Widget w, XtPointer, XtPointer) { PostTestDialog(w); }

void PostTestDialog(Widget w) { PostDialog(DLG_TEST, w); }

void PostSaveDialog(Widget w) { PostDialog(DLG_SAVE, w); }

void PostExitDialog(Widget w) { PostDialog(DLG_EXIT, w); }

void PostExitDialog1(Widget w) { PostDialog(DLG_EXIT1, w); }

void PostLogoutMsgDialog(Widget w) { PostLogoutMsgDialog(w, nullptr); }

// The note is a message id looked up with ggt, not finished text. When given, it stands above the
// logout text with a blank line between; when null, the logout text stands alone.
void PostLogoutMsgDialog(Widget w, const char *note) {
    // The text is set at every post: a note of one save is not the next one's.
    std::string text = note ? std::string(ggt(note)) + "\n\n" + ggt(TXT_LOGOUT) : ggt(TXT_LOGOUT);
    PostDialog(DLG_LOGOUT, w, text.c_str());
}

// An index outside the vendor list, as with an empty database, passes a null entry to
// chipset_warning. The text is cut to fit glob_buff, and the "%s" format keeps percent signs in it
// literal.
void PostTestChipSetWarning(Widget w) {
    CurrInfo &ci = *infoptr;
    const VendorEntry *v = ci.vendor_index >= 0 && ci.vendor_index < ci.vendor_count
                               ? vendordata[ci.vendor_index]
                               : nullptr;
    snprintf(glob_buff, sizeof glob_buff, "%s",
             setup::chipset_warning(v, chipname).c_str());
    ci.chip_warned = 0;
    PostDialog(DLG_CHIPSET, w, glob_buff);
}

// Takes a message id and looks it up here, so callers must not pass text that is already
// translated.
void PostTestResultDialog(Widget w, const char *message_id) {
    PostDialog(DLG_TEST_RESULT, w, ggt(message_id));
}

// MonitorWarning gives an empty string for an index outside the mode list; that is still a
// non-null text, so it replaces any earlier warning. The temporary string lives until PostDialog
// returns.
void PostTestMonitorWarning(Widget w) {
    PostDialog(DLG_MONITOR, w, MonitorWarning(infoptr->mode_index).c_str());
}
