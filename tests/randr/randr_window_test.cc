// The window's Apply on Debian's Xorg with the dummy driver: Keep keeps;
// Revert, Escape and the countdown bring back every CRTC; a window killed
// (alone, or with its whole process group) at any moment between Apply and
// Keep is undone by the guardian within the countdown and a second; a
// killed guardian leaves the revert to the window's own countdown.
#include "randr_support.h"

#include <X11/keysym.h>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness.h"
#include "helpers.h"

using randrtest::describe;
using randrtest::display;
using randrtest::record;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

const char kApplyTitle[] = "Screenwright: Apply";

class WindowApply : public ::testing::Test {
public:
    void SetUp() override {
        if (display().empty()) GTEST_SKIP() << randrtest::server()->why();
        randrtest::start_state();
        before_ = record();
        fs::copy(DPYTEST_XHOME, home_ / "x", fs::copy_options::recursive);
        screen_ = std::make_unique<e2e::Screen>(display());
        ASSERT_TRUE(screen_->dpy());
    }
    void TearDown() override {
        for (pid_t p : started_) {
            kill(-p, SIGKILL);
            waitpid(p, nullptr, 0);
            dpytest::remove_generated_by(p);
        }
        // what an interrupted guardian would still do
        if (!display().empty())
            randrtest::wait_until([] { return guardians().empty(); }, 3000);
    }

    // The window in a process group of its own, with a countdown of
    // seconds (in the environment; by the resource when by_resource).
    pid_t Start(double seconds, bool by_resource = false) {
        std::string secs = std::to_string(seconds);
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            int null = open("/dev/null", O_RDWR);
            int err = open((home_ / "err").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(null, 0);
            dup2(null, 1);
            dup2(err, 2);
            setenv("DISPLAY", display().c_str(), 1);
            setenv("QUORHOME", (home_ / "x").c_str(), 1);
            setenv("DPYTUNE_BOARD", DPYTEST_BOARD, 1);
            setenv("DPYTUNE_CONSOLE", "sim", 1);
            setenv("XAPPLRESDIR", DPYTEST_APP_DEFAULTS "/", 1);
            setenv("LD_LIBRARY_PATH", DPYTEST_MODULE_DIR, 1);
            if (by_resource)
                unsetenv("DPYTUNE_APPLY_SECONDS");
            else
                setenv("DPYTUNE_APPLY_SECONDS", secs.c_str(), 1);
            unsetenv("XENVIRONMENT");
            std::string xrm = "Dpytune.applySeconds: " + std::to_string((int)seconds);
            execl(DPYTEST_DPYTUNE, "dpytune", "-xrm", "Dpytune.ignorePrivChk: True", "-xrm",
                  by_resource ? xrm.c_str() : "Dpytune.applySeconds: 60", (char *)nullptr);
            _exit(127);
        }
        setpgid(pid, pid);
        started_.push_back(pid);
        return pid;
    }
    // Started, shown, and Apply pressed; the time of the press.
    Clock::time_point StartAndApply(pid_t *pid, double seconds, bool by_resource = false) {
        *pid = Start(seconds, by_resource);
        Window w = screen_->WaitMain();
        EXPECT_NE(w, 0u) << dpytest::read_file(home_ / "err");
        screen_->Focus(w);
        Clock::time_point t = Clock::now();
        screen_->Alt('p');
        return t;
    }
    Window KeepDialog() {
        Window d = screen_->WaitDialog(kApplyTitle, {}, 5000);
        EXPECT_NE(d, 0u);
        if (d) screen_->Focus(d);
        return d;
    }
    void Killed(pid_t pid, bool group) {
        kill(group ? -pid : pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::erase(started_, pid);
        dpytest::remove_generated_by(pid);
    }
    bool Restored(int within_ms) {
        return randrtest::wait_until([&] { return record() == before_; }, within_ms);
    }

    static bool guardians_empty() { return guardians().empty(); }
    // Guardians running now, with their parents.
    static std::vector<std::pair<pid_t, pid_t>> guardians() {
        std::vector<std::pair<pid_t, pid_t>> out;
        for (const auto &e : fs::directory_iterator("/proc")) {
            std::string stat = dpytest::read_file(e.path().string() + "/stat");
            size_t open = stat.find('('), close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos) continue;
            if (stat.substr(open + 1, close - open - 1) != "dpytune-guard") continue;
            // only those of this test's server
            std::string cmd = dpytest::read_file(e.path().string() + "/cmdline");
            std::replace(cmd.begin(), cmd.end(), '\0', ' ');
            if (cmd.find("--display " + display() + " ") == std::string::npos) continue;
            char state = 0;
            int ppid = 0;
            sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid);
            if (state != 'Z')
                out.push_back({atoi(e.path().filename().c_str()), ppid});
        }
        return out;
    }

    randr::Snapshot before_;
    dpytest::TempDir home_;
    std::unique_ptr<e2e::Screen> screen_;
    std::vector<pid_t> started_;
};

