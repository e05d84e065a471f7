// The console sequence of openvt/closevt and each of their failures, on
// the simulated console.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "mode_test.h"
#include "support.h"

namespace {

using Lines = std::vector<std::string>;

// Built from the signal macros because SIGUSR1 and SIGUSR2 have different numbers on different
// architectures. Where they are 10 and 12 and SIGINT is 2, the record reads "VT_SETMODE 1 0 2 12
// 10".
const std::string kProcessMode = "VT_SETMODE 1 0 " + std::to_string(SIGINT) + " " +
                                 std::to_string(SIGUSR2) + " " + std::to_string(SIGUSR1);
using mstest::kAutoMode;

// The tests below address these lines by index: 1 is VT_GETSTATE, 2 VT_OPENQRY, 5 the open of the
// device, 8 VT_WAITACTIVE, 9 VT_SETMODE and 10 KDSETMODE. A line added or removed here shifts
// those uses too. The list must stay below kProcessMode, which it copies during initialisation.
const Lines kOpen = {"open /dev/tty0 O_WRONLY", "VT_GETSTATE = 1", "VT_OPENQRY = 2", "TCGETA",
                     "close /dev/tty0", "open /dev/tty2 O_RDWR", "TCSETAW", "VT_ACTIVATE 2",
                     "VT_WAITACTIVE 0", kProcessMode, "KDSETMODE 1"};
// Text mode comes back before automatic switching, and the descriptor goes last because the
// requests before it need it.
const Lines kClose = {"0x4B0F 0", "KDSETMODE 0", kAutoMode, "close /dev/tty2"};

// The first list is taken by value, so the shared constants stay as they are and calls can be
// nested.
Lines concat(Lines a, const Lines &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Replaces a line and keeps the length, which fits a failure after which the sequence still runs
// to its end. The index is not checked, so i must be below l.size().
Lines with(Lines l, size_t i, const std::string &line)
{
    l[i] = line;
    return l;
}

class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("DPYTUNE_CONSOLE", "sim", 1);
        ASSERT_TRUE(dpy::sim_console().configure(""));
        // The terminal's state is in globals that outlive a test. Without this reset, a test that
        // stopped halfway would hand its descriptor or its module to the next one.
        condev = -1;
        is_open = 0;
        dl_flag = 0;
        HWroutines = nullptr;
    }
    dpy::SimConsole &sim() { return dpy::sim_console(); }
};

TEST_F(Console, OpenAndCloseIssueTheRequestsInOrder)
{
    int fd = openvt();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fd, condev);
    EXPECT_EQ(is_open, 1);
    EXPECT_EQ(vtnum, 2);
    EXPECT_EQ(old_vtnum, 1);
    EXPECT_EQ(sim().active_vt(), 2);
    EXPECT_EQ(sim().kd_mode(2), dpy::KD_GRAPHICS_MODE);
    EXPECT_EQ(sim().vt_mode(2), dpy::VT_PROCESS_MODE);
    EXPECT_EQ(sim().records(), kOpen);

    // The records go on accumulating after the open, hence the comparison with both lists joined.
    EXPECT_EQ(closevt(), 0);
    EXPECT_EQ(condev, -1);
    EXPECT_EQ(sim().records(), concat(kOpen, kClose));
    EXPECT_EQ(sim().kd_mode(2), dpy::KD_TEXT_MODE);
    EXPECT_EQ(sim().vt_mode(2), dpy::VT_AUTO_MODE);
    EXPECT_EQ(sim().open_descriptors(), 0);
    // A second close finds nothing to do and issues nothing.
    sim().clear_records();
    EXPECT_EQ(closevt(), -1);
    EXPECT_TRUE(sim().records().empty());
}

TEST_F(Console, DeviceNameFollowsTheFreeVt)
{
    // With 1 and 2 taken the query answers 3, and the device opened must be /dev/tty3 rather than
    // a fixed name.
    ASSERT_TRUE(sim().configure("busy=1+2"));
    ASSERT_GE(openvt(), 0);
    Lines r = sim().records();
    EXPECT_EQ(r[2], "VT_OPENQRY = 3");
    EXPECT_EQ(r[5], "open /dev/tty3 O_RDWR");
    closevt();
    // Nine busy consoles make 10 the first free one, which checks a number of two digits in the
    // device name. Configuring again also starts the records afresh, so the same indexes hold for
    // this second open.
    ASSERT_TRUE(sim().configure("vts=12,busy=1+2+3+4+5+6+7+8+9,active=4"));
    ASSERT_GE(openvt(), 0);
    r = sim().records();
    EXPECT_EQ(r[1], "VT_GETSTATE = 4");
    EXPECT_EQ(r[5], "open /dev/tty10 O_RDWR");
    closevt();
}

