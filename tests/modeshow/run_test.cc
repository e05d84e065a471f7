// The test run through the modeshow program on the simulated console: the
// failures and messages of the run, the demo count, the signals and the
// watchdog, and the frame-buffer and mode-setting modules where there is no
// device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <map>
#include <string>
#include <vector>

#include "bitmap.h"
#include "console/console.h"
#include "modeshow.h"
#include "support.h"

namespace {

using mstest::Launch;
using mstest::Result;
using mstest::Screen;
using mstest::seconds;
using Lines = std::vector<std::string>;

using mstest::kAutoMode;
// The way out on a signal or a time limit: the module's own restore, then
// text mode, automatic switching, and the terminal closed.
const Lines kRestoredOnTheWayOut = {"restore_screen", "KDSETMODE 0", kAutoMode, "close /dev/tty2"};

Lines tail(const Lines &l, size_t n)
{
    return l.size() < n ? l : Lines(l.end() - static_cast<long>(n), l.end());
}

class Run : public ::testing::Test {
protected:
    std::string log() const { return tmp.file("console.log"); }
    // With one_file the module's trace goes into the console's log, so that
    // the order of the two shows.
    std::string trace() const { return one_file ? log() : tmp.file("trace"); }
    std::string png() const { return tmp.file("picture.png"); }

    std::map<std::string, std::string> env(const std::string &demo = "") const
    {
        return {{"DPYTUNE_SIM_CONSOLE", "log=" + log()},
                {"LD_LIBRARY_PATH", std::string(MODULE_DIR) + ":" + TEST_MODULE_DIR},
                {"MODESHOW_DEMO", demo},
                {"DPYTUNE_CONSOLE", ""}};
    }
    // sig: sent once the picture is drawn (the last glyph of the banner).
    Result run(const Screen &s, const std::string &demo = "", const std::string &hold = "0", int sig = 0)
    {
        std::string cfg = mstest::write_config(tmp.file("Quorconfig"), s);
        unlink(log().c_str());
        unlink(trace().c_str());
        return mstest::run_modeshow({"--console", "sim", "--hold", hold, cfg}, env(demo), sig,
                                    sig ? trace() : "", "draw_bitmap 576,224 32x32");
    }
    Screen soft(const std::string &extra = "") const
    {
        Screen s;
        s.info2vendorlib = "png=" + png() + ",trace=" + trace() + (extra.empty() ? "" : "," + extra);
        return s;
    }

    // Every graphics mode set was undone and the terminal closed last.
    void expect_restored()
    {
        std::vector<std::string> l = mstest::read_lines(log());
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l.back(), "close /dev/tty2");
        int last_graphics = -1, last_text = -1;
        for (int i = 0; i < static_cast<int>(l.size()); ++i) {
            if (l[static_cast<size_t>(i)].rfind("KDSETMODE 1", 0) == 0)
                last_graphics = i;
            if (l[static_cast<size_t>(i)] == "KDSETMODE 0")
                last_text = i;
        }
        EXPECT_GT(last_text, last_graphics);
        EXPECT_EQ(mstest::count_prefix(l, "VT_SETMODE 0 "), 1);
    }

    Launch launch(const Screen &s, const std::string &hold = "0")
    {
        Launch how;
        how.args = {"--console", "sim", "--hold", hold, mstest::write_config(tmp.file("Quorconfig"), s)};
        how.env = env();
        unlink(log().c_str());
        unlink(trace().c_str());
        return how;
    }
    // Sends or types something once the picture is drawn.
    static void once_drawn(Launch &how, const std::string &file)
    {
        how.kill_when = file;
        how.kill_text = "draw_bitmap 576,224 32x32";
    }

    mstest::TempDir tmp;
    bool one_file = false;
};

TEST_F(Run, CompleteTestWritesThePicture)
{
    Result r = run(soft());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    mstest::Picture pic;
    ASSERT_TRUE(mstest::read_png(png(), &pic));
    EXPECT_EQ(pic.width, 640);
    EXPECT_EQ(pic.height, 480);
    expect_restored();
    // end_screen comes before text mode.
    std::vector<std::string> t = mstest::read_lines(trace());
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), "end_screen");
}

