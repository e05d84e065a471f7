// Test and Save: generate the configuration for the current choices, run
// the vendor's commands, then try it on the hardware or install it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>

#include "alias.h"
#include "modeshow.h"
#include "vga.h"

int pre_install_has_been_run;

namespace {

VendorEntry *Selected() {
    const CurrInfo &ci = *infoptr;
    if (ci.vendor_index < 0 || ci.vendor_index >= MAX_VENDORS) return nullptr;
    return vendordata[ci.vendor_index];
}

// The system's cp, run directly: its own message reaches standard error.
int CopyFile(const std::string &from, const std::string &to) {
    const char *argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    return RunUtility("/bin/cp", argv);
}

void GenerateFailed() { fprintf(stderr, "%s\n", ggt(TXT_ERR_GENERATE)); }

// A vendor command that must succeed: its failure ends the program.
void RunOrEnd(const char *cmd, const char *failed_id) {
    if (process_command(cmd)) return;
    fprintf(stderr, "%s\n", ggt(failed_id));
    exit(1);
}

// The entry's pre-install command runs once, before its first test or save.
void RunPreInstallOnce() {
    if (pre_install_has_been_run) return;
    pre_install_has_been_run = 1;
    VendorEntry *v = Selected();
    RunOrEnd(v ? v->preinstall_cmd : nullptr, TXT_ERR_PREINSTALL);
}

// The first steps of a test and of a save: the file for the current
// choices (its failure is reported once more here), then the pre-install
// command.  False when there is no file.
bool GenerateAndPreinstall() {
    newfile = UpdateQuorconfig(vendordata, modedata);
    if (!newfile) {
        GenerateFailed();
        return false;
    }
    RunPreInstallOnce();
    return true;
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

int process_command(const char *cmd) {
    if (!cmd || !strcmp(cmd, "NONE") || !strcmp(cmd, "builtin")) return 1;
    fflush(nullptr);
    int status = system(cmd);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

char *UpdateQuorconfig(VendorEntry **vendors, ModeEntry **modes) {
    CurrInfo &ci = *infoptr;
    int width, height;
    if (ci.size_choice >= 0 && ci.size_choice < SIZE_OTHER) {
        width = (int)(inch_choices[ci.size_choice] / 1.23);
        height = (int)(inch_choices[ci.size_choice] / 1.64);
    } else {
        width = ci.mon_width;
        height = ci.mon_height;
        if (ci.size_unit == UNIT_CM) {
            width = (int)(width * 0.3937 + 0.5);
            height = (int)(height * 0.3937 + 0.5);
        }
    }
    int detected = memsize;
    memsize = ci.mem_choice;
    newfile = make_configfile(vendors, ci.vendor_index, modes, ci.mode_index,
                              width, height);
    memsize = detected;
    if (!newfile) GenerateFailed();
    return newfile;
}

void Test(Widget w, XtPointer, XtPointer) {
    infoptr->pending_action = ACTION_TEST;
    PostTestDialog(w);
}

void Save(Widget w, XtPointer, XtPointer) {
    CurrInfo &ci = *infoptr;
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
    VendorEntry *v = Selected();
    if (!ci.chip_warned &&
        !is_valid_chip(vendordata, ci.vendor_index, chipname) &&
        !(v && v->chipset && !strcmp(v->chipset, "STDVGA"))) {
        ci.chip_warned = 1;
        PostTestChipSetWarning(w);
        return;
    }
    CheckMonitorThenTest(w);
}

void TestChipSetCB(Widget w, XtPointer, XtPointer) { CheckMonitorThenTest(w); }

void TestMonitorCB(Widget w, XtPointer, XtPointer) { TestOrTestThenSave(w); }

void DoTest(Widget) {
    CurrInfo &ci = *infoptr;
    ci.pending_action = ACTION_TEST;
    ci.chip_warned = 0;
    memsize = ci.mem_choice;
    if (!GenerateAndPreinstall()) return;
    VendorEntry *v = Selected();
    const char *cmd = v ? v->test_cmd : nullptr;
    if (cmd && !strcmp(cmd, "builtin"))
        testmode(newfile);
    else
        process_command(cmd);
    ci.tested = 1;
}

void DoTestThenSave(Widget w) {
    DoTest(w);
    PostSaveDialog(w);
}

void DoSave(Widget w, XtPointer, XtPointer) {
    if (!GenerateAndPreinstall()) return;
    VendorEntry *v = Selected();
    RunOrEnd(v ? v->postinstall_cmd : nullptr, TXT_ERR_POSTINSTALL);
    std::string config = std::string(envp) + "/defaults/Quorconfig";
    std::string backup = config + ".bak";
    if (CopyFile(config, backup) != 0) exit(1);
    if (CopyFile(newfile, config) != 0) {
        // A copy that failed half-way leaves a cut-off file: put the
        // previous one back from the backup just made.
        CopyFile(backup, config);
        exit(1);
    }
    infoptr->saved = 1;
    PostLogoutMsgDialog(w);
}

void LogoutCB(Widget w, XtPointer, XtPointer) {
    if (infoptr->exit_after_save) GetOut2(w, nullptr, nullptr);
}