struct OpenFailure {
    const char *name;
    const char *settings;
    // Compared with the whole of standard error, so a further message or a missing newline fails
    // the case.
    const char *message;
    bool opened; // openvt still returns the descriptor
    // Everything recorded until openvt returns, including the closes it makes itself when it gives
    // up.
    Lines records;
};

// GoogleTest finds this by the type's namespace and prints the case's name in a failure; otherwise
// it would dump the struct's bytes.
void PrintTo(const OpenFailure &c, std::ostream *os)
{
    *os << c.name;
}

class OpenFailures : public Console, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFailures, ReportAndCleanUp)
{
    const OpenFailure &c = GetParam();
    ASSERT_TRUE(sim().configure(c.settings));
    testing::internal::CaptureStderr();
    int fd = openvt();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.message);
    // Checked before closevt below, which would add its own requests to the records.
    EXPECT_EQ(sim().records(), c.records);
    if (c.opened) {
        EXPECT_GE(fd, 0);
        EXPECT_EQ(is_open, 1);
        closevt();
    } else {
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(is_open, 0);
    }
    EXPECT_EQ(sim().open_descriptors(), 0); // every descriptor closed again
}

// The start shared by the cases that fail after a free console has been found.
const Lines kTo = {"open /dev/tty0 O_WRONLY", "VT_GETSTATE = 1", "VT_OPENQRY = 2"};

// A setting reads fail=request:errno, with /argument after the request to narrow it:
// "open//dev/tty0" is the request open with the argument /dev/tty0. Failures up to TCSETAW, except
// VT_GETSTATE, make openvt give up and close what it had opened; the others are reported and it
// goes on. A failed VT_ACTIVATE also skips VT_WAITACTIVE, so that list is written out instead of
// made by with(). In "allbusy" the query itself succeeds with -1, and the message still says busy.
// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Console, OpenFailures,
    ::testing::Values(
        OpenFailure{"master", "fail=open//dev/tty0:EACCES", "Cannot open /dev/tty0: Permission denied\n",
                    false, {"open /dev/tty0 O_WRONLY -> EACCES"}},
        OpenFailure{"getstate", "fail=VT_GETSTATE:EIO", "VT_GETSTATE: Input/output error\n", true,
                    with(kOpen, 1, "VT_GETSTATE -> EIO")},
        OpenFailure{"allbusy", "busy=all", "Cannot find a free VT: Device or resource busy\n", false,
                    {"open /dev/tty0 O_WRONLY", "VT_GETSTATE = 1", "VT_OPENQRY = -1", "close /dev/tty0"}},
        OpenFailure{"openqry", "fail=VT_OPENQRY:EIO", "Cannot find a free VT: Input/output error\n", false,
                    {"open /dev/tty0 O_WRONLY", "VT_GETSTATE = 1", "VT_OPENQRY -> EIO", "close /dev/tty0"}},
        OpenFailure{"tcgeta", "fail=TCGETA:EIO", "openvt:  TCGETA failed: Input/output error\n", false,
                    concat(kTo, {"TCGETA -> EIO", "close /dev/tty0"})},
        OpenFailure{"opendevice", "fail=open//dev/tty2:ENXIO",
                    "Cannot open device /dev/tty2 : No such device or address\n", false,
                    concat(kTo, {"TCGETA", "close /dev/tty0", "open /dev/tty2 O_RDWR -> ENXIO"})},
        OpenFailure{"tcsetaw", "fail=TCSETAW:EIO", "openvt:  TCSETAW failed: Input/output error\n", false,
                    concat(kTo, {"TCGETA", "close /dev/tty0", "open /dev/tty2 O_RDWR", "TCSETAW -> EIO",
                                 "close /dev/tty2"})},
        OpenFailure{"activate", "fail=VT_ACTIVATE:EIO", "VT_ACTIVATE failed: Input/output error\n", true,
                    concat(concat(kTo, {"TCGETA", "close /dev/tty0", "open /dev/tty2 O_RDWR", "TCSETAW",
                                        "VT_ACTIVATE 2 -> EIO"}),
                           {kProcessMode, "KDSETMODE 1"})},
        OpenFailure{"waitactive", "fail=VT_WAITACTIVE:EINTR", "VT_WAITACTIVE failed: Interrupted system call\n",
                    true, with(kOpen, 8, "VT_WAITACTIVE 0 -> EINTR")},
        OpenFailure{"processmode", "fail=VT_SETMODE/1:EINVAL", "VT_SETMODE VT_PROCESS failed: Invalid argument\n",
                    true, with(kOpen, 9, kProcessMode + " -> EINVAL")}),
    [](const auto &info) { return std::string(info.param.name); });

