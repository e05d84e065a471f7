// dpytune-text when things go wrong around it: killed in the middle of going
// back to the backup, a first save with nothing installed, a failure that
// can be seen before the vendor's command runs, a test that is not saved,
// hostile vendor texts and answers, the end of the input after a save.
#include "harness.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>

#include "fileio.h"

namespace fs = std::filesystem;

namespace texttest {
namespace {

class Safety : public TextSession {};

// Every file and folder under dir, with the contents of each file.
std::map<std::string, std::string> Snapshot(const std::string &dir) {
    std::map<std::string, std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(dir)) {
        std::string rel = fs::relative(e.path(), dir);
        out[rel] = e.is_regular_file() ? "file: " + read_file(e.path()) : "folder";
    }
    return out;
}

// Names in the folder that a run of ours may have left: our new files
// (".Quorconfig.XXXXXX" and the like) and the swap's.
std::vector<std::string> Leftovers(const std::string &dir) {
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename();
        if (n[0] == '.' || n.find(".swap") != std::string::npos) out.push_back(n);
    }
    return out;
}

// ---- going back to the backup, killed at random moments ----

struct SwapWay {
    const char *name;
    bool journalled;   // as on a file system that cannot exchange two names
    friend void PrintTo(const SwapWay &w, std::ostream *os) { *os << w.name; }
};

class SwapKillLoop : public TextSession, public ::testing::WithParamInterface<SwapWay> {
protected:
    pid_t Start(const std::vector<std::string> &args) {
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            setenv("QUORHOME", xhome_.c_str(), 1);
            std::vector<char *> argv{const_cast<char *>(TEXT_BIN)};
            for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(TEXT_BIN, argv.data());
            _exit(127);
        }
        return pid;
    }
    void TearDown() override {
        unsetenv(dpy::kNoExchangeEnv);
        TextSession::TearDown();
    }
};

