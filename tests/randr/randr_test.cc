// RandR apply and restore on Debian's Xorg with the dummy driver, the
// guardian's endings, and dpytune-text --apply.
#include "randr_support.h"

#include <clocale>
#include <cmath>
#include <memory>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "guard_client.h"
#include "helpers.h"
#include "live.h"
#include "testx.h"

using randrtest::describe;
using randrtest::display;
using randrtest::record;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kGuard = DPYTEST_GUARD;
const std::string kText = DPYTEST_TEXT;

class Live : public ::testing::Test {
protected:
    void SetUp() override {
        if (display().empty()) GTEST_SKIP() << randrtest::server()->why();
        randrtest::start_state();
        before_ = record();
        // record() returns an empty snapshot when it gets no connection, and comparing later
        // states with that would prove nothing.
        ASSERT_FALSE(before_.crtcs.empty());
    }
    randr::Snapshot before_;
};

// A connection of the test's own.
struct Conn {
    // Members are initialised in the order of their declaration, so dpy has to stay above server,
    // which is built from it.
    Conn() : dpy(XOpenDisplay(display().c_str())), server(dpy) {}
    ~Conn() { XCloseDisplay(dpy); }
    Display *dpy;
    randr::Server server;
};

// The VESA formula against the timings Xorg's cvt utility gives.
TEST(Cvt, TimingsOfTheFormula) {
    struct Case {
        // Each row holds the size and rate asked for, the pixel clock in MHz, then start of sync,
        // end of sync and total, first across in pixels and then down in lines.
        int w, h;
        double hz, mhz;
        unsigned hss, hse, ht, vss, vse, vt;
    } cases[] = {
        {1280, 720, 60, 74.50, 1344, 1472, 1664, 723, 728, 748},
        {800, 600, 60, 38.25, 832, 912, 1024, 603, 607, 624},
        {1024, 768, 70, 75.25, 1080, 1184, 1344, 771, 775, 802},
        {1920, 1080, 60, 173.00, 2048, 2248, 2576, 1083, 1088, 1120},
    };
    for (const Case &c : cases) {
        XRRModeInfo m = randr::cvt_mode(c.w, c.h, c.hz);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Rounded, not cut: the product of a decimal fraction and 1e6 can fall just below the
        // whole number, and a plain cast would then lose 1 Hz.
        EXPECT_EQ(m.dotClock, (unsigned long)std::lround(c.mhz * 1e6));
        EXPECT_EQ(m.hSyncStart, c.hss);
        EXPECT_EQ(m.hSyncEnd, c.hse);
        EXPECT_EQ(m.hTotal, c.ht);
        EXPECT_EQ(m.vSyncStart, c.vss);
        EXPECT_EQ(m.vSyncEnd, c.vse);
        EXPECT_EQ(m.vTotal, c.vt);
        // The rate that comes out is only near the one asked for: in the first row 74500000 /
        // (1664 * 748) is about 59.86 Hz, not 60.
        EXPECT_NEAR(randr::mode_refresh(m), c.hz, 0.5);
    }
}

// The countdown's variable reads as written under a comma locale, and
// only as a whole.
TEST(Countdown, ReadsThePointUnderAGermanLocale) {
    // Copied at once, because the next setlocale may overwrite the string that the returned
    // pointer refers to.
    const std::string old = setlocale(LC_NUMERIC, nullptr);
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    ASSERT_STREQ(localeconv()->decimal_point, ",");
    const struct {
        const char *text;
        double want;
    } cases[] = {{"1.5", 1.5}, {"20", 20}, {"1,5", 15}, {"2x", 15}, {"", 15}};
    for (const auto &c : cases) {
        setenv("DPYTUNE_APPLY_SECONDS", c.text, 1);
        // The argument 15 is the fallback: "1,5", "2x" and the empty text are not numbers as a
        // whole and must give it back, not 1 or 2.
        EXPECT_DOUBLE_EQ(randr::LiveChange::countdown(15), c.want) << c.text;
    }
    unsetenv("DPYTUNE_APPLY_SECONDS");
    setlocale(LC_NUMERIC, old.c_str());
}

// Uses a server of its own and not the Live fixture, so it also runs where Xorg cannot.
TEST(Capability, XvfbHasOneFixedMode) {
    testx::Xvfb x(false, 1280, 1024);
    ASSERT_TRUE(x.ok());
    randr::Capability c = randr::probe_display(x.display());
    EXPECT_FALSE(c.can);
    EXPECT_NE(c.why.find("one fixed mode (1280x1024)"), std::string::npos) << c.why;
}

TEST_F(Live, TheDummyServerCanChangeModes) {
    randr::Capability c = randr::probe_display(display());
    EXPECT_TRUE(c.can) << c.why;
}