// --confirm: the test asks on its screen and reads the test terminal's
// keyboard; Y or Return ends the hold at once, anything else or nothing
// leaves the test unconfirmed (status 3) when the time is up.
TEST_F(Run, ConfirmationComesFromTheTestTerminal)
{
    struct Case {
        const char *what;
        std::string keys;
        const char *hold;
        int status;
    } cases[] = {
        {"Y", "key=y@0.3", "20", 0},
        {"Return", "key=return@0.3", "20", 0},
        {"another key, then Y", "key=n@0.2,key=Y@0.5", "20", 0},
        {"another key only", "key=n@0.2", "1", 3},
        {"nothing", "", "1", 3},
        {"Y too late", "key=y@3", "1", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Launch how = launch(soft(), c.hold);
        how.args.insert(how.args.begin(), "--confirm");
        how.env["DPYTUNE_SIM_CONSOLE"] = "log=" + log() + (c.keys.empty() ? "" : "," + c.keys);
        double start = seconds();
        Result r = mstest::run_modeshow(how);
        double took = seconds() - start;
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 0)
            EXPECT_LT(took, 10) << "the answer ends the hold";
        else
            EXPECT_GE(took, 1) << "without an answer the hold runs its time";
        expect_restored();
        // The question drops what was typed before it, reads keys one by
        // one and gives the terminal its settings back.
        Lines l = mstest::read_lines(log());
        auto at = [&](const std::string &rec) {
            return std::find(l.begin(), l.end(), rec) - l.begin();
        };
        EXPECT_EQ(mstest::count_prefix(l, "TCFLSH"), 1);
        EXPECT_EQ(mstest::count_prefix(l, "TCSETAW"), 3);
        EXPECT_LT(at("TCFLSH"), at("KDSETMODE 0"));
    }
}

TEST_F(Run, ConfirmationQuestionIsOnTheScreen)
{
    Launch how = launch(soft(), "20");
    how.args.insert(how.args.begin(), "--confirm");
    how.env["DPYTUNE_SIM_CONSOLE"] = "log=" + log() + ",key=y@0.2";
    Result r = mstest::run_modeshow(how);
    ASSERT_EQ(r.status, 0) << r.err;
    mstest::Picture pic;
    ASSERT_TRUE(mstest::read_png(png(), &pic));
    // Fourteen letter pairs (" PRESS Y TO KEEP THIS MODE  ") centred below
    // the banner; the first two: a blank and P.
    const int x0 = 640 / 2 - 14 * 32 / 2, top = 480 / 2 + 40 + 4;
    const uint32_t white = pic.at(0, 0), black = pic.at(x0, top - 4);
    ASSERT_NE(white, black);
    unsigned char bits[128];
    const char *text = " PRESS Y TO KEEP THIS MODE  ";
    for (int p = 0; p < 14; ++p) {
        prompt::pair(text[2 * p], text[2 * p + 1], bits);
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                bool set = bits[y * 4 + x / 8] & (1u << (x % 8));
                wrong += pic.at(x0 + 32 * p + x, top + y) != (set ? white : black);
            }
        EXPECT_EQ(wrong, 0) << "letters " << text[2 * p] << text[2 * p + 1];
    }
}

TEST_F(Run, MissingFileAndIncompleteBlock)
{
    unlink(log().c_str());
    Result r = mstest::run_modeshow({"--console", "sim", "--hold", "0", tmp.file("nosuch")}, env());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "There is no current Quorconfig file.\n");
    expect_restored();

    std::string cfg = tmp.file("short");
    FILE *f = fopen(cfg.c_str(), "w");
    fputs("KEYBOARD = us\nDEFINE SCREEN 0\n chipset = X\n memory = 1024\nEND\n", f);
    fclose(f);
    r = mstest::run_modeshow({"--console", "sim", "--hold", "0", cfg}, env());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Cannot read config file: " + cfg + "\n");
}

