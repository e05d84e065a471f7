// Test and Save: generate the configuration for the current choices, run
// the vendor's commands, then try it on the hardware or install it.
#include <cstdio>
#include <cstdlib>

#include "outputs_part.h"
#include "vga.h"

namespace {

void GenerateFailed() { fprintf(stderr, "%s\n", ggt(TXT_ERR_GENERATE)); }

setup::Choice CurrentChoice() {
    const CurrInfo &ci = *infoptr;
    return {ci.vendor_index, ci.mode_index,
            {ci.size_choice, ci.size_unit, ci.mon_width, ci.mon_height},
            ci.mem_choice};
}

// What the window does after a step of the shared sequence: a file that
// could not be generated is reported once more and the action stops; a
// failing vendor command or copy ends the program.
bool Continue(setup::Step step) {
    if (step == setup::Step::failed) exit(1);
    if (step == setup::Step::no_file) GenerateFailed();
    return step == setup::Step::done;
}

// The first steps of a test and of a save: the file for the current
// choices, then the pre-install command once.  False when there is no file.
bool GenerateAndPreinstall() {
    return Continue(setup::prepare(CurrentChoice(), &newfile));
}

void TestOrTestThenSave(Widget w) {
    if (infoptr->pending_action == ACTION_TEST)
        DoTest(w);
    else
        DoTestThenSave(w);
}

// After the chipset check: a mode the detected monitor does not list is
// warned about before the test.
void CheckMonitorThenTest(Widget w) {
    if (!MonitorWarning(infoptr->mode_index).empty())
        PostTestMonitorWarning(w);
    else
        TestOrTestThenSave(w);
}

}  // namespace

char *UpdateQuorconfig(VendorEntry **vendors, ModeEntry **modes) {
    newfile = setup::generate(vendors, modes, CurrentChoice());
    return newfile;
}

void Test(Widget w, XtPointer, XtPointer) {
    if (!OutputsReady(w)) return;
    infoptr->pending_action = ACTION_TEST;
    PostTestDialog(w);
}

void Save(Widget w, XtPointer, XtPointer) {
    CurrInfo &ci = *infoptr;
    if (!OutputsReady(w)) return;
    ci.pending_action = ACTION_SAVE;
    if (!ci.tested)
        PostTestNotDoneDialog(w);
    else if (!ci.saved)
        DoSave(w, nullptr, nullptr);
}

void SaveChangesThenExit(Widget w, XtPointer client, XtPointer call) {
    infoptr->exit_after_save = 1;
    Save(w, client, call);
}

void CheckChipset(Widget w, XtPointer, XtPointer) {
    CurrInfo &ci = *infoptr;
    if (!ci.chip_warned && !setup::suits_chip(vendordata, ci.vendor_index, chipname)) {
        ci.chip_warned = 1;
        PostTestChipSetWarning(w);
        return;
    }
    CheckMonitorThenTest(w);
}

void TestChipSetCB(Widget w, XtPointer, XtPointer) { CheckMonitorThenTest(w); }

void TestMonitorCB(Widget w, XtPointer, XtPointer) { TestOrTestThenSave(w); }

void DoTest(Widget w) {
    CurrInfo &ci = *infoptr;
    ci.pending_action = ACTION_TEST;
    ci.chip_warned = 0;
    memsize = ci.mem_choice;
    if (!GenerateAndPreinstall()) return;
    // A test counts only when it ran to its end and the user saw it and
    // said so; without confirmTest, whatever its outcome, as it once did.
    setup::TestOutcome t = setup::run_test(newfile, ci.vendor_index, rsc_table.confirmTest);
    ci.tested = t.counts;
    if (!t.counts)
        PostTestResultDialog(w, t.status == 1   ? TXT_TEST_UNCONFIRMED
                                : t.status == 0 ? TXT_TEST_NO_START
                                                : TXT_TEST_NO_MODULE);
}

void DoTestThenSave(Widget w) {
    DoTest(w);
    // A test that did not count asks for another before any save.
    if (infoptr->tested || !rsc_table.confirmTest) PostSaveDialog(w);
}

void DoSave(Widget w, XtPointer, XtPointer) {
    bool backed_up = true;
    if (!Continue(setup::save(CurrentChoice(), &newfile, &backed_up))) return;
    infoptr->saved = 1;
    PostLogoutMsgDialog(w, backed_up ? nullptr : TXT_NO_BACKUP);
}

void LogoutCB(Widget w, XtPointer, XtPointer) {
    if (infoptr->exit_after_save) GetOut2(w, nullptr, nullptr);
}