// Layouts applied and restored: the layout shows what was asked, and the
// restore brings back every CRTC, the screen size and the primary exactly.
TEST_F(Live, ApplyThenRestoreIsExact) {
    using randr::OutputSetting;
    struct Case {
        const char *what;
        // A setting lists name, on, width, height, refresh, x, y, rotation and primary; a refresh
        // of 0 names no rate.
        randr::Layout layout;
        // The screen must be the box around all lit outputs: side by side, 1024 + 800 = 1824 wide
        // and 768 high. The last row leaves DUMMY0 out, which keeps its 800x600, so DUMMY1 below
        // it ends at 600 + 480 = 1080.
        int screen_w, screen_h;
    } cases[] = {
        {"a listed mode, larger", {{"DUMMY0", true, 1024, 768, 60, 0, 0, 0, true}}, 1024, 768},
        {"a listed mode, smaller", {{"DUMMY0", true, 640, 480, 0, 0, 0, 0, true}}, 640, 480},
        {"a mode the server adds", {{"DUMMY0", true, 1000, 700, 75, 0, 0, 0, true}}, 1000, 700},
        {"two outputs, the second primary",
         {{"DUMMY0", true, 1024, 768, 0, 0, 0, 0, false},
          {"DUMMY1", true, 800, 600, 0, 1024, 0, 0, true}}, 1824, 768},
        {"one above the other", {{"DUMMY1", true, 640, 480, 0, 0, 600, 0, false}}, 800, 1080},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Conn conn;
        std::string error;
        ASSERT_TRUE(conn.server.apply(c.layout, &error)) << error;
        // Read over another connection, so that the server's state is checked and not what conn
        // may remember.
        randr::Snapshot now = record();
        EXPECT_EQ(now.width, c.screen_w);
        EXPECT_EQ(now.height, c.screen_h);
        randr::Layout shown;
        ASSERT_TRUE(conn.server.layout(&shown, &error));
        for (const OutputSetting &want : c.layout) {
            auto it = std::find_if(shown.begin(), shown.end(),
                                   [&](const OutputSetting &o) { return o.name == want.name; });
            ASSERT_NE(it, shown.end()) << want.name;
            EXPECT_TRUE(it->on);
            EXPECT_EQ(it->width, want.width);
            EXPECT_EQ(it->height, want.height);
            EXPECT_EQ(it->x, want.x);
            EXPECT_EQ(it->y, want.y);
            if (want.refresh > 0) {
                EXPECT_NEAR(it->refresh, want.refresh, 1.0);
            }
            if (want.primary) {
                EXPECT_TRUE(it->primary);
            }
        }
        // The restore comes from a connection that did not make the change, as when the guardian
        // undoes another process's. It also gives the next case its start, since start_state() ran
        // only once for the whole loop.
        Conn fresh;
        ASSERT_TRUE(fresh.server.restore(before_, &error)) << error;
        EXPECT_EQ(record(), before_) << describe(record()) << "wanted\n" << describe(before_);
    }
}