TEST_F(Run, RefusedModuleNamesEndTheProgram)
{
    // A standard VGA block completes one line short, so it can lack the
    // module's name.
    Screen none = soft();
    none.chipset = "STDVGA";
    none.with_vendor_lib = false;
    Result r = run(none);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\nInvalid vendor_lib specified.\n");
    expect_restored();

    Screen path = soft();
    path.vendor_lib = std::string(MODULE_DIR) + "/libdpysoft.so";
    r = run(path);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\nInvalid vendor_lib <" + path.vendor_lib +
                         "> specified.\nPaths other than LD_RUN_PATH and LD_LIBRARY_PATH\nare not allowed.\n\n");
    EXPECT_EQ(r.out, "");
    expect_restored();
}

TEST_F(Run, ModulesThatCannotBeLoaded)
{
    Screen missing = soft();
    missing.vendor_lib = "libdpynosuch.so";
    Result r = run(missing);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dlopen <libdpynosuch.so> failed\nReason: libdpynosuch.so: cannot open shared "
                     "object file: No such file or directory\n");
    EXPECT_EQ(r.out, "Cannot dlopen library: libdpynosuch.so\n");
    expect_restored();
    // The loader closed the terminal; the run's second close did nothing.
    std::vector<std::string> l = mstest::read_lines(log());
    EXPECT_EQ(mstest::count_prefix(l, "close /dev/tty2"), 1);
    EXPECT_EQ(mstest::count_prefix(l, "0x4B0F"), 1);

    Screen noentry = soft();
    noentry.vendor_lib = "libdpynoentry.so";
    r = run(noentry);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("dlsym DisplayFuncs/DM_InitFunction in <libdpynoentry.so> failed\nReason: ", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("undefined symbol: DM_InitFunction\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "Cannot dlopen library: libdpynoentry.so\n");
    expect_restored();
}

TEST_F(Run, InitialisationFailureReports)
{
    struct Case {
        const char *version, *out;
    } cases[] = {
        {"0x101", "Error detected at display initialization time.\nScreen 0 :\n    Display Class: VGA256\n"
                  "    Vendor Library: libdpysoft.so\n    Vendor String: dpysoft: initialisation refused "
                  "(initfail=1)\n     Display Module SI version: 101\n"},
        {"0x100", "Error detected at display initialization time.\nDisplay Class: VGA256\n, SI version: 100\n"},
        {"0", "Error detected at display initialization time.\nDisplay Class: VGA256\n, SI version: 0\n"},
        // Taken as signed: below 0x100, and printed as the int it widens to.
        {"0x8001", "Error detected at display initialization time.\nDisplay Class: VGA256\n, SI version: ffff8001\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        Result r = run(soft(std::string("initfail=1,version=") + c.version));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        expect_restored();
    }
}

TEST_F(Run, DemoCount)
{
    // The pattern draws 43 lines; each demo step adds a copy or a line.
    struct Case {
        const char *demo;
        int copies, lines;
    } cases[] = {
        {nullptr, 0, 43}, {"", 0, 43}, {"0", 0, 43}, {"-5", 0, 43}, {"40", 41 + 2, 43 + 40},
        {"100", 101 + 6, 43 + 100}, {"12abc", 13, 43 + 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.demo ? c.demo : "(unset)");
        std::string cfg = mstest::write_config(tmp.file("Quorconfig"), soft());
        auto e = env();
        if (c.demo && !*c.demo) {
            // Set but empty: run it through the shell's env to keep the variable.
            e.erase("MODESHOW_DEMO");
        }
        std::vector<std::string> args = {"--console", "sim", "--hold", "0", cfg};
        Result r;
        if (c.demo && !*c.demo) {
            setenv("MODESHOW_DEMO", "", 1);
            r = mstest::run_modeshow(args, e);
            unsetenv("MODESHOW_DEMO");
        } else {
            if (c.demo)
                e["MODESHOW_DEMO"] = c.demo;
            r = mstest::run_modeshow(args, e);
        }
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> t = mstest::read_lines(trace());
        EXPECT_EQ(mstest::count_prefix(t, "copy_area"), c.copies);
        EXPECT_EQ(mstest::count_prefix(t, "polyline"), c.lines);
        EXPECT_EQ(mstest::count_prefix(t, "draw_bitmap"), 18); // the banner is always there
        unlink(trace().c_str());
    }
}

TEST_F(Run, SignalsDuringTheTestRestoreTheConsole)
{
    one_file = true;
    struct Case {
        std::string name;
        int sig;
        const char *crash; // raised inside the module, else sent from outside during the hold
    } cases[] = {
        {"SIGINT", SIGINT, nullptr},       {"SIGTERM", SIGTERM, nullptr},     {"SIGHUP", SIGHUP, nullptr},
        {"SIGQUIT", SIGQUIT, nullptr},     {"SIGPIPE", SIGPIPE, nullptr},     {"SIGXFSZ", SIGXFSZ, nullptr},
        {"SIGXCPU", SIGXCPU, nullptr},     {"SIGPROF", SIGPROF, nullptr},     {"SIGTRAP", SIGTRAP, nullptr},
        {"SIGSYS", SIGSYS, nullptr},       {"SIGPWR", SIGPWR, nullptr},       {"SIGSTKFLT", SIGSTKFLT, nullptr},
        // The watchdog's own timer signal, sent by someone else while it runs.
        {"SIGVTALRM", SIGVTALRM, nullptr}, {"SIGIO", SIGIO, nullptr},         {"SIGSEGV", SIGSEGV, nullptr},
        {"SIGRTMIN", SIGRTMIN, nullptr},   {"SIGRTMIN+1", SIGRTMIN + 1, nullptr},
        {"SIGRTMAX-1", SIGRTMAX - 1, nullptr}, {"SIGRTMAX", SIGRTMAX, nullptr},
        {"SIGSEGV", SIGSEGV, "segv"},      {"SIGSEGV", SIGSEGV, "fault"},     {"SIGSEGV", SIGSEGV, "stack"},     {"SIGBUS", SIGBUS, "bus"},
        {"SIGFPE", SIGFPE, "fpe"},         {"SIGABRT", SIGABRT, "abort"},     {"SIGILL", SIGILL, "ill"},
        {"SIGTRAP", SIGTRAP, "trap"},      {"SIGSYS", SIGSYS, "sys"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + (c.crash ? std::string(" crash=") + c.crash : ""));
        Launch how = launch(soft(c.crash ? std::string("crash=") + c.crash : ""), c.crash ? "0" : "30");
        if (!c.crash) {
            how.kill_signal = c.sig;
            once_drawn(how, log());
        }
        Result r = mstest::run_modeshow(how);
        Lines l = mstest::read_lines(log());
        if (c.sig == SIGINT) {
            // The VT's release signal ends the test through the clean exit.
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.err, "interrupt, exiting...\n");
            EXPECT_EQ(tail(l, 5), (Lines{"0x4B0F 0", "end_screen", "KDSETMODE 0", kAutoMode, "close /dev/tty2"}));
            continue;
        }
        EXPECT_EQ(r.signal, c.sig) << r.err;
        EXPECT_EQ(r.err, "modeshow: ended by signal " + c.name + (c.crash ? " in the display module" : "") +
                             "; console restored\n");
        EXPECT_EQ(tail(l, 4), kRestoredOnTheWayOut);
        EXPECT_EQ(mstest::count_prefix(l, "KDSETMODE 0"), 1);
        EXPECT_EQ(mstest::count_prefix(l, "end_screen"), 0);
    }
}

// A storm of signals from another process while the console is being
// given back (the module's restore takes a while): the first signal ends
// the program, the restore runs once and whole, one line says so.
TEST_F(Run, SignalStormRestoresOnceAndEndsByTheFirst)
{
    one_file = true;
    struct Case {
        const char *name;
        int first; // sent once before the storm, 0: none
        std::vector<int> storm;
    } cases[] = {
        {"SIGSEGV storm", 0, {SIGSEGV}},
        {"SIGBUS storm", 0, {SIGBUS}},
        {"SIGILL storm", 0, {SIGILL}},
        {"SIGTERM, then faults", SIGTERM, {SIGSEGV, SIGBUS, SIGILL}},
        {"SIGHUP, then faults", SIGHUP, {SIGSEGV, SIGBUS, SIGILL}},
        {"SIGTERM, then faults and more", SIGTERM, {SIGSEGV, SIGTERM, SIGHUP, SIGILL, SIGINT, SIGBUS}},
    };
    const int kRuns = 4;
    // The VT's release signal first: the clean exit, whatever comes after.
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("SIGINT, then faults and more, run " + std::to_string(run));
        Launch how = launch(soft("delay=end:150"), "30");
        how.kill_signal = SIGINT;
        how.storm = {SIGSEGV, SIGTERM, SIGBUS, SIGINT, SIGILL};
        once_drawn(how, log());
        Result r = mstest::run_modeshow(how);
        Lines l = mstest::read_lines(log());
        EXPECT_EQ(r.status, 255) << r.err;
        EXPECT_EQ(r.err, "interrupt, exiting...\n");
        EXPECT_EQ(tail(l, 5), (Lines{"0x4B0F 0", "end_screen", "KDSETMODE 0", kAutoMode, "close /dev/tty2"}));
        EXPECT_EQ(mstest::count_prefix(l, "KDSETMODE 0"), 1);
    }
    for (const Case &c : cases)
        for (int run = 0; run < kRuns; ++run) {
            SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run));
            Launch how = launch(soft("delay=restore:150"), "30");
            how.kill_signal = c.first;
            how.storm = c.storm;
            once_drawn(how, log());
            Result r = mstest::run_modeshow(how);
            Lines l = mstest::read_lines(log());
            if (c.first)
                EXPECT_EQ(r.signal, c.first) << r.err;
            else
                EXPECT_NE(std::find(c.storm.begin(), c.storm.end(), r.signal), c.storm.end()) << r.err;
            ASSERT_NE(r.signal, 0) << r.err;
            std::string name = std::string("SIG") + sigabbrev_np(r.signal);
            EXPECT_EQ(r.err, "modeshow: ended by signal " + name + "; console restored\n");
            EXPECT_EQ(tail(l, 4), kRestoredOnTheWayOut);
            EXPECT_EQ(mstest::count_prefix(l, "restore_screen"), 1);
            EXPECT_EQ(mstest::count_prefix(l, "KDSETMODE 0"), 1);
        }
}