// A step that fails is reported, but the later ones still run, the descriptor is closed and
// closevt still returns 0.
TEST_F(Console, CloseGoesOnAfterFailures)
{
    struct Case {
        const char *settings, *message;
        Lines close;
    } cases[] = {
        {"fail=KDSETMODE/0:EIO", "KDSETMODE KD_TEXT failed: Input/output error\n",
         {"0x4B0F 0", "KDSETMODE 0 -> EIO", kAutoMode, "close /dev/tty2"}},
        {"fail=VT_SETMODE/0:EIO", "VT_SETMODE VT_AUTO failed: Input/output error\n",
         {"0x4B0F 0", "KDSETMODE 0", kAutoMode + " -> EIO", "close /dev/tty2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_TRUE(sim().configure(c.settings));
        // The failure is tied to the argument 0, so the open, which asks for KDSETMODE 1 and
        // VT_SETMODE 1, is not touched by it.
        ASSERT_GE(openvt(), 0);
        sim().clear_records();
        testing::internal::CaptureStderr();
        EXPECT_EQ(closevt(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(sim().records(), c.close);
        EXPECT_EQ(sim().open_descriptors(), 0);
    }
}

TEST_F(Console, GraphicsModeRefusedEndsTheProgramInTextMode)
{
    mstest::TempDir tmp;
    std::string log = tmp.file("log");
    // EXPECT_EXIT runs its statement in a child process, whose records in memory are lost to this
    // one. The log file carries them across.
    std::string settings = "fail=KDSETMODE/1:EINVAL,log=" + log;
    EXPECT_EXIT(
        {
            dpy::sim_console().configure(settings.c_str());
            openvt();
        },
        ::testing::ExitedWithCode(255), "KDSETMODE KD_GRAPHICS failed: Invalid argument");
    // Once graphics mode is refused, the complete closing sequence must run before the program
    // exits.
    Lines expect = concat(with(kOpen, 10, "KDSETMODE 1 -> EINVAL"), kClose);
    EXPECT_EQ(mstest::read_lines(log), expect);
}

TEST_F(Console, CleanExitWithoutTerminalLeavesTheConsoleAlone)
{
    mstest::TempDir tmp;
    std::string log = tmp.file("log");
    std::string settings = "log=" + log;
    EXPECT_EXIT(
        {
            dpy::sim_console().configure(settings.c_str());
            cleanexit(3);
        },
        ::testing::ExitedWithCode(3), "");
    // No request at all may be issued when no terminal was opened, and the status given to
    // cleanexit passes through.
    EXPECT_TRUE(mstest::read_lines(log).empty());
}

// The disposition of sig: SIG_DFL, SIG_IGN or the handler.
void *disposition(int sig)
{
    // A null new action makes sigaction only report the current one. SA_SIGINFO tells which of the
    // two handler members is in use, and both are returned as void * so that they compare
    // directly.
    struct sigaction sa;
    sigaction(sig, nullptr, &sa);
    return (sa.sa_flags & SA_SIGINFO) ? reinterpret_cast<void *>(sa.sa_sigaction)
                                      : reinterpret_cast<void *>(sa.sa_handler);
}

TEST_F(Console, SignalsWhileTheTerminalIsOpen)
{
    const int fatal[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGPIPE, SIGXFSZ, SIGVTALRM, SIGRTMIN, SIGRTMAX};
    signal(SIGHUP, SIG_IGN); // as under nohup: it cannot end the program
    signal(SIGALRM, alarmHandler);
    // Taken after SIGHUP was set to be ignored, so the state to return to includes that.
    std::vector<void *> before;
    for (int sig : fatal)
        before.push_back(disposition(sig));
    void *int_before = disposition(SIGINT);
    ASSERT_GE(openvt(), 0);
    // SIGTERM's handler is the reference: the other fatal signals must share it, apart from the
    // ignored SIGHUP.
    void *fatal_handler = disposition(SIGTERM);
    EXPECT_NE(fatal_handler, reinterpret_cast<void *>(SIG_DFL));
    for (int sig : fatal) {
        if (sig == SIGHUP)
            continue;
        EXPECT_EQ(disposition(sig), fatal_handler) << sig;
    }
    EXPECT_EQ(disposition(SIGHUP), reinterpret_cast<void *>(SIG_IGN));
    EXPECT_EQ(disposition(SIGINT), reinterpret_cast<void *>(intHandler));
    EXPECT_EQ(disposition(SIGALRM), reinterpret_cast<void *>(alarmHandler));
    EXPECT_EQ(disposition(SIGUSR1), reinterpret_cast<void *>(SIG_IGN));
    EXPECT_EQ(disposition(SIGUSR2), reinterpret_cast<void *>(SIG_IGN));
    // The watchdog has SIGVTALRM for its timer while it runs; afterwards the
    // fatal handler is back, and after the close what was there before.
    watchdog_start();
    EXPECT_NE(disposition(SIGVTALRM), fatal_handler);
    watchdog_stop();
    EXPECT_EQ(disposition(SIGVTALRM), fatal_handler);
    // Closing while the watchdog still runs: SIGVTALRM must get back what it had before openvt,
    // not the watchdog's handler or the fatal one.
    watchdog_start();
    closevt();
    is_open = 0;
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(disposition(fatal[i]), before[i]) << fatal[i];
    EXPECT_EQ(disposition(SIGHUP), reinterpret_cast<void *>(SIG_IGN));
    EXPECT_EQ(disposition(SIGINT), int_before);
    // Dispositions belong to the whole process and would otherwise carry over into later tests.
    signal(SIGHUP, SIG_DFL);
    signal(SIGALRM, SIG_DFL);
}

// A real fault (not a signal sent): a write to a page that may not be touched.
void crashing_restore()
{
    // PROT_NONE makes any access fault, and volatile keeps the compiler from dropping the store.
    // Unlike a raised signal, the fault would recur if a handler simply returned to the store.
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int *>(page) = 1;
}

TEST_F(Console, FatalSignalRestoresSaysWhatAndEndsByIt)
{
    struct Case {
        const char *name;
        int sig;
        DM_RestoreFunc module; // a module loaded and initialised with this restore
        // The anchors make this the whole of the child's standard error: exactly one line.
        const char *line;
        // Appended directly to the log setting, so a value must begin with a comma.
        const char *sim = "";  // more settings of the simulated console
        const char *text_mode = "KDSETMODE 0";
    } cases[] = {
        // The console refuses text mode: the line does not say it is restored.
        {"text mode refused", SIGTERM, nullptr,
         "^modeshow_tests: ended by signal SIGTERM; console not restored: text mode refused\n$",
         ",fail=KDSETMODE/0:EIO", "KDSETMODE 0 -> EIO"},
        // Outside the watchdog's time SIGVTALRM is as fatal as any; the line
        // names the program that really runs.
        {"SIGVTALRM", SIGVTALRM, nullptr, "^modeshow_tests: ended by signal SIGVTALRM; console restored\n$"},
        // A fault in the module's own restore: the console all the same.
        {"faulting restore", SIGTERM, crashing_restore,
         "^modeshow_tests: ended by signal SIGTERM; console restored\n$"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mstest::TempDir tmp;
        std::string log = tmp.file("log");
        std::string settings = "log=" + log + c.sim;
        SIFunctions table{};
        EXPECT_EXIT(
            {
                dpy::sim_console().configure(settings.c_str());
                openvt();
                if (c.module) {
                    // Set inside the child and after openvt, so this process's own globals never
                    // point to the local table.
                    dl_flag = 1;
                    HWroutines = &table;
                    module_restore = c.module;
                }
                raise(c.sig);
            },
            ::testing::KilledBySignal(c.sig), c.line);
        // KilledBySignal demands death by the signal itself, not an exit status. The log shows a
        // shorter ending than kClose: the fatal path does not issue the 0x4B0F request that
        // closevt begins with.
        EXPECT_EQ(mstest::read_lines(log), concat(kOpen, {c.text_mode, kAutoMode, "close /dev/tty2"}));
    }
}

TEST_F(Console, BadSimulatorSettingsAreRefused)
{
    // One mistake in each: a number out of range, a failure without an errno, an errno name that
    // does not exist, or an unknown key.
    for (const char *bad : {"vts=0", "vts=64", "fail=KDSETMODE", "fail=KDSETMODE:ENOPE", "color=red",
                            "busy=99", "active=13"})
        EXPECT_FALSE(sim().configure(bad)) << bad;
}

} // namespace
