// Generating, testing and saving a choice; the vendor's commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "fileio.h"
#include "fontserver.h"
#include "layout.h"
#include "modeshow.h"
#include "setup.h"
#include "util.h"

// Carries a choice from generated file to installed configuration, with the vendor's commands run
// along the way. prepare generates the file and runs the pre-install command; save calls prepare,
// then runs the post-install command and installs the file. This flag is shared by tests and
// saves, so a test followed by a save does not repeat the pre-install command. Options for the
// file writer and the mode test travel in globals that are set just before the call and reset
// after it.
int pre_install_has_been_run;

int process_command(const char *cmd) {
    if (!cmd || !strcmp(cmd, "NONE") || !strcmp(cmd, "builtin")) return 1;
    // Output still buffered here would otherwise appear after the command's own.
    fflush(nullptr);
    int status = system(cmd);
    // A shell that could not be started and a command ended by a signal both count as failure.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

VendorEntry *Entry(int vendor_index) {
    // Callers treat a null entry as one without commands, and process_command counts a null
    // command as success.
    if (vendor_index < 0 || vendor_index >= MAX_VENDORS) return nullptr;
    return vendordata[vendor_index];
}

// A vendor command that must succeed: false after its failure line.
bool Run(const char *cmd, const char *failed_id) {
    if (process_command(cmd)) return true;
    fprintf(stderr, "%s\n", setup::text(failed_id));
    return false;
}

}  // namespace

namespace setup {

char *generate(VendorEntry **vendors, ModeEntry **modes, const Choice &c) {
    int width, height;
    file_size(c.size, &width, &height);
    char *path = write_configuration(vendors, modes, c.vendor_index, c.mode_index,
                                     width, height, c.mem_choice);
    if (!path) fprintf(stderr, "%s\n", text(TXT_ERR_GENERATE));
    return path;
}

Step prepare(const Choice &c, char **generated) {
    *generated = generate(vendordata, modedata, c);
    if (!*generated) return Step::no_file;
    if (!pre_install_has_been_run) {
        // Set before the command runs, so a command that fails is not run again by the next
        // prepare. *generated is already filled in at that point.
        pre_install_has_been_run = 1;
        VendorEntry *v = Entry(c.vendor_index);
        if (!Run(v ? v->preinstall_cmd : nullptr, TXT_ERR_PREINSTALL))
            return Step::failed;
    }
    return Step::done;
}

Step save(const Choice &c, char **generated, bool *backed_up) {
    Step s = prepare(c, generated);
    if (s != Step::done) return s;
    VendorEntry *v = Entry(c.vendor_index);
    // Every file of the install is made whole beside its target before
    // the vendor's command runs: what can fail is seen first, and nothing
    // is in place until the command has succeeded.  Then each is renamed
    // into place: a Save cut short by a full disk or a kill leaves the old
    // files.
    std::string config = std::string(dpy::xhome()) + "/defaults/Quorconfig";
    std::string error;
    struct stat st;
    const bool have_config = lstat(config.c_str(), &st) == 0;
    if (backed_up) *backed_up = have_config;
    dpy::PendingReplace backup, install, fonts;
    bool ok = (!have_config || dpy::prepare_copy(backup, config, config + ".bak", &error)) &&
              dpy::prepare_copy(install, *generated, config, &error);
    dpy::FontServerFile fsf;
    const char *const *pair = dpy::font_preference();
    if (ok && pair) {
        if (!dpy::fontserver_file(pair, &fsf, true)) {
            error = "cannot read " + fsf.path;
            ok = false;
        } else if (fsf.present) {
            const std::string &text = fsf.content;
            ok = fonts.prepare(
                fsf.path,
                [&text](FILE *f) { return fwrite(text.data(), 1, text.size(), f) == text.size(); },
                &error);
        }
    }
    if (!ok) {
        fprintf(stderr, "%s: %s\n", program_name, error.c_str());
        return Step::failed;
    }
    if (!Run(v ? v->postinstall_cmd : nullptr, TXT_ERR_POSTINSTALL)) return Step::failed;
    if ((have_config && !backup.commit(&error)) || !install.commit(&error) ||
        (fonts.ready() && !fonts.commit(&error))) {
        fprintf(stderr, "%s: %s\n", program_name, error.c_str());
        return Step::failed;
    }
    return Step::done;
}

TestOutcome run_test(const char *generated, int vendor_index, const ModeTestOptions &options) {
    VendorEntry *v = Entry(vendor_index);
    const char *cmd = v ? v->test_cmd : nullptr;
    // The file has served once the test is over (a save generates its
    // own): none stays in /tmp, whichever way the front end is left.
    if (!cmd || strcmp(cmd, "builtin") != 0) {
        process_command(cmd);
        remove_generated(generated);
        return {false, 0, false, true};
    }
    ModeTestOutcome r = run_mode_test(generated, &options);
    remove_generated(generated);
    bool confirmed = r.confirmed == 1;
    return {true, r.status, confirmed, !options.confirm || (r.status == 1 && confirmed)};
}

void remove_generated(const char *path) {
    if (!path) return;
    // The path is an argument of its own, with no shell between, so blanks in it do no harm.
    const char *argv[] = {"rm", "-f", path, nullptr};
    dpy::run_utility("/bin/rm", argv);
}

// Does not wait for the answer; the returned pid goes to finish_privilege_check. The shell lets
// the command carry arguments.
pid_t start_privilege_check(const char *command) {
    const char *argv[] = {"sh", "-c", command, nullptr};
    return dpy::spawn("/bin/sh", argv);
}

int finish_privilege_check(pid_t pid) { return dpy::exit_status(pid) == 0 ? 1 : 0; }

}  // namespace setup