// At every moment both configurations are whole under the two names; in
// one step they are never the same, and through the journal the next run
// (any run: it reads the configuration) finishes or undoes a swap that was
// cut short, so that the two are again distinct and nothing is left over.
TEST_P(SwapKillLoop, BothConfigurationsStayWholeAndDistinct) {
    const bool journalled = GetParam().journalled;
    if (journalled) setenv(dpy::kNoExchangeEnv, "1", 1);
    const std::string defaults = xhome_ + "/defaults";
    const std::string installed = original_, backup = read_file(Ini()) + "# an older one\n";
    write_file(Backup(), backup);
    const std::vector<std::string> restore = {"--restore-backup", "--yes",
                                              "--ignore-priv-check"};
    auto run = [&](const std::vector<std::string> &args) {
        int st;
        waitpid(Start(args), &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    // The kills fall anywhere in the time of a whole run on this machine.
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 6; i++) ASSERT_EQ(run(restore), 0);
    const long span_us = std::max<long>(
        2000, std::chrono::duration_cast<std::chrono::microseconds>(
                  std::chrono::steady_clock::now() - t0)
                      .count() /
                  6);
    ASSERT_EQ(read_file(Config()), installed);

    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> wait(0, span_us * 3 / 2);
    int cut = 0, swapped = 0;
    const int runs = 400;
    std::string last = installed;
    for (int i = 0; i < runs; i++) {
        pid_t pid = Start(restore);
        usleep((useconds_t)wait(rng));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        const std::string c = read_file(Config()), b = read_file(Backup());
        SCOPED_TRACE("run " + std::to_string(i) + ", seed " + std::to_string(seed));
        ASSERT_TRUE(c == installed || c == backup) << "Quorconfig is not whole";
        ASSERT_TRUE(b == installed || b == backup) << "Quorconfig.bak is not whole";
        if (fs::exists(Config() + ".swap.journal")) cut++;
        if (c != last) swapped++;
        last = c;
        if (!journalled) {
            ASSERT_NE(c, b) << "one of the two configurations is gone";
            ASSERT_EQ(Leftovers(defaults), std::vector<std::string>{});
            continue;
        }
        if (c == b) {
            // Only the set-aside file holds the other one now.
            ASSERT_EQ(read_file(Config() + ".swap"), c == installed ? backup : installed);
        }
        // The next run settles it.
        Run({"--ignore-priv-check"}, "");
        const std::string c2 = read_file(Config()), b2 = read_file(Backup());
        ASSERT_NE(c2, b2);
        ASSERT_TRUE(c2 == installed || c2 == backup);
        ASSERT_TRUE(b2 == installed || b2 == backup);
        ASSERT_EQ(Leftovers(defaults), std::vector<std::string>{});
        last = c2;
    }
    // The kills fell before and after swaps, not all on one side.
    EXPECT_GT(swapped, 0);
    EXPECT_LT(swapped, runs);
    std::cout << GetParam().name << ": " << cut << " of " << runs
              << " runs were killed in the middle of a swap\n";
    if (journalled) {
        EXPECT_GT(cut, 0) << "no kill fell inside a swap: the loop proved nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SwapKillLoop,
                         ::testing::Values(SwapWay{"OneStep", false},
                                           SwapWay{"Journalled", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Save ----

const dpytest::SavedChoice kLarkspur{"Larkspur Micro", "LM-22E", 1, 1024, 13, 10};
// Board, mode, size, memory; no test; save anyway; quit.
const char kSaveUntested[] = "4\nlark\n2\n17 in\n1\nno\nyes\nyes\n5\n";

// A fresh installation has no configuration: the first Save installs one,
// with no backup to make, and says so.
TEST_F(Safety, FirstSaveWithoutAConfiguration) {
    fs::remove(Config());
    dpytest::Result r = Run({"--ignore-priv-check"}, kSaveUntested);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // With nothing installed to carry over, the default font path.
    std::string expected = Expected(kLarkspur);
    size_t at = expected.find("FONTPATH = "), end = expected.find('\n', at);
    expected.replace(at, end - at, "FONTPATH = lib/fonts/misc/,lib/fonts/75dpi/,lib/fonts/100dpi/");
    EXPECT_EQ(read_file(Config()), expected);
    EXPECT_FALSE(fs::exists(Backup()));
    EXPECT_NE(r.out.find("This is the first configuration: there was none before it, so no\n"
                         "backup (Quorconfig.bak) was made."),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("the previous configuration is the backup"), std::string::npos);
    EXPECT_EQ(r.err.find("cannot"), std::string::npos) << r.err;
}

// What can fail in putting the files in place is tried before the vendor's
// post-install command runs: it does not run for a save that cannot be made.
TEST_F(Safety, PostInstallCommandDoesNotRunBeforeAFailureSeenFirst) {
    std::string marker = work_ + "/post-install ran";
    SetEntryKey("Larkspur Micro", "POSTINSTALL_CMD", "\"touch '" + marker + "'\"");
    fs::create_directory(Backup());   // the backup cannot take its place
    auto before = Snapshot(xhome_);
    dpytest::Result r = Run({"--ignore-priv-check"}, kSaveUntested);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("Quorconfig.bak: is a directory"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(marker)) << "the post-install command ran before the failure";
    EXPECT_EQ(Snapshot(xhome_), before);
}

// A test that is not saved changes nothing in the X home, the font
// server's configuration included; a save then rewrites both.
TEST_F(Safety, TestThatIsNotSavedLeavesTheXHomeAsItWas) {
    auto before = Snapshot(xhome_);
    // The test past the chipset warning; no save; quit without saving.
    dpytest::Result r =
        Run({"--ignore-priv-check"}, "4\nlark\n2\n17 in\n1\nyes\nyes\nno\n5\nno\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_NE(r.out.find("The test was not confirmed."), std::string::npos) << r.out;
    EXPECT_EQ(Snapshot(xhome_), before);
    ExpectNoGeneratedFile(r.pid);

    r = Run({"--ignore-priv-check"}, kSaveUntested);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::string fs_expected;
    EXPECT_EQ(read_file(Config()), Expected(kLarkspur, &fs_expected));
    EXPECT_EQ(read_file(FontServer()), fs_expected);
    EXPECT_NE(fs_expected, before["lib/fs/config"].substr(6)) << "the save changes its order";
}

// ---- hostile texts and answers ----

TEST_F(Safety, ControlCharactersInVendorTextsAreShownHarmlessly) {
    SetEntryKey("Larkspur Micro", "DESCRIPTION",
                "\"Larkspur \x1b]0;owned\x07 \x1b[2J\x9b" "31m\x7f board\"");
    dpytest::Result r = Run({"--ignore-priv-check"}, "4\n");
    ASSERT_EQ(r.status, 0) << r.err;
    for (char c : {'\x1b', '\x07', '\x7f', '\x9b'})
        EXPECT_EQ(r.out.find(c), std::string::npos) << "a raw control character " << (int)c;
    EXPECT_NE(r.out.find("Larkspur ^[]0;owned^G ^[[2J\\x9b31m^? board"), std::string::npos)
        << r.out;
}

// The largest resident size (KB) of the shell command line and what it ran.
long PeakKilobytes(const std::string &cmd) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), (char *)nullptr);
        _exit(127);
    }
    int st;
    struct rusage ru {};
    wait4(pid, &st, 0, &ru);
    return ru.ru_maxrss;
}

TEST_F(Safety, OverlongReplyIsRefusedAndReadInBoundedMemory) {
    // 64 MB of one answer, made in the pipe (so that no process of the
    // test holds it), then Quit.
    const long size = 64l << 20;
    auto input = [this](long bytes) {
        return "{ head -c " + std::to_string(bytes) + " /dev/zero | tr '\\0' 4; " +
               "printf '\\n5\\n'; } | " + CommandLine({"--ignore-priv-check"});
    };
    dpytest::Result r = dpytest::run_program("/bin/sh", {"-c", input(size)}, xhome_);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("That answer is longer than 512 characters and was not taken; "
                         "type it again.\nChoice [1]: 5\n"),
              std::string::npos);
    EXPECT_LT(r.out.size(), 64u << 10);
    // Against the same run with a short answer: the long one is not kept.
    setenv("QUORHOME", xhome_.c_str(), 1);
    const long base = PeakKilobytes(input(1)), peak = PeakKilobytes(input(size));
    EXPECT_LT(peak - base, (size >> 10) / 8) << "kilobytes: " << base << " then " << peak;
}

TEST_F(Safety, EndOfInputAfterASaveDoesNotClaimNoChanges) {
    std::string input = kSaveUntested;
    input.resize(input.size() - 2);   // no "5": the input ends at the menu
    dpytest::Result r = Run({"--ignore-priv-check"}, input);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(Config()), Expected(kLarkspur));
    EXPECT_EQ(r.out.find("quitting without changes"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("End of input: quitting. What was saved stays installed; nothing "
                         "else is changed."),
              std::string::npos)
        << r.out;
}

// ---- lists ----

// Rows that would read alike say what tells them apart: 24 and 32 bits
// both show 16777216 colours; the same depth in two visuals.
TEST_F(Safety, ModeRowsThatReadAlikeSayWhatDiffers) {
    std::string modes = xhome_ + "/lib/display/modes/larkspur.modes";
    write_file(modes, read_file(modes) +
                          "NCR22E\t800x600\tSVGA_56\t24\tTrueColor\tbanked\n"
                          "NCR22E\t800x600\tSVGA_56\t32\tTrueColor\tbanked\n"
                          "NCR22E\t640x480\tSTDVGA\t8\tGrayScale\tbanked\n");
    // The board, then the mode typed by its size: several match, shown.
    dpytest::Result r = Run({"--ignore-priv-check"}, "4\nlark\n800x600\n");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char *row : {"SVGA_56             16777216  (24 bits)\n",
                            "SVGA_56             16777216  (32 bits)\n",
                            "STDVGA              256  (PseudoColor)\n",
                            "STDVGA              256  (GrayScale)\n", "Several modes match \"800x600\""})
        EXPECT_NE(r.out.find(row), std::string::npos) << row << "\n" << r.out;
    // Rows that differ in the list already are left as they are.
    EXPECT_NE(r.out.find("MULTISYNC_72        256\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace texttest
