// modeshow: the mode test without the window.  Runs the test on a
// configuration file as dpyconf or the window write it.
//
//   modeshow [--console linux|sim] [--hold SECONDS] [--confirm] CONFIGFILE
//
// --confirm asks on the test screen whether to keep the mode; the hold
// then ends at once on Y or Return, and lasts 15 seconds (or --hold's)
// without one.
//
// Exit status: 0 after a complete (and, with --confirm, confirmed) test,
// 3 after a complete test that was not confirmed, 1 when the test did not
// complete,
// 2 on a usage error; the test's own fatal errors, a wedged module and the
// overall time limit (MODESHOW_TIME_LIMIT) end it with 255; a fatal signal
// ends it by that signal, the console restored first.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "modeshow.h"
#include "guard.h"

static const char kUsage[] =
    "usage: modeshow [--console linux|sim] [--hold SECONDS] [--confirm] CONFIGFILE\n"
    "       modeshow --help | --version\n";

static int usage()
{
    fputs(kUsage, stderr);
    return 2;
}

int main(int argc, char **argv)
{
    dpy::guard_program();
    char *file = nullptr;
    bool hold_given = false;
    ModeTestOptions options = modeshow_default_options();
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (strcmp(a, "--console") == 0 && i + 1 < argc) {
            const char *which = argv[++i];
            if (strcmp(which, "sim") == 0)
                setenv("DPYTUNE_CONSOLE", "sim", 1);
            else if (strcmp(which, "linux") == 0)
                unsetenv("DPYTUNE_CONSOLE");
            else {
                fprintf(stderr, "modeshow: unknown console \"%s\" (linux or sim)\n", which);
                return usage();
            }
        } else if (strcmp(a, "--hold") == 0 && i + 1 < argc) {
            const char *v = argv[++i];
            char *end;
            errno = 0;
            long n = strtol(v, &end, 10);
            if (!*v || *end || errno || n < 0 || n > INT_MAX) {
                fprintf(stderr, "modeshow: bad hold time \"%s\" (whole seconds, 0 or more)\n", v);
                return usage();
            }
            options.hold_seconds = static_cast<int>(n);
            hold_given = true;
        } else if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            printf("%s\n"
                   "Runs the mode test of CONFIGFILE (a configuration as the window or\n"
                   "dpyconf write generate it) on a free virtual terminal through the\n"
                   "file's display module.\n\n"
                   "  --console linux|sim  the real virtual terminal (default) or the simulated\n"
                   "                       console (as DPYTUNE_CONSOLE=sim)\n"
                   "  --hold SECONDS       how long the picture stays (default 5)\n"
                   "  --confirm            ask on the test screen to keep the mode (Y);\n"
                   "                       exit status 3 when not confirmed\n\n"
                   "Exit status: 0 a complete (confirmed) test, 1 the test failed, 2 a wrong\n"
                   "command line, 3 not confirmed.  See modeshow(1).\n",
                   kUsage);
            return 0;
        } else if (strcmp(a, "--version") == 0) {
            printf("modeshow %s\n", DPYTUNE_VERSION);
            return 0;
        } else if (strcmp(a, "--confirm") == 0) {
            options.confirm = 1;
        } else if (a[0] == '-' && a[1]) {
            fprintf(stderr, "modeshow: unknown option \"%s\"\n", a);
            return usage();
        } else if (!file) {
            file = argv[i];
        } else {
            return usage();
        }
    }
    if (!file)
        return usage();
    if (options.confirm && hold_given)
        options.confirm_seconds = options.hold_seconds;
    ModeTestOutcome r = run_mode_test(file, &options);
    fflush(stdout);
    if (r.status != 1)
        return 1;
    return r.confirmed ? 0 : 3;
}
