// The test run: terminal, configuration, module, drawing, hold, and back.
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "fileio.h"
#include "mode_test.h"
#include "numbers.h"
#include "timing.h"
#include "util.h"
#include "vconfig.h"

namespace {

int time_limit = 60;

// Whole seconds above 0, else 0.
int seconds_of(const char *value)
{
    std::optional<long> n = value ? dpy::parse_int(value, 1, INT_MAX) : std::nullopt;
    return n ? static_cast<int>(*n) : 0;
}

void close_terminal()
{
    closevt();
    is_open = 0;
}

// The demo count: the leading decimal digits of the value, 0 when unset or
// below 1.
int demo_count(const char *value)
{
    if (!value)
        return 0;
    errno = 0;
    long n = strtol(value, nullptr, 10);
    if (n < 1)
        return 0;
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

double now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace

void modeshow_set_time_limit(int seconds)
{
    if (seconds > 0)
        time_limit = seconds;
}

int modeshow_time_limit(void)
{
    int env = seconds_of(getenv("MODESHOW_TIME_LIMIT"));
    return env ? env : time_limit;
}

namespace {

// Every way out before the picture: what was printed goes out, the
// terminal is given back, and the module, when loaded, is unloaded.
int give_up(int status, bool unload = false)
{
    fflush(stdout);
    close_terminal();
    if (unload)
        UnloadDisplayLibrary();
    return status;
}

// A configuration that names no module the loader may look for: the
// program ends, the terminal given back first.
[[noreturn]] void refuse_vendor_lib()
{
    close_terminal();
    cleanexit(-1);
}

void check_vendor_lib(const ScreenConfig *cfg)
{
    if (!cfg->vendor_lib || !cfg->vendor_lib[0]) {
        ErrorF("\nInvalid vendor_lib specified.\n");
        refuse_vendor_lib();
    }
    if (strchr(cfg->vendor_lib, '/')) {
        ErrorF("\nInvalid vendor_lib <%s> specified.\n", cfg->vendor_lib);
        ErrorF("Paths other than LD_RUN_PATH and LD_LIBRARY_PATH\n");
        ErrorF("are not allowed.\n\n");
        refuse_vendor_lib();
    }
}

void report_init_failure(const ScreenConfig *cfg)
{
    printf("Error detected at display initialization time.\n");
    // A signed 16-bit number, printed as the int it widens to.
    int version = pflags->module_version;
    unsigned shown = static_cast<unsigned>(version);
    const char *cls = dpy::or_empty(cfg->c_class);
    if (version > 0x100) {
        printf("Screen %d :\n    Display Class: %s\n", cfg->screen_number, cls);
        printf("    Vendor Library: %s\n", cfg->vendor_lib);
        printf("    Vendor String: %s\n", dpy::or_empty(cfg->vendor_string));
        printf("     Display Module SI version: %x\n", shown);
    } else {
        printf("Display Class: %s\n, SI version: %x\n", cls, shown);
    }
}

// The picture: a white border, the pattern, the demos and the banner.
void draw_picture(int n)
{
    init_graphics();

    set_fg(whitePixel);
    fill_rect(0, 0, screenWidth, screenHeight);
    set_fg(blackPixel);
    fill_rect(10, 10, screenWidth - 10, screenHeight - 10);

    test_pattern();

    BitBltDemo(screenWidth, screenHeight, n);
    display_resoln();
    LinesDemo(screenWidth, screenHeight, n);
    ScrollDemo(screenWidth, screenHeight, n / 16);
}

// The hold, or the answer to the question each output shows: 1 when the
// mode is kept.
int hold(const ModeTestOptions &o)
{
    if (!o.confirm) {
        dpy::sleep_through_ms(1000L * o.hold_seconds);
        return 1;
    }
    return wait_for_confirmation(o.confirm_seconds);
}

} // namespace

ModeTestOptions modeshow_default_options(void)
{
    return ModeTestOptions{0, 5, 15};
}

ModeTestOutcome run_mode_test(const char *configfile, const ModeTestOptions *options)
{
    const ModeTestOptions o = *options;
    ModeTestOutcome out{0, 0, 0, 0};
    const char *demo = getenv("MODESHOW_DEMO");
    const int limit = modeshow_time_limit();

    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = alarmHandler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);

    if (openvt() == -1)
        return out;

    // Never waits on a FIFO or a device put in the file's place.
    FILE *f = configfile ? dpy::open_regular(configfile) : nullptr;
    if (!f) {
        printf("There is no current Quorconfig file.\n");
        out.status = give_up(0);
        return out;
    }
    int blocks = r_configfile(f, pSIScreen, 0);
    fclose(f);
    // The reader gave the slot fresh flags and table blocks.
    HWroutines = nullptr;
    if (blocks == 0) {
        printf("Cannot read config file: %s\n", configfile);
        out.status = give_up(-1);
        return out;
    }

    ScreenConfig *cfg = pSIScreen->config;
    check_vendor_lib(cfg);

    pflags = static_cast<SIFlags *>(pSIScreen->flags);
    DM_InitFunc entry = nullptr;
    if (!LoadDisplayLibrary(cfg->vendor_lib, &entry)) {
        printf("Cannot dlopen library: %s\n", cfg->vendor_lib);
        out.status = give_up(-1);
        return out;
    }

    HWroutines = static_cast<SIFunctions *>(pSIScreen->funcs);
    cfg->vendor_string = nullptr;
    pflags->module_version = 0;
    pflags->si_version = SI_VERSION;
    pflags->screens = blocks; // the blocks after the first: other outputs

    watchdog_start();
    watchdog_set_limit(limit);
    double started = now();
    int ok;
    {
        ModuleCall call;
        ok = entry(condev, pSIScreen);
    }
    const double initialised = now();
    if (!ok) {
        report_init_failure(cfg);
        out.status = give_up(0, true);
        return out;
    }

    screenInit();
    // Every output the module lit gets the whole picture, one after the
    // other; the question is asked on all of them.
    int lit[SI_MAX_SCREENS];
    const int outputs = modeshow_lit_outputs(blocks, lit);
    for (int k = 0; k < outputs; ++k) {
        modeshow_use_output(lit[k]);
        draw_picture(demo_count(demo));
        if (outputs > 1)
            display_output_name();
        if (o.confirm)
            display_question();
    }
    modeshow_use_output(0);
    watchdog_set_limit(0); // the hold is not the board's time
    out.draw_seconds = now() - started;
    out.init_seconds = initialised - started;

    int kept = hold(o);

    close_terminal(); // the watchdog stops with it
    // The module's end of the screen (writing its picture, putting the mode
    // back) is part of the test: its failure is the test's.
    bool ended = end_screen_result != SI_FAIL;
    if (!ended) {
        printf("Error detected at display end time.\n");
        fflush(stdout);
    }
    if (UnloadDisplayLibrary() == 0)
        cfg->vendor_string = nullptr; // it lived in the module
    out.status = ended ? 1 : 0;
    out.confirmed = ended && kept;
    return out;
}
