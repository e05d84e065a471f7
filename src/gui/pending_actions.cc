// Place-holders of the Test and Save actions until actions.cc exists: the
// buttons post their first dialog, the steps behind the dialogs only beep.
#include "vga.h"

int pre_install_has_been_run;

namespace {
void NotYet(Widget w) { XBell(XtDisplay(w), 0); }
}  // namespace

void Test(Widget w, XtPointer, XtPointer) {
    infoptr->pending_action = ACTION_TEST;
    PostTestDialog(w);
}

void Save(Widget w, XtPointer, XtPointer) {
    infoptr->pending_action = ACTION_SAVE;
    if (!infoptr->tested)
        PostTestNotDoneDialog(w);
    else if (!infoptr->saved)
        DoSave(w, nullptr, nullptr);
}

void SaveChangesThenExit(Widget w, XtPointer c, XtPointer d) {
    infoptr->exit_after_save = 1;
    Save(w, c, d);
}

void CheckChipset(Widget w, XtPointer, XtPointer) { NotYet(w); }
void TestChipSetCB(Widget w, XtPointer, XtPointer) { NotYet(w); }
void DoTest(Widget w) { NotYet(w); }
void DoTestThenSave(Widget w) { NotYet(w); }
void DoSave(Widget w, XtPointer, XtPointer) { NotYet(w); }
void LogoutCB(Widget w, XtPointer, XtPointer) {
    if (infoptr->exit_after_save) GetOut2(w, nullptr, nullptr);
}
char *UpdateQuorconfig(VendorEntry **, ModeEntry **) { return nullptr; }
int process_command(const char *) { return 1; }