// A stop (Ctrl-Z, or a background job touching its terminal) does not stop
// the test with the console in graphics mode: it runs to its end.
TEST_F(Run, StopSignalsDoNotStopTheTest)
{
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(strsignal(sig));
        Launch how = launch(soft(), "1");
        how.kill_signal = sig;
        how.timeout = 20;
        once_drawn(how, trace());
        Result r = mstest::run_modeshow(how);
        EXPECT_EQ(r.status, 0) << r.err;
        expect_restored();
    }
}

TEST_F(Run, FaultsNobodySendsRestoreTheConsole)
{
    // A file-size limit below the size of the picture: the module's write in
    // end_screen raises SIGXFSZ.  Its half-written file goes with it.
    Screen s;
    s.info2vendorlib = "png=" + png();
    Launch how = launch(s);
    how.file_size_limit = 4096;
    Result r = mstest::run_modeshow(how);
    EXPECT_EQ(r.signal, SIGXFSZ) << r.err;
    EXPECT_EQ(r.err, "modeshow: ended by signal SIGXFSZ in the display module; console restored\n");
    EXPECT_EQ(tail(mstest::read_lines(log()), 4), (Lines{"0x4B0F 0", "KDSETMODE 0", kAutoMode, "close /dev/tty2"}));
    for (const auto &e : std::filesystem::directory_iterator(tmp.path()))
        EXPECT_EQ(e.path().filename().string().rfind(".dpysoft-", 0), std::string::npos) << e.path();

    // The module refuses to start and its report goes to a pipe whose reader
    // has gone: SIGPIPE.
    one_file = true;
    how = launch(soft("initfail=1"));
    how.stdout_to_closed_pipe = true;
    r = mstest::run_modeshow(how);
    EXPECT_EQ(r.signal, SIGPIPE) << r.err;
    EXPECT_EQ(r.err, "modeshow: ended by signal SIGPIPE; console restored\n");
    EXPECT_EQ(tail(mstest::read_lines(log()), 4), kRestoredOnTheWayOut);

    // Ctrl-\ on the terminal modeshow was started from.
    how = launch(soft(), "30");
    how.type_on_terminal = "\x1c";
    once_drawn(how, log());
    r = mstest::run_modeshow(how);
    EXPECT_EQ(r.signal, SIGQUIT) << r.err;
    EXPECT_EQ(r.err, "modeshow: ended by signal SIGQUIT; console restored\n");
    EXPECT_EQ(tail(mstest::read_lines(log()), 4), kRestoredOnTheWayOut);
}

