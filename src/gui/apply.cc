// Apply: the chosen mode on the running X server at once, then "Keep these
// display settings?" with a countdown.  The guardian (dpytune-guard),
// started before the change, holds the way back: the window only tells it
// keep or revert, and restores by itself only when the guardian is gone.
#include <cmath>
#include <string>
#include <utility>

#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>

#include "applymsg.h"
#include "installed.h"
#include "live.h"
#include "vga.h"
#include "xmutil.h"

using gui::Args;
using gui::XmStr;
using setup::formatted;

// The layout to apply with several outputs; null or an empty layout: the
// chosen mode on the primary output.
randr::Layout (*apply_layout_source)(void) = nullptr;

namespace {

struct ApplyResources {
    int applySeconds;
};
ApplyResources apply_rsc;
XtResource apply_resources[] = {
    {const_cast<char *>("applySeconds"), const_cast<char *>("ApplySeconds"),
     const_cast<char *>(XmRInt), sizeof(int), XtOffsetOf(ApplyResources, applySeconds),
     const_cast<char *>(XmRImmediate), (XtPointer)15},
};

Widget apply_button;
Widget keep_dialog, failure_dialog, save_dialog;
std::string apply_help;        // the mini-help text: what Apply does, or why not
bool server_can = false;
randr::LiveChange *change;
XtIntervalId tick;
XtInputId guardian_input;

// The help Apply shows on focus: what it does, or why not.
void SetApplyHelp(std::string text) {
    apply_help = std::move(text);
    mini_help_array[HELP_APPLY] = apply_help.c_str();
}

// An insensitive button gets neither the focus nor the pointer's events;
// the bar sees the pointer cross into it, and then says why.
void BarCrossingEH(Widget bar, XtPointer client, XEvent *event, Boolean *) {
    const SetupWindow &win = WindowOf(client);
    if (!apply_button || XtIsSensitive(apply_button) || !win.mini_help_widget ||
        win.rsc_table.svDebug)
        return;
    // into the button from the bar (a leave) or from outside (an enter)
    if (event->type != LeaveNotify && event->type != EnterNotify) return;
    Window root, child;
    int rx, ry, x, y;
    unsigned mask;
    if (XQueryPointer(XtDisplay(bar), XtWindow(bar), &root, &child, &rx, &ry, &x, &y, &mask) &&
        child == XtWindow(apply_button))
        XmTextSetString(win.mini_help_widget, const_cast<char *>(apply_help.c_str()));
}

void SetUnavailable(const std::string &why) {
    SetApplyHelp(formatted(TXT_HELP_NO_APPLY, why.c_str()));
    if (apply_button) XtSetSensitive(apply_button, False);
}

void StopWatching() {
    if (tick) XtRemoveTimeOut(tick);
    tick = 0;
    if (guardian_input) XtRemoveInput(guardian_input);
    guardian_input = 0;
}

void PostFailure(SetupWindow &win, const std::string &text) {
    if (!failure_dialog) {
        failure_dialog = GetDialogBox(apply_button, XmDIALOG_ERROR, &win, nullptr,
                                      XmStringCreateLocalized(ggt(TXT_TITLE_APPLY)), nullptr,
                                      TXT_OK, TXT_OK_MNE, nullptr, nullptr, nullptr);
        XtUnmanageChild(XmMessageBoxGetChild(failure_dialog, XmDIALOG_CANCEL_BUTTON));
    }
    XmStr msg(MessageString(text.c_str()));
    XtVaSetValues(failure_dialog, XmNmessageString, (XmString)msg, nullptr);
    XtManageChild(failure_dialog);
}

void Finish(SetupWindow &win, bool keep) {
    StopWatching();
    if (keep_dialog) XtUnmanageChild(keep_dialog);
    if (!change) return;
    std::string error;
    bool ok = keep ? (change->keep(), true) : change->revert(&error);
    delete change;
    change = nullptr;
    if (!ok) {
        PostFailure(win, formatted(TXT_REVERT_FAILED, error.c_str()));
        return;
    }
    CurrInfo &ci = win.curr_info;
    if (!keep) {
        if (win.mini_help_widget && !win.rsc_table.svDebug)
            XmTextSetString(win.mini_help_widget, ggt(TXT_REVERTED));
        return;
    }
    // Seen on the real screen and kept: that is a test passed.
    ci.edit.test_ended(true);
    if (ci.edit.saved || !win.can_edit) return;
    if (!save_dialog)
        save_dialog = GetDialogBox(apply_button, XmDIALOG_QUESTION, &win, Save,
                                   XmStringCreateLocalized(ggt(TXT_TITLE_SAVE)),
                                   MessageString(ggt(TXT_KEPT_SAVE)), TXT_SAVE, TXT_SAVE_MNE,
                                   nullptr, nullptr, nullptr);
    XtManageChild(save_dialog);
}

void KeepCB(Widget, XtPointer client, XtPointer) { Finish(WindowOf(client), true); }
void RevertCB(Widget, XtPointer client, XtPointer) { Finish(WindowOf(client), false); }

void ShowCountdown() {
    int left = (int)std::ceil(change->seconds_left());
    if (left < 0) left = 0;
    std::string text = formatted(TXT_KEEP_QUESTION, left) + "\n\n" + ggt(TXT_NOT_LIVE);
    XmStr msg(MessageString(text.c_str()));
    XtVaSetValues(keep_dialog, XmNmessageString, (XmString)msg, nullptr);
}

// Every second, and at the end of the countdown the revert.  The guardian
// ends at the same moment; told revert, it restores at once.
void TickCB(XtPointer client, XtIntervalId *) {
    SetupWindow &win = WindowOf(client);
    tick = 0;
    if (!change) return;
    double left = change->seconds_left();
    if (left <= 0) {
        Finish(win, false);
        return;
    }
    ShowCountdown();
    double frac = left - std::floor(left);
    tick = XtAppAddTimeOut(win.app_context, (unsigned long)((frac > 0.05 ? frac : 1.0) * 1000),
                           TickCB, &win);
}

// The guardian wrote or ended.  Gone, it leaves the way back to our own
// countdown and record.
void GuardianCB(XtPointer, int *, XtInputId *id) {
    if (change && change->guardian_alive()) return;
    XtRemoveInput(*id);
    guardian_input = 0;
}

void BuildKeepDialog(SetupWindow &win) {
    XmStr keep(ggt(TXT_KEEP)), revert(ggt(TXT_REVERT)), title(ggt(TXT_TITLE_APPLY));
    // OK is Keep; Cancel is Revert, the default, which Escape presses.
    Args a{{XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL},
           {XmNdialogTitle, (XmString)title},
           {XmNokLabelString, (XmString)keep},
           {XmNcancelLabelString, (XmString)revert},
           {XmNdefaultButtonType, XmDIALOG_CANCEL_BUTTON},
           {XmNautoUnmanage, False},
           {XmNdefaultPosition, False},
           {XmNnoResize, True}};
    keep_dialog = XmCreateQuestionDialog(win.curr_info.toplevel,
                                         const_cast<char *>("dialog"), a.get(), a.count());
    XtUnmanageChild(XmMessageBoxGetChild(keep_dialog, XmDIALOG_HELP_BUTTON));
    XtAddCallback(keep_dialog, XmNokCallback, KeepCB, &win);
    XtAddCallback(keep_dialog, XmNcancelCallback, RevertCB, &win);
    // The window manager's Close is a revert as well.
    XtVaSetValues(XtParent(keep_dialog), XmNdeleteResponse, XmDO_NOTHING, nullptr);
    static DmMnemonicInfoRec mne[2];
    SetMnemonic(&mne[0], XmMessageBoxGetChild(keep_dialog, XmDIALOG_OK_BUTTON), TXT_KEEP_MNE,
                DM_B_MNE_ACTIVATE_BTN | DM_B_MNE_GET_FOCUS);
    SetMnemonic(&mne[1], XmMessageBoxGetChild(keep_dialog, XmDIALOG_CANCEL_BUTTON),
                TXT_REVERT_MNE, DM_B_MNE_ACTIVATE_BTN | DM_B_MNE_GET_FOCUS);
    RegisterMnemonics(keep_dialog, mne, 2);
}

// In the middle of the primary output, where the new mode shows it.
void PlaceKeepDialog() {
    XtWidgetGeometry want;
    XtQueryGeometry(keep_dialog, nullptr, &want);
    int x = change->primary_x() + (change->primary_width() - (int)want.width) / 2;
    int y = change->primary_y() + (change->primary_height() - (int)want.height) / 2;
    XtVaSetValues(keep_dialog, XmNx, (Position)(x > 0 ? x : 0), XmNy, (Position)(y > 0 ? y : 0),
                  nullptr);
}

void ApplyCB(Widget w, XtPointer client, XtPointer) {
    SetupWindow &win = WindowOf(client);
    CurrInfo &ci = win.curr_info;
    if (change || !server_can || ci.mode_index < 0 || ci.mode_index >= ci.mode_count) return;
    const ModeEntry *m = modedata[ci.mode_index];
    if (!m) return;
    randr::Layout layout;
    if (apply_layout_source) layout = apply_layout_source();
    double seconds = randr::LiveChange::countdown(apply_rsc.applySeconds);
    auto *c = new randr::LiveChange;
    std::string error;
    if (!c->begin(DisplayString(XtDisplay(w)), dpy::program_dir() + "/dpytune-guard", seconds,
                  m->width, m->height, ModeRefresh(m), layout, &error)) {
        delete c;
        PostFailure(win, formatted(TXT_APPLY_FAILED, error.c_str()));
        return;
    }
    change = c;
    if (!keep_dialog) BuildKeepDialog(win);
    ShowCountdown();
    PlaceKeepDialog();
    XtManageChild(keep_dialog);
    XmProcessTraversal(XmMessageBoxGetChild(keep_dialog, XmDIALOG_CANCEL_BUTTON),
                       XmTRAVERSE_CURRENT);
    if (c->guardian_fd() >= 0)
        guardian_input = XtAppAddInput(win.app_context, c->guardian_fd(),
                                       (XtPointer)XtInputReadMask, GuardianCB, &win);
    TickCB(&win, nullptr);
}

}  // namespace

