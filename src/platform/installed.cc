// The installed files, found from the running program; the privilege
// check command built on them.
#include "installed.h"

#include "desktop.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

extern "C" {
extern const char dpy_priv_check_setting[];
extern const char dpy_privcheck_fallback[];
}

const std::string &dpy::program_dir()
{
    static const std::string dir = [] {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0)
            return std::string();
        std::string exe(buf, static_cast<size_t>(n));
        return exe.substr(0, exe.rfind('/'));
    }();
    return dir;
}

std::string dpy::installed_path(const char *relative)
{
    const std::string &dir = program_dir();
    return dir.empty() ? dir : dir + "/" + relative;
}

namespace {

// A path as one shell word: as it is when nothing in it is special to the
// shell, else in single quotes.
std::string shell_word(const std::string &path)
{
    if (path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789/._+-") == std::string::npos)
        return path;
    std::string out = "'";
    for (char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

// Filled before main: the window keeps a pointer to it from its start.
char DtPrivCheckCommand[2 * PATH_MAX + 64];

namespace {
const bool priv_command_set = [] {
    std::string cmd = dpy_priv_check_setting;
    if (cmd.empty()) {
        std::string helper = dpy::installed_path(dpy_rel_privcheck);
        if (helper.empty() || access(helper.c_str(), X_OK) != 0)
            helper = dpy_privcheck_fallback;
        cmd = shell_word(helper) + " -t dpytune 2>/dev/null";
    }
    snprintf(DtPrivCheckCommand, sizeof DtPrivCheckCommand, "%s", cmd.c_str());
    return true;
}();
} // namespace