TEST_F(Run, TheWholeTestHasATimeLimit)
{
    // Every rectangle takes 100 ms, far within the watchdog's 10 seconds for
    // one call; the whole test has 2 seconds.
    one_file = true;
    Launch how = launch(soft("delay=fill:100"));
    how.env["MODESHOW_TIME_LIMIT"] = "2";
    double t0 = seconds();
    Result r = mstest::run_modeshow(how);
    double took = seconds() - t0;
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "modeshow: the test did not finish within 2 seconds; console restored\n");
    EXPECT_GE(took, 2.0);
    EXPECT_LT(took, 8.0);
    EXPECT_EQ(tail(mstest::read_lines(log()), 4), kRestoredOnTheWayOut);
}

TEST_F(Run, TheTimeLimitLeavesTheHoldOut)
{
    Launch how = launch(soft(), "4");
    how.env["MODESHOW_TIME_LIMIT"] = "2";
    Result r = mstest::run_modeshow(how);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expect_restored();
}

TEST(TimeLimit, SetByTheCallerAndTheEnvironment)
{
    unsetenv("MODESHOW_TIME_LIMIT");
    EXPECT_EQ(modeshow_time_limit(), 60);
    modeshow_set_time_limit(7);
    EXPECT_EQ(modeshow_time_limit(), 7);
    modeshow_set_time_limit(0);
    modeshow_set_time_limit(-3);
    EXPECT_EQ(modeshow_time_limit(), 7) << "values below 1 change nothing";
    struct Case {
        const char *value;
        int limit;
    } cases[] = {{"5", 5}, {"1", 1}, {"0", 7}, {"-1", 7}, {"abc", 7}, {"5s", 7}, {"", 7}, {"99999999999", 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        setenv("MODESHOW_TIME_LIMIT", c.value, 1);
        EXPECT_EQ(modeshow_time_limit(), c.limit);
    }
    unsetenv("MODESHOW_TIME_LIMIT");
    modeshow_set_time_limit(60);
}

TEST_F(Run, PictureThatCannotBeWrittenFailsTheTest)
{
    std::string where = tmp.file("nosuch/picture.png");
    Screen s;
    s.info2vendorlib = "png=" + where;
    Result r = run(s);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error detected at display end time.\n");
    EXPECT_EQ(r.err, "dpysoft: cannot write " + where + ": No such file or directory\n");
    expect_restored();
}

TEST_F(Run, ConfigurationThatIsNotARegularFile)
{
    std::string fifo = tmp.file("fifo"), dir = tmp.file("dir"), zero = tmp.file("zero");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    for (const std::string &path : {fifo, dir, zero}) {
        SCOPED_TRACE(path);
        unlink(log().c_str());
        Result r = mstest::run_modeshow({"--console", "sim", "--hold", "0", path}, env(), 0, "", "", 15);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "There is no current Quorconfig file.\n");
        expect_restored();
    }
}

