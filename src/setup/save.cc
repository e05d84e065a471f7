// Generating, testing and saving a choice; the vendor's commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>

#include "fileio.h"
#include "modeshow.h"
#include "setup.h"
#include "util.h"

int pre_install_has_been_run;

int process_command(const char *cmd) {
    if (!cmd || !strcmp(cmd, "NONE") || !strcmp(cmd, "builtin")) return 1;
    fflush(nullptr);
    int status = system(cmd);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

VendorEntry *Entry(int vendor_index) {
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
    char *path = make_configfile(vendors, c.vendor_index, modes, c.mode_index,
                                 width, height, c.mem_choice);
    if (!path) fprintf(stderr, "%s\n", text(TXT_ERR_GENERATE));
    return path;
}

Step prepare(const Choice &c, char **generated) {
    *generated = generate(vendordata, modedata, c);
    if (!*generated) return Step::no_file;
    if (!pre_install_has_been_run) {
        pre_install_has_been_run = 1;
        VendorEntry *v = Entry(c.vendor_index);
        if (!Run(v ? v->preinstall_cmd : nullptr, TXT_ERR_PREINSTALL))
            return Step::failed;
    }
    return Step::done;
}

Step save(const Choice &c, char **generated) {
    Step s = prepare(c, generated);
    if (s != Step::done) return s;
    VendorEntry *v = Entry(c.vendor_index);
    if (!Run(v ? v->postinstall_cmd : nullptr, TXT_ERR_POSTINSTALL)) return Step::failed;
    // Backup first, then the new file, each renamed into place whole: a
    // Save cut short by a full disk or a kill leaves the old files.
    std::string config = std::string(dpy::xhome()) + "/defaults/Quorconfig";
    std::string error;
    if (!dpy::install_with_backup(*generated, config, &error)) {
        fprintf(stderr, "%s: %s\n", program_name, error.c_str());
        return Step::failed;
    }
    return Step::done;
}

TestOutcome run_test(const char *generated, int vendor_index, bool confirm) {
    VendorEntry *v = Entry(vendor_index);
    const char *cmd = v ? v->test_cmd : nullptr;
    if (!cmd || strcmp(cmd, "builtin") != 0) {
        process_command(cmd);
        return {false, 0, false, true};
    }
    modeshow_confirm = confirm ? 1 : 0;
    modeshow_confirmed = 0;
    int status = testmode(const_cast<char *>(generated));
    bool confirmed = modeshow_confirmed == 1;
    modeshow_confirm = 0;
    return {true, status, confirmed, !confirm || (status == 1 && confirmed)};
}

void remove_generated(const char *path) {
    if (!path) return;
    const char *argv[] = {"rm", "-f", path, nullptr};
    dpy::run_utility("/bin/rm", argv);
}

pid_t start_privilege_check(const char *command) {
    const char *argv[] = {"sh", "-c", command, nullptr};
    return dpy::spawn("/bin/sh", argv);
}

int finish_privilege_check(pid_t pid) { return dpy::exit_status(pid) == 0 ? 1 : 0; }

}  // namespace setup
