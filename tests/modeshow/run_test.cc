// The test run through the modeshow program on the simulated console: the
// failures and messages of the run, the demo count, the signals and the
// watchdog, and the frame-buffer and mode-setting modules where there is no
// device.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "support.h"

namespace {

using mstest::Result;
using mstest::Screen;
using mstest::seconds;

class Run : public ::testing::Test {
protected:
    std::string log() const { return tmp.file("console.log"); }
    std::string trace() const { return tmp.file("trace"); }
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

    mstest::TempDir tmp;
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
    struct Case {
        const char *name;
        int sig;
        const char *crash; // raised inside the module, else sent from outside
        int status;        // exit status, or -1: ends by the signal
    } cases[] = {
        {"SIGINT", SIGINT, nullptr, 255}, {"SIGTERM", SIGTERM, nullptr, -1},
        {"SIGHUP", SIGHUP, nullptr, -1},  {"SIGSEGV", SIGSEGV, "segv", -1},
        {"SIGBUS", SIGBUS, "bus", -1},    {"SIGFPE", SIGFPE, "fpe", -1},
        {"SIGABRT", SIGABRT, "abort", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unlink(log().c_str());
        Result r = c.crash ? run(soft(std::string("crash=") + c.crash))
                           : run(soft(), "", "30", c.sig);
        if (c.status >= 0) {
            EXPECT_EQ(r.status, c.status);
            EXPECT_NE(r.err.find("interrupt, exiting...\n"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.signal, c.sig) << r.err;
        }
        std::vector<std::string> l = mstest::read_lines(log());
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l.back(), "close /dev/tty2");
        EXPECT_EQ(l[l.size() - 2].rfind("VT_SETMODE 0 ", 0), 0u);
        EXPECT_EQ(mstest::count_prefix(l, "KDSETMODE 0"), 1);
    }
}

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
    FILE *f = fopen(plain.c_str(), "w");
    fputs("x", f);
    fclose(f);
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

} // namespace