TEST_F(WindowApply, KeepKeepsAndProposesToSave) {
    // Stated memory other than the detected: the window opens unsaved.
    std::string config = dpytest::read_file(home_ / "x/defaults/Quorconfig");
    ASSERT_TRUE(dpytest::replace_all(config, "memory = 2048", "memory = 1024"));
    dpytest::write_file(home_ / "x/defaults/Quorconfig", config);
    pid_t pid;
    StartAndApply(&pid, 20);
    ASSERT_NE(KeepDialog(), 0u);
    randr::Snapshot applied = record();
    EXPECT_EQ(randrtest::dummy0_mode(), std::make_pair(1024, 768));
    {
        // in the middle of the primary output, in its new mode
        e2e::Screen fresh(display());
        Window d = fresh.WaitDialog(kApplyTitle, {}, 2000);
        XWindowAttributes wa;
        ASSERT_TRUE(XGetWindowAttributes(fresh.dpy(), d, &wa));
        int x, y;
        Window child;
        XTranslateCoordinates(fresh.dpy(), d, DefaultRootWindow(fresh.dpy()), 0, 0, &x, &y, &child);
        EXPECT_NEAR(x + wa.width / 2, 1024 / 2, 20);
        EXPECT_NEAR(y + wa.height / 2, 768 / 2, 20);
    }
    screen_->Alt('k');
    Window save = screen_->WaitDialog("Screenwright: Save", {}, 5000);
    ASSERT_NE(save, 0u);
    e2e::Screen(display()).Shot("randr-apply-kept");
    // Save, as proposed: no test asked for, the kept mode counts as tested.
    screen_->Focus(save);
    screen_->Key(XK_Return);
    EXPECT_TRUE(randrtest::wait_until(
        [&] { return fs::exists(home_ / "x/defaults/Quorconfig.bak"); }, 5000));
    EXPECT_EQ(record(), applied);
    // the guardian is gone, the change stays
    EXPECT_TRUE(randrtest::wait_until([] { return guardians().empty(); }, 2000));
    e2e::Sleep(500);
    EXPECT_EQ(record(), applied);
    EXPECT_NE(dpytest::read_file(home_ / "err").find("dpytune-guard: kept"), std::string::npos);
}

TEST_F(WindowApply, RevertEscapeAndTheCountdownRestoreEveryCrtc) {
    struct Case {
        const char *what;
        KeySym key;     // NoSymbol: no key, the countdown runs out
        bool alt;
    } cases[] = {
        {"Revert by its mnemonic", 'r', true},
        {"Return: Revert is the default", XK_Return, false},
        {"Escape", XK_Escape, false},
        {"the countdown (the resource's)", NoSymbol, false},
    };
    const double seconds = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pid_t pid;
        Clock::time_point t = StartAndApply(&pid, seconds, c.key == NoSymbol);
        Window d = KeepDialog();
        ASSERT_NE(d, 0u);
        EXPECT_NE(record(), before_);
        if (c.key == XK_Escape) e2e::Screen(display()).Shot("randr-apply-dialog");
        if (c.key != NoSymbol) screen_->Key(c.key, c.alt);
        EXPECT_TRUE(Restored(c.key != NoSymbol ? 2000 : (int)((seconds + 1) * 1000)))
            << describe(record());
        EXPECT_LE(randrtest::seconds_since(t), seconds + 1 + 0.5);
        EXPECT_TRUE(screen_->WaitGone(d, 3000));
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the window ended";
        Killed(pid, true);
    }
}

// The guardian answers for a window killed at any moment: before it
// started, before the change, with the dialog up.
void KillLoop(WindowApply *t, bool group);

TEST_F(WindowApply, KilledWindowIsUndoneByTheGuardian) { KillLoop(this, false); }
TEST_F(WindowApply, KilledProcessGroupIsUndoneByTheGuardian) { KillLoop(this, true); }

void KillLoop(WindowApply *t, bool group) {
    const double seconds = 1;
    const int runs = 50;
    std::mt19937 rng(group ? 4242 : 2121);
    std::uniform_int_distribution<int> delay(0, (int)(seconds * 1000) - 1);
    int changed = 0;
    for (int i = 0; i < runs; i++) {
        SCOPED_TRACE("run " + std::to_string(i));
        pid_t pid;
        t->StartAndApply(&pid, seconds);
        e2e::Sleep(delay(rng));
        if (record() != t->before_) changed++;
        Clock::time_point killed = Clock::now();
        t->Killed(pid, group);
        ASSERT_TRUE(t->Restored((int)((seconds + 1) * 1000))) << describe(record());
        EXPECT_LE(randrtest::seconds_since(killed), seconds + 1);
        // the next run starts from the same state
        randrtest::wait_until([] { return WindowApply::guardians_empty(); }, 2000);
    }
    // Most kills hit a changed server, not only the moments before Apply.
    printf("%d of %d kills hit the server in the new mode\n", changed, runs);
    EXPECT_GE(changed, runs / 3);
}

TEST_F(WindowApply, KilledGuardianLeavesTheRevertToTheWindow) {
    const double seconds = 3;
    pid_t pid;
    Clock::time_point t = StartAndApply(&pid, seconds);
    ASSERT_NE(KeepDialog(), 0u);
    ASSERT_NE(record(), before_);
    auto g = guardians();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].second, pid);
    kill(g[0].first, SIGKILL);
    e2e::Sleep(300);
    // the change stays until the window's own countdown ends
    EXPECT_NE(record(), before_);
    EXPECT_TRUE(Restored((int)((seconds + 1) * 1000))) << describe(record());
    EXPECT_LE(randrtest::seconds_since(t), seconds + 1 + 0.5);
    EXPECT_GE(randrtest::seconds_since(t), seconds - 0.5);
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the window ended";
}

}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new randrtest::XorgEnvironment);
    return RUN_ALL_TESTS();
}
