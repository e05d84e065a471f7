// Test and Save: generate the configuration for the current choices, run
// the vendor's commands, then try it on the hardware or install it.  The
// callbacks of the historical names take the window from their client data
// and call its members.
#include <cstdio>
#include <cstdlib>

#include "outputs_part.h"
#include "vga.h"

namespace {

void GenerateFailed() { fprintf(stderr, "%s\n", ggt(TXT_ERR_GENERATE)); }

// What the window does after a step of the shared sequence: a file that
// could not be generated is reported once more and the action stops; a
// failing vendor command or copy ends the program.
bool Continue(setup::Step step) {
    if (step == setup::Step::failed) exit(1);
    if (step == setup::Step::no_file) GenerateFailed();
    return step == setup::Step::done;
}

}  // namespace

SetupWindow &WindowOf(XtPointer client) {
    return client ? *static_cast<SetupWindow *>(client) : the_window;
}

const WindowValue &ValueOf(XtPointer client) {
    return *static_cast<const WindowValue *>(client);
}

XtPointer SetupWindow::WithValue(long value) {
    client_values.push_back({this, value, nullptr});
    return &client_values.back();
}

XtPointer SetupWindow::WithWidget(Widget widget) {
    client_values.push_back({this, 0, widget});
    return &client_values.back();
}

setup::Choice SetupWindow::CurrentChoice() const {
    const CurrInfo &ci = curr_info;
    return {ci.vendor_index, ci.mode_index,
            {ci.size_choice, ci.size_unit, ci.mon_width, ci.mon_height},
            ci.mem_choice};
}

bool SetupWindow::GenerateAndPreinstall() {
    return Continue(setup::prepare(CurrentChoice(), &newfile));
}

void SetupWindow::TestOrTestThenSave(Widget w) {
    if (curr_info.pending_action == ACTION_TEST)
        DoTest(w);
    else
        DoTestThenSave(w);
}

void SetupWindow::CheckMonitorThenTest(Widget w) {
    if (!MonitorWarning(curr_info.mode_index).empty())
        PostTestMonitorWarning(w);
    else
        TestOrTestThenSave(w);
}

void SetupWindow::Test(Widget w) {
    if (!OutputsReady(*this, w)) return;
    curr_info.pending_action = ACTION_TEST;
    PostTestDialog(w);
}

void SetupWindow::Save(Widget w) {
    CurrInfo &ci = curr_info;
    if (!OutputsReady(*this, w)) return;
    ci.pending_action = ACTION_SAVE;
    if (!ci.edit.tested)
        PostTestNotDoneDialog(w);
    else if (!ci.edit.saved)
        DoSave(w);
}

void SetupWindow::CheckChipset(Widget w) {
    CurrInfo &ci = curr_info;
    if (!ci.chip_warned && !setup::suits_chip(vendordata, ci.vendor_index, chipname)) {
        ci.chip_warned = 1;
        PostTestChipSetWarning(w);
        return;
    }
    CheckMonitorThenTest(w);
}

void SetupWindow::DoTest(Widget w, bool report) {
    CurrInfo &ci = curr_info;
    ci.pending_action = ACTION_TEST;
    ci.chip_warned = 0;
    if (!GenerateAndPreinstall()) return;
    // A test counts only when it ran to its end and the user saw it and
    // said so; without confirmTest, whatever its outcome, as it once did.
    ModeTestOptions options = test_options;
    options.confirm = rsc_table.confirmTest ? 1 : 0;
    setup::TestOutcome t = setup::run_test(newfile, ci.vendor_index, options);
    ci.edit.test_ended(t.counts);
    if (!t.counts)
        PostTestResultDialog(w, t.status == 1   ? TXT_TEST_UNCONFIRMED
                                : t.status == 0 ? TXT_TEST_NO_START
                                                : TXT_TEST_NO_MODULE);
    // A confirmed test says so; before a save, the save question does.
    else if (report && t.builtin && t.confirmed && rsc_table.confirmTest)
        PostTestResultDialog(w, TXT_TEST_CONFIRMED);
}

void SetupWindow::DoTestThenSave(Widget w) {
    DoTest(w, false);
    // A test that did not count asks for another before any save.
    if (curr_info.edit.tested || !rsc_table.confirmTest) PostSaveDialog(w);
}

void SetupWindow::DoSave(Widget w) {
    bool backed_up = true;
    if (!Continue(setup::save(CurrentChoice(), &newfile, &backed_up))) return;
    curr_info.edit.saved_now();
    PostLogoutMsgDialog(w, backed_up ? nullptr : TXT_NO_BACKUP);
}

// ---- the trampolines ----

char *UpdateQuorconfig(VendorEntry **vendors, ModeEntry **modes) {
    the_window.newfile = setup::generate(vendors, modes, the_window.CurrentChoice());
    return the_window.newfile;
}

void Test(Widget w, XtPointer client, XtPointer) { WindowOf(client).Test(w); }

void Save(Widget w, XtPointer client, XtPointer) { WindowOf(client).Save(w); }

void SaveChangesThenExit(Widget w, XtPointer client, XtPointer) {
    SetupWindow &win = WindowOf(client);
    win.curr_info.exit_after_save = 1;
    win.Save(w);
}

void CheckChipset(Widget w, XtPointer client, XtPointer) { WindowOf(client).CheckChipset(w); }

void TestChipSetCB(Widget w, XtPointer client, XtPointer) {
    WindowOf(client).CheckMonitorThenTest(w);
}

void TestMonitorCB(Widget w, XtPointer client, XtPointer) {
    WindowOf(client).TestOrTestThenSave(w);
}

void DoTest(Widget w, bool report) { the_window.DoTest(w, report); }

void DoSave(Widget w, XtPointer client, XtPointer) { WindowOf(client).DoSave(w); }

void LogoutCB(Widget w, XtPointer client, XtPointer) {
    if (WindowOf(client).curr_info.exit_after_save) GetOut2(w, client, nullptr);
}