// The button, after Save in the bar: Standard VGA moves one place right.
void CreateApplyButton(Widget bar, Widget save, Widget next) {
    XtGetApplicationResources(infoptr->toplevel, &apply_rsc, apply_resources,
                              XtNumber(apply_resources), nullptr, 0);
    XmStr label(ggt(TXT_APPLY));
    apply_button = gui::CreateManaged(
        xmPushButtonWidgetClass, "apply", bar,
        {{XmNrecomputeSize, False}, {XmNlabelString, (XmString)label},
         {XmNleftAttachment, XmATTACH_WIDGET}, {XmNleftWidget, save}});
    if (next) XtVaSetValues(next, XmNleftWidget, apply_button, nullptr);
    static DmMnemonicInfoRec mne;
    SetMnemonic(&mne, apply_button, TXT_APPLY_MNE, DM_B_MNE_ACTIVATE_BTN | DM_B_MNE_GET_FOCUS);
    RegisterMnemonics(apply_button, &mne, 1);
    XtAddEventHandler(apply_button, FocusChangeMask, False, MiniHelpEH,
                      the_window.WithValue(HELP_APPLY));
    XtAddEventHandler(bar, EnterWindowMask | LeaveWindowMask, False, BarCrossingEH, &the_window);
    XtAddCallback(apply_button, XmNactivateCallback, ApplyCB, &the_window);

    randr::Server server(XtDisplay(bar));
    randr::Capability cap = server.capability();
    server_can = cap.can;
    if (cap.can)
        SetApplyHelp(ggt(TXT_HELP_APPLY));
    else
        SetUnavailable(cap.why);
}

// View-only: nothing may change, the running server neither.
void SetApplyViewOnly(void) {
    if (server_can) SetUnavailable(ggt(TXT_APPLY_VIEW_ONLY));
    server_can = false;
}

// What the button adds to the bar's width.
int ApplyBarWidth(void) {
    if (!apply_button) return 0;
    return gui::GetValue<Dimension>(apply_button, XmNwidth) + rsc_table.barHorizSp;
}