// What someone may have put where a trace or log file is to go.
struct Planted {
    const char *what;
    const char *reason;
    // Makes the thing at path; victim is a file of someone else's.
    void (*make)(const std::string &path, const std::string &victim);
};
const Planted kPlanted[] = {
    {"symbolic link", "is a symbolic link",
     [](const std::string &p, const std::string &v) { ASSERT_EQ(symlink(v.c_str(), p.c_str()), 0); }},
    {"hard link", "has other names (a hard link)",
     [](const std::string &p, const std::string &v) { ASSERT_EQ(link(v.c_str(), p.c_str()), 0); }},
    {"FIFO", "not a regular file",
     [](const std::string &p, const std::string &) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    {"world-writable file", "is world-writable",
     [](const std::string &p, const std::string &) {
         dpytest::write_file(p, "");
         ASSERT_EQ(chmod(p.c_str(), 0666), 0);
     }},
};

TEST_F(Run, WatchdogEndsAWedgedModuleCall)
{
    double t0 = seconds();
    Result r = run(soft("stall=fill"));
    double took = seconds() - t0;
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "modeshow: the display module did not return within 10 seconds; console restored\n");
    EXPECT_GE(took, 10.0);
    EXPECT_LT(took, 20.0);
    expect_restored();
    // The module was asked to put its screen back too.
    EXPECT_EQ(mstest::read_lines(trace()).back(), "restore_screen");
}

