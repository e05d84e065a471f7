// The installed configuration: reading it, and going back to the standard
// VGA file or to the backup.
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio.h"
#include "layout.h"
#include "setup.h"
#include "util.h"

namespace {

std::string Defaults(const char *name) {
    return std::string(dpy::xhome()) + "/defaults/" + name;
}

bool Present(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The source must be a readable regular file before anything is touched.
bool Readable(const std::string &path, std::string *error) {
    std::string why;
    FILE *f = dpy::open_regular(path.c_str(), &why);
    if (!f) {
        *error = "cannot open " + path + ": " + why;
        return false;
    }
    fclose(f);
    return true;
}

}  // namespace

namespace setup {

int read_configuration(const char *name) {
    tidy_x_home();
    note_blocks_read(0);
    std::string path = std::string(dpy::xhome()) + "/" + name;
    std::string why;
    FILE *fp = dpy::open_regular(path.c_str(), &why);
    if (!fp) {
        printf("%s %s%s\n", text(TXT_ERR_OPEN_CONFIG), path.c_str(),
               dpy::open_reason(errno, why).c_str());
        return -1;
    }
    int blocks = r_configfile(fp, pSIScreen, 1);
    fclose(fp);
    note_blocks_read(blocks);
    if (blocks < 1 || !pSIScreen->config) {
        printf("%s %s\n", text(TXT_ERR_READ_CONFIG), path.c_str());
        return -1;
    }
    return 1;
}

bool restore_standard_vga(std::string *error) {
    std::string ini = Defaults("Quorconfig.ini"), config = Defaults("Quorconfig");
    if (!Readable(ini, error)) return false;
    // With nothing installed (the case this is most often for) there is
    // nothing to back up, and the old backup stays.
    if (!Present(config)) return dpy::copy_replace(ini, config, error);
    return dpy::install_with_backup(ini, config, error);
}

bool standard_vga_installed(void) {
    std::string why;
    dpy::File a(dpy::open_regular(Defaults("Quorconfig").c_str(), &why));
    dpy::File b(dpy::open_regular(Defaults("Quorconfig.ini").c_str(), &why));
    if (!a || !b) return false;
    char x[4096], y[4096];
    for (;;) {
        size_t n = fread(x, 1, sizeof x, a.get()), m = fread(y, 1, sizeof y, b.get());
        if (n != m || memcmp(x, y, n) != 0) return false;
        if (n < sizeof x) return true;
    }
}

bool restore_backup(std::string *error) {
    std::string config = Defaults("Quorconfig"), backup = config + ".bak";
    // A swap that an earlier run left half-done is settled first.
    if (!dpy::recover_exchange(config, backup, error)) return false;
    if (!Readable(backup, error)) return false;
    if (!Present(config)) return dpy::copy_replace(backup, config, error);
    return dpy::exchange_files(config, backup, error);
}

std::string missing_x_home() {
    struct stat st;
    if (stat(envp, &st) == 0 && S_ISDIR(st.st_mode)) return "";
    char line[1024];
    snprintf(line, sizeof line, checked_format(TXT_NO_XHOME), envp);
    return line;
}

void tidy_x_home() {
    std::string config = Defaults("Quorconfig"), ignored;
    dpy::recover_exchange(config, config + ".bak", &ignored);
    for (const std::string &f : {config, config + ".bak", config + ".swap", config + ".swap.journal",
                                 std::string(dpy::xhome()) + "/lib/fs/config"})
        dpy::remove_stale_temporaries(f);
}

}  // namespace setup
