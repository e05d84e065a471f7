// Trading the installed configuration and its backup, and what a killed run
// leaves: the journal that finishes or undoes a swap cut short (in every
// state a kill can leave it, and in the one an older swap left), and the
// new files that get a name only for their rename.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/file.h>
#include <sys/wait.h>

#include "fileio.h"
#include "helpers.h"

using namespace dpytest;

namespace {

const char kA[] = "KEYBOARD = us\n# the installed one\n";
const char kB[] = "KEYBOARD = de\n# the backup, a little longer\n";
const char kOther[] = "something else\n";

// A journal as an exchange of two files with these contents writes it.
std::string journal_for(const std::string &a, const std::string &b)
{
    auto line = [](const std::string &s) {
        unsigned long long h = 1469598103934665603ULL;
        for (unsigned char c : s)
            h = (h ^ c) * 1099511628211ULL;
        char buf[64];
        snprintf(buf, sizeof buf, "%llx %zu\n", h, s.size());
        return std::string(buf);
    };
    return "dpytune exchange 1\n" + line(a) + line(b);
}

std::string contents(const std::string &path)
{
    return fs::exists(path) ? read_file(path) : "<none>";
}

struct RecoveryCase {
    const char *name;
    // What a kill left: the two files, the set-aside one, the journal
    // (true: the journal of an exchange of kA and kB).
    const char *a, *b, *aside;
    bool journal;
    bool settled;               // recover_exchange's answer
    const char *after_a, *after_b, *after_aside;
    bool journal_after;
    friend void PrintTo(const RecoveryCase &c, std::ostream *os) { *os << c.name; }
};

class Recovery : public testing::TestWithParam<RecoveryCase> {};

TEST_P(Recovery, FinishesOrUndoesWhatWasCutShort)
{
    const RecoveryCase &c = GetParam();
    TempDir dir;
    const std::string a = dir / "Quorconfig", b = a + ".bak";
    const std::string aside = a + ".swap", journal = a + ".swap.journal";
    write_file(a, c.a);
    write_file(b, c.b);
    if (c.aside)
        write_file(aside, c.aside);
    if (c.journal)
        write_file(journal, journal_for(kA, kB));
    std::string error;
    EXPECT_EQ(dpy::recover_exchange(a, b, &error), c.settled) << error;
    EXPECT_EQ(contents(a), c.after_a);
    EXPECT_EQ(contents(b), c.after_b);
    EXPECT_EQ(contents(aside), c.after_aside ? c.after_aside : "<none>");
    EXPECT_EQ(fs::exists(journal), c.journal_after);
    if (!c.settled) {
        EXPECT_NE(error.find(journal), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, Recovery,
    testing::Values(
        // The journalled swap: journal, set aside a, b into a, aside to b.
        RecoveryCase{"JournalWritten", kA, kB, nullptr, true, true, kA, kB, nullptr, false},
        RecoveryCase{"SetAside", kA, kB, kA, true, true, kA, kB, nullptr, false},
        RecoveryCase{"BackupInPlace", kB, kB, kA, true, true, kB, kA, nullptr, false},
        RecoveryCase{"AllButTheJournalRemoved", kB, kA, nullptr, true, true, kB, kA, nullptr,
                     false},
        RecoveryCase{"UnknownState", kOther, kB, kA, true, false, kOther, kB, kA, true},
        // An older swap in three steps through Quorconfig.swap, no journal.
        RecoveryCase{"OldSwapCutBeforeItsLastStep", kB, kB, kA, false, true, kB, kA, nullptr,
                     false},
        RecoveryCase{"OldSwapCutAfterItsFirstStep", kA, kB, kA, false, true, kA, kB, nullptr,
                     false},
        // Not ours to judge: kept.
        RecoveryCase{"ForeignSetAsideFile", kA, kB, kOther, false, true, kA, kB, kOther, false},
        RecoveryCase{"NothingToDo", kA, kB, nullptr, false, true, kA, kB, nullptr, false}),
    [](const auto &info) { return std::string(info.param.name); });

class Exchange : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override
    {
        if (GetParam())
            setenv(dpy::kNoExchangeEnv, "1", 1);
        else
            unsetenv(dpy::kNoExchangeEnv);
    }
    void TearDown() override { unsetenv(dpy::kNoExchangeEnv); }
};

// Both ways trade the two names and leave nothing beside them; the
// journalled one will not go through a set-aside file it does not know.
TEST_P(Exchange, TradesTheNamesAndLeavesNothing)
{
    TempDir dir;
    const std::string a = dir / "Quorconfig", b = a + ".bak";
    write_file(a, kA);
    write_file(b, kB);
    std::string error;
    ASSERT_TRUE(dpy::exchange_files(a, b, &error)) << error;
    EXPECT_EQ(read_file(a), kB);
    EXPECT_EQ(read_file(b), kA);
    ASSERT_TRUE(dpy::exchange_files(a, b, &error)) << error;
    EXPECT_EQ(read_file(a), kA);
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir.path()))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Quorconfig", "Quorconfig.bak"}));