TEST_F(Live, WhatCannotBeAppliedChangesNothing) {
    struct Case {
        const char *what;
        // Each row breaks one rule. The last would need a screen 32700 + 800 = 33500 pixels wide.
        randr::Layout layout;
        const char *says;
    } cases[] = {
        {"no such output", {{"HDMI-9", true, 800, 600, 0, 0, 0, 0, true}}, "no output HDMI-9"},
        {"every output off", {{"DUMMY0", false, 0, 0, 0, 0, 0, 0, false}}, "at least one output"},
        {"a rotation the dummy lacks", {{"DUMMY0", true, 800, 600, 0, 0, 0, 90, true}},
         "cannot be rotated"},
        {"left of the origin", {{"DUMMY0", true, 800, 600, 0, -10, 0, 0, true}}, "origin"},
        {"too large", {{"DUMMY0", true, 800, 600, 0, 32700, 0, 0, true}}, "allows"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Conn conn;
        std::string error;
        EXPECT_FALSE(conn.server.apply(c.layout, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // As nothing may have changed, the next case can start without a restore.
        EXPECT_EQ(record(), before_) << describe(record());
    }
}

// ---- the guardian ----

// A guardian started as the front ends start it, then a change of our own.
struct Guarded {
    randr::GuardClient guard;
    bool changed = false;
    Clock::time_point started;
    // The checks here are EXPECT because ASSERT returns from its function, which a constructor
    // does not allow; tests look at the state themselves.
    Guarded(double seconds) {
        std::string error;
        // Taken before the guardian starts, so its starting time counts towards the limits.
        started = Clock::now();
        // The guardian must be up before the change: it gets only the display and the seconds, so
        // the old state has to be still there for it to read.
        EXPECT_TRUE(guard.start(kGuard, display(), seconds, &error)) << error;
        // This connection closes with the constructor, and the change has to outlast it.
        Conn c;
        changed = c.server.apply({{"DUMMY0", true, 1024, 768, 0, 0, 0, 0, true}}, &error);
        EXPECT_TRUE(changed) << error;
    }
};

TEST_F(Live, GuardianKeepLeavesTheChange) {
    Guarded g(5);
    randr::Snapshot changed = record();
    // Without a real change the comparison at the end would hold even if keep did nothing.
    ASSERT_NE(changed, before_);
    EXPECT_TRUE(g.guard.send("keep"));
    EXPECT_TRUE(g.guard.wait_end(2000));
    EXPECT_EQ(g.guard.last(), "kept");
    EXPECT_EQ(record(), changed);
}

TEST_F(Live, GuardianRestoresOnEveryOtherEnding) {
    struct Case {
        const char *what;
        const char *word;   // null: the pipe closes without a word
        // A countdown of 10 s against a limit of 2 s shows that the ending itself brought the
        // restore. Only the last row waits for the countdown, 1.5 s and one more.
        double seconds;
        double within;      // seconds after the start
    } cases[] = {
        {"revert", "revert", 10, 2},
        {"the pipe closes", nullptr, 10, 2},
        {"a wrong word", "kep", 10, 2},
        {"the countdown ends", "", 1.5, 2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Lives only in this block, so that for a null word the pipe is closed before the
            // state is checked below.
            Guarded g(c.seconds);
            ASSERT_NE(record(), before_);
            // An empty word sends nothing and leaves the pipe open, so that only the countdown can
            // end the guardian.
            if (c.word && *c.word) g.guard.send(c.word);
            if (!c.word) {
                // the destructor closes the pipe, as a dead window does
            }
            if (c.word) {
                // Waits half a second beyond the limit, 2500 ms for a limit of 2 s, so that a
                // guardian slightly late fails on its time and not as one that never ended.
                EXPECT_TRUE(g.guard.wait_end((int)(c.within * 1000) + 500));
                EXPECT_EQ(g.guard.last(), "restored");
                EXPECT_LE(randrtest::seconds_since(g.started), c.within);
            }
        }
        // Polled, because in the case of the closed pipe nothing has waited for the guardian yet.
        EXPECT_TRUE(randrtest::wait_until([&] { return record() == before_; }, 2000))
            << describe(record());
    }
}

TEST_F(Live, GuardianEndsWhenTheServerGoesAway) {
    // A second server, because the tests after this one still need the shared one.
    auto own = std::make_unique<xorgtest::Xorg>(std::vector<std::string>{});
    ASSERT_TRUE(own->ok()) << own->why();
    randr::GuardClient guard;
    std::string error;
    // The countdown of 30 s is far longer than the wait of 3 s, so it cannot be what ends the
    // guardian.
    ASSERT_TRUE(guard.start(kGuard, own->display(), 30, &error)) << error;
    own.reset();
    EXPECT_TRUE(guard.wait_end(3000));
    EXPECT_EQ(guard.last(), "failed: the X server went away");
    EXPECT_EQ(guard.status(), 4);
}

// ---- dpytune-text --apply ----

class TextApply : public Live {
protected:
    void SetUp() override {
        Live::SetUp();
        // GTEST_SKIP only returns from Live::SetUp, so without this check the rest would run for a
        // skipped test.
        if (IsSkipped()) return;
        // Each test works on its own copy, so what a run writes there reaches neither the sample
        // nor the next test.
        std::filesystem::copy(DPYTEST_XHOME, xhome_.path() + "/x",
                              std::filesystem::copy_options::recursive);
        setenv("DPYTUNE_APPLY_SECONDS", "1", 1);
    }
    // The variable belongs to the whole process and would otherwise set the countdown of later
    // tests too.
    void TearDown() override { unsetenv("DPYTUNE_APPLY_SECONDS"); }
    // With a prefix, the program reads the prefix's output and not input. "sleep 4" writes nothing
    // but holds the pipe open, so the program sees neither an answer nor the end of the input. A
    // pipeline's status is that of its last command, so the result is the program's either way.
    dpytest::Result Run(const std::string &input, const std::string &shell_prefix = "") {
        if (shell_prefix.empty())
            return dpytest::run_program(kText, {"--apply"}, xhome_.path() + "/x", input, 20);
        return dpytest::run_program("/bin/sh", {"-c", shell_prefix + " | exec " + kText + " --apply"},
                                    xhome_.path() + "/x", input, 20);
    }
    dpytest::TempDir xhome_;
};

// The new mode stays on the server afterwards; start_state() in the next SetUp clears it.
TEST_F(TextApply, KeepKeepsTheInstalledMode) {
    dpytest::Result r = Run("keep\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Keep these display settings? (type keep within 1 s)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("colour depth and the font path"), std::string::npos);
    // The sample configuration: 1024x768 at 70 Hz, a mode the server added.
    EXPECT_EQ(randrtest::dummy0_mode(), std::make_pair(1024, 768));
}

TEST_F(TextApply, EveryOtherAnswerBringsTheOldBack) {
    struct Case {
        const char *what, *input, *prefix;
    } cases[] = {
        {"the end of the input", "", ""},
        {"a wrong word", "yes\n", ""},
        {"no answer", "", "sleep 4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Clock::time_point t = Clock::now();
        dpytest::Result r = Run(c.input, c.prefix);
        // 3 means changed and taken back, as against 0 for kept and 1 for not applied.
        EXPECT_EQ(r.status, 3) << r.out << r.err;
        // Not polled: the old state must be back by the time the run returns.
        EXPECT_EQ(record(), before_) << describe(record());
        EXPECT_NE(r.err.find("dpytune-guard: restored"), std::string::npos) << r.err;
        if (*c.prefix) {
            // The shell waits for the sleep of 4 s as well, so the run cannot be much shorter than
            // that; the limit leaves one second.
            EXPECT_LT(randrtest::seconds_since(t), 5.0);
        }
    }
}

TEST_F(TextApply, NoAnswerRestoresWithinTheCountdownAndASecond) {
    // stdin stays open: the answer never comes.
    Clock::time_point t = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int fds[2];
        if (pipe(fds) != 0) _exit(126);
        // The writing end stays open across the exec, so the program itself holds it and never
        // reads an end of input.
        dup2(fds[0], 0);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("QUORHOME", (xhome_.path() + "/x").c_str(), 1);
        execl(kText.c_str(), kText.c_str(), "--apply", (char *)nullptr);
        // Reached only when execl fails. _exit keeps this copy of the test program from going on
        // with the tests, and 127 cannot pass for the expected 3.
        _exit(127);
    }
    // The change must be seen first: the next wait would otherwise succeed at once, before the
    // program has done anything.
    EXPECT_TRUE(randrtest::wait_until([&] { return record() != before_; }, 3000));
    EXPECT_TRUE(randrtest::wait_until([&] { return record() == before_; }, 3000));
    // One second of countdown, one for the restore and half a second for the program to start, 2.5
    // s in all.
    EXPECT_LE(randrtest::seconds_since(t), 1 + 1 + 0.5);
    int st = 0;
    // Collected after the time is taken, so the program's own exit does not count.
    waitpid(pid, &st, 0);
    EXPECT_EQ(WEXITSTATUS(st), 3);
}

// The menu's item 6: the chosen mode (the installed one here), the
// question, and kept.
TEST_F(TextApply, MenuOffersApplyWithADisplay) {
    // One line for each question: 6 for the menu, keep for the countdown, then 5 for the menu
    // again.
    dpytest::Result r = dpytest::run_program(kText, {"--ignore-priv-check"}, xhome_.path() + "/x",
                                             "6\nkeep\n5\n", 20);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("6  Apply the chosen mode to the running X server (" + display() + ")"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("The new display settings are kept."), std::string::npos) << r.out;
    EXPECT_EQ(randrtest::dummy0_mode(), std::make_pair(1024, 768));
    // without a display, no item 6
    std::string saved = display();
    unsetenv("DISPLAY");
    r = dpytest::run_program(kText, {"--ignore-priv-check"}, xhome_.path() + "/x", "5\n", 20);
    // Put back before the checks, so that later programs find the server whatever the outcome.
    setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(r.out.find("  6  "), std::string::npos) << r.out;
}

TEST_F(TextApply, WhatCannotApplySaysWhyInOneLine) {
    testx::Xvfb x(false, 1280, 1024);
    ASSERT_TRUE(x.ok());
    std::string saved = display();
    // Only the programs started from here see this. display() and record() go by the server
    // object, so the last check still looks at the dummy Xorg.
    setenv("DISPLAY", x.display().c_str(), 1);
    dpytest::Result r = Run("keep\n");
    setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(r.status, 1);
    // The whole output is compared, so a question asked before the refusal would fail, although
    // keep is ready on the input.
    EXPECT_EQ(r.out, "Could not apply: the X server has one fixed mode (1280x1024) and cannot add another\n");
    unsetenv("DISPLAY");
    r = Run("keep\n");
    setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Could not apply: DISPLAY is not set\n");
    EXPECT_EQ(record(), before_);
}

}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new randrtest::XorgEnvironment);
    // GoogleTest owns the environment registered above and deletes it, so nothing here frees it.
    return RUN_ALL_TESTS();
}