TEST_F(Run, WatchdogTimesEachCallOnItsOwn)
{
    // 101 block copies of 120 ms each: 12 seconds of demo, no call near 10.
    Result r = run(soft("delay=copy:120"), "100");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mstest::count_prefix(mstest::read_lines(trace()), "copy_area"), 107);
    expect_restored();
}

TEST_F(Run, BlockedConsoleOpenEndsAfterTwentySeconds)
{
    std::map<std::string, std::string> e = env();
    e["DPYTUNE_SIM_CONSOLE"] = "hang=open,log=" + log();
    std::string cfg = mstest::write_config(tmp.file("Quorconfig"), soft());
    double t0 = seconds();
    Result r = mstest::run_modeshow({"--console", "sim", "--hold", "0", cfg}, e);
    double took = seconds() - t0;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot open /dev/tty0: Interrupted system call\n");
    EXPECT_GE(took, 19.5);
    EXPECT_LT(took, 30.0);
    EXPECT_EQ(mstest::read_lines(log()), std::vector<std::string>{"open /dev/tty0 O_WRONLY -> EINTR"});
}

TEST_F(Run, WatchdogLeavesTimeOutsideModuleCallsAlone)
{
    // An 11-second hold is longer than the watchdog's limit but no module
    // call is running then.
    Result r = run(soft(), "", "11");
    EXPECT_EQ(r.status, 0) << r.err;
    expect_restored();
}

TEST_F(Run, FrameBufferModuleFailsCleanlyWithoutAFrameBuffer)
{
    std::string plain = tmp.file("not-a-framebuffer");
    FILE *f = fopen(plain.c_str(), "w");
    fputs("x", f);
    fclose(f);
    struct Case {
        std::string device, reason;
    } cases[] = {
        {tmp.file("nosuch"), "cannot open " + tmp.file("nosuch") + ": No such file or directory"},
        {plain, "FBIOGET_VSCREENINFO on " + plain + ": Inappropriate ioctl for device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        Screen s;
        s.vendor_lib = "libdpyfb.so";
        s.info2vendorlib = "fb=" + c.device;
        Result r = run(s);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Error detected at display initialization time.\nScreen 0 :\n    Display Class: VGA256\n"
                         "    Vendor Library: libdpyfb.so\n    Vendor String: dpyfb: " + c.reason +
                             "\n     Display Module SI version: 101\n");
        expect_restored();
    }
}

TEST_F(Run, ModeSettingModuleFailsCleanlyWithoutADevice)
{
    std::string plain = tmp.file("not-a-device");
    dpytest::write_file(plain, "x");
    const bool have_dri = access("/dev/dri", F_OK) == 0;
    struct Case {
        std::string settings;
        int depth;
        std::string reason;
    } cases[] = {
        {"", 32, have_dri ? "" : "no DRM device (no /dev/dri/card*)"},
        {"device=" + tmp.file("nosuch"), 32, "cannot open " + tmp.file("nosuch") + ": No such file or directory"},
        {"device=" + plain, 16, plain + " is not a mode-setting device: Inappropriate ioctl for device"},
        {"device=/dev/null,connector=HDMI-A-1", 8, "/dev/null is not a mode-setting device: Inappropriate ioctl for device"},
        {"", 4, "cannot show 4 bits (8, 15, 16, 24 or 32)"},
        {"device", 32, "setting without a value: device"},
        {"card=0", 32, "unknown setting card"},
        {"scanout=screen", 32, "unknown scanout screen"},
        {"version=x", 32, "bad version x"},
        {"stall=init", 32, "unknown call to stall: init"},
        {"crash=kill", 32, "unknown signal to crash with: kill"},
        {"trace=" + tmp.file("no/such/dir"), 32, "cannot open " + tmp.file("no/such/dir") + ": No such file or directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings + " depth " + std::to_string(c.depth));
        if (c.reason.empty())
            continue; // this machine has a DRM device: the guests try the default one
        Screen s;
        s.vendor_lib = "libdpykms.so";
        s.visual = c.depth == 8 ? "PseudoColor" : "TrueColor";
        s.depth = c.depth;
        s.info2vendorlib = c.settings;
        Result r = run(s);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Error detected at display initialization time.\nScreen 0 :\n    Display Class: VGA256\n"
                         "    Vendor Library: libdpykms.so\n    Vendor String: dpykms: " + c.reason +
                             "\n     Display Module SI version: 101\n");
        EXPECT_EQ(r.err, "");
        expect_restored();
    }
}