    write_file(a + ".swap", kOther);
    bool done = dpy::exchange_files(a, b, &error);
    if (GetParam()) {
        EXPECT_FALSE(done);
        EXPECT_NE(error.find("Quorconfig.swap is in the way"), std::string::npos) << error;
        EXPECT_EQ(read_file(a), kA);
    } else {
        EXPECT_TRUE(done) << error;
        EXPECT_EQ(read_file(a), kB);
    }
    EXPECT_EQ(read_file(a + ".swap"), kOther);
}

INSTANTIATE_TEST_SUITE_P(Ways, Exchange, testing::Bool(),
                         [](const auto &info) { return info.param ? "Journalled" : "OneStep"; });

// ---- the new files of a replace ----

std::vector<std::string> dot_names(const std::string &dir)
{
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(dir))
        if (e.path().filename().string()[0] == '.')
            out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// A writer killed before its rename leaves no file behind.
TEST(NewFiles, AKilledWriterLeavesNothing)
{
    TempDir dir;
    const std::string target = dir / "config";
    write_file(target, "old\n");
    for (bool in_commit : {false, true}) {
        pid_t pid = fork();
        if (pid == 0) {
            dpy::PendingReplace p;
            std::string error;
            p.prepare(
                target,
                [&](FILE *f) {
                    fputs("new\n", f);
                    if (!in_commit)
                        raise(SIGKILL);
                    return true;
                },
                &error);
            raise(SIGKILL);
        }
        int st;
        waitpid(pid, &st, 0);
        ASSERT_TRUE(WIFSIGNALED(st));
        EXPECT_EQ(dot_names(dir.path()), std::vector<std::string>{});
        EXPECT_EQ(read_file(target), "old\n");
    }
}

// Leftovers of killed runs of ours go at the next replace of the same file;
// names that are not ours, other files and a file a living writer holds stay.
TEST(NewFiles, StaleOnesOfOursGoAtTheNextReplace)
{
    TempDir dir;
    const std::string target = dir / "Quorconfig";
    write_file(target, "old\n");
    const std::vector<std::string> stale = {".Quorconfig.Ab3xZ9", ".Quorconfig.000000"};
    const std::vector<std::string> kept = {".Quorconfig.Ab3xZ",   ".Quorconfig.Ab3xZ90",
                                           ".Quorconfig.Ab-xZ9",  ".Quorconfig.bak.Ab3xZ9",
                                           ".other.Ab3xZ9",       ".Quorconfig.held01"};
    for (const auto &n : stale)
        write_file(dir / n, "left by a killed run\n");
    for (const auto &n : kept)
        write_file(dir / n, "not ours to remove\n");
    fs::create_directory(dir / ".Quorconfig.dir001");
    // A writer that lives holds its lock.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t holder = fork();
    if (holder == 0) {
        int fd = open((dir / ".Quorconfig.held01").c_str(), O_RDONLY);
        flock(fd, LOCK_EX);
        char c = 'x';
        if (write(fds[1], &c, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(fds[0], &c, 1), 1);

    std::string error;
    ASSERT_TRUE(dpy::replace_file(
        target, [](FILE *f) { return fputs("new\n", f) >= 0; }, &error))
        << error;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(fds[0]);
    close(fds[1]);

    std::vector<std::string> expected = kept;
    expected.push_back(".Quorconfig.dir001");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dot_names(dir.path()), expected);
    EXPECT_EQ(read_file(target), "new\n");
}

} // namespace