TEST_F(Run, ModeSettingModuleDrawsTheWholeTestIntoMemory)
{
    // Without a device (the benchmark's way): every depth, both argument
    // layouts, the demos; the module's pitch and pixel sizes must hold.
    struct Case {
        int width, height, depth;
        const char *extra;
    } cases[] = {{640, 480, 8, ""}, {800, 600, 15, ""}, {1024, 768, 16, ",version=0"}, {1366, 768, 24, ""},
                 {1280, 1024, 32, ""}, {1366, 768, 32, ",version=0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.depth) + c.extra);
        Screen s;
        s.vendor_lib = "libdpykms.so";
        s.width = c.width;
        s.height = c.height;
        s.depth = c.depth;
        s.visual = c.depth == 8 ? "PseudoColor" : "TrueColor";
        s.info2vendorlib = std::string("scanout=memory") + c.extra;
        Result r = run(s, "40");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        expect_restored();
    }
}

TEST_F(Run, UsageErrors)
{
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, {"--hold", "x", "f"}, {"--hold", "-1", "f"}, {"--console", "vt", "f"},
          {"--bogus", "f"}, {"a", "b"}}) {
        Result r = mstest::run_modeshow(args, env());
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: modeshow"), std::string::npos);
    }
}

// Puts each planted thing at one path in turn, lets open_at try it, and
// checks that the victim the links lead to is untouched.  Then the path is
// free again; a file made there afresh must not be world-writable.
class Planting : public Run {
protected:
    std::string at() const { return tmp.file("planted"); }
    void each_planted(const std::function<void(const char *reason)> &open_at)
    {
        std::string victim = tmp.file("victim");
        for (const Planted &p : kPlanted) {
            SCOPED_TRACE(p.what);
            dpytest::write_file(victim, "precious\n");
            unlink(at().c_str());
            p.make(at(), victim);
            open_at(p.reason);
            EXPECT_EQ(dpytest::read_file(victim), "precious\n");
        }
        unlink(at().c_str());
    }
    void expect_made_not_world_writable()
    {
        struct stat st;
        ASSERT_EQ(lstat(at().c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0644u);
    }
};

TEST_F(Planting, TraceFileIsNeverTakenFromSomeoneElse)
{
    Screen s;
    s.info2vendorlib = "png=" + png() + ",trace=" + at();
    each_planted([&](const char *reason) {
        Launch how = launch(s);
        how.timeout = 15;
        Result r = mstest::run_modeshow(how);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("Vendor String: dpysoft: cannot open trace " + at() + ": " + reason + "\n"),
                  std::string::npos)
            << r.out;
        expect_restored();
    });
    // Whatever the umask.
    Launch how = launch(s);
    how.umask_value = 0;
    Result r = mstest::run_modeshow(how);
    EXPECT_EQ(r.status, 0) << r.err;
    expect_made_not_world_writable();
}

TEST_F(Planting, ConsoleLogIsNeverTakenFromSomeoneElse)
{
    dpy::SimConsole &sim = dpy::sim_console();
    const std::string setting = "log=" + at();
    each_planted([&](const char *reason) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(sim.configure(setting.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "simulated console: cannot log to " + at() + ": " + reason + "\n");
        int fd = sim.open("/dev/tty0", O_WRONLY);
        sim.close(fd);
    });
    mode_t old = umask(0);
    bool made = sim.configure(setting.c_str());
    umask(old);
    ASSERT_TRUE(made);
    expect_made_not_world_writable();
    sim.configure("");
}

} // namespace
