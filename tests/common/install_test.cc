// Replacing installed files: one rename of a whole new file made beside the
// target, whatever goes wrong around it.  The kill loops stop a real
// process at random moments and look at what it left.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>

#include "fileio.h"
#include "helpers.h"
#include "install_generation.h"

using namespace dpytest;

namespace {

double now_s()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool write_text(const std::string &target, const std::string &text,
                std::string *error)
{
    return dpy::replace_file(
        target,
        [&text](FILE *f) { return fwrite(text.data(), 1, text.size(), f) == text.size(); },
        error);
}

TEST(ReplaceFile, TakesThePlaceOfTheOldFileWithItsMode)
{
    TempDir dir;
    write_file(dir / "config", "old\n");
    chmod((dir / "config").c_str(), 0640);
    std::string error;
    ASSERT_TRUE(write_text(dir / "config", "new\n", &error)) << error;
    EXPECT_EQ(read_file(dir / "config"), "new\n");
    struct stat st;
    ASSERT_EQ(stat((dir / "config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"config"});

    // Without an old file the mode asked for.
    ASSERT_TRUE(write_text(dir / "fresh", "x", &error)) << error;
    ASSERT_EQ(stat((dir / "fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(ReplaceFile, NeverWritesThroughALink)
{
    TempDir dir;
    write_file(dir / "victim", "precious\n");
    fs::create_symlink(dir / "victim", dir / "config");
    std::string error;
    ASSERT_TRUE(write_text(dir / "config", "new\n", &error)) << error;
    EXPECT_EQ(read_file(dir / "victim"), "precious\n");
    EXPECT_FALSE(fs::is_symlink(dir / "config"));
    EXPECT_EQ(read_file(dir / "config"), "new\n");
}

TEST(ReplaceFile, FailuresLeaveTheOldFileAndNothingElse)
{
    TempDir dir;
    const std::string old = std::string(4000, 'o') + "\n";
    write_file(dir / "config", old);

    // The disk fills up half-way through the new file.
    auto cut_short = [&] {
        limit_file_size(1000);
        std::string error;
        bool ok = write_text(dir / "config", std::string(8000, 'n'), &error);
        fprintf(stderr, "%s\n", error.c_str());
        _exit(ok ? 1 : 0);
    };
    EXPECT_EXIT(cut_short(), testing::ExitedWithCode(0), "File too large");
    EXPECT_EQ(read_file(dir / "config"), old);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"config"});

    // The writer gives up.
    std::string error;
    EXPECT_FALSE(dpy::replace_file(dir / "config", [](FILE *) { return false; }, &error));
    EXPECT_EQ(read_file(dir / "config"), old);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"config"});

    // A folder where the file should be.
    fs::create_directories(dir / "folder");
    EXPECT_FALSE(write_text(dir / "folder", "x", &error));
    EXPECT_EQ(error, "cannot replace " + (dir / "folder") + ": is a directory");

    // No folder to make the new file in.
    EXPECT_FALSE(write_text(dir / "missing/config", "x", &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(InstallWithBackup, KeepsThePreviousFileAsTheBackup)
{
    TempDir dir;
    write_file(dir / "Quorconfig", "current\n");
    write_file(dir / "Quorconfig.bak", "older\n");
    write_file(dir / "generated", "next\n");
    std::string error;
    ASSERT_TRUE(dpy::install_with_backup(dir / "generated", dir / "Quorconfig", &error))
        << error;
    EXPECT_EQ(read_file(dir / "Quorconfig"), "next\n");
    EXPECT_EQ(read_file(dir / "Quorconfig.bak"), "current\n");

    // The first install: nothing to back up, and the old backup stays.
    fs::remove(dir / "Quorconfig");
    bool backed_up = true;
    EXPECT_TRUE(dpy::install_with_backup(dir / "generated", dir / "Quorconfig", &error,
                                         &backed_up))
        << error;
    EXPECT_FALSE(backed_up);
    EXPECT_EQ(read_file(dir / "Quorconfig.bak"), "current\n");
    EXPECT_EQ(read_file(dir / "Quorconfig"), "next\n");
}

// A copy of the sample X home on a small file system of its own (options
// as mount takes them), gone again at the end.
class TmpfsXHome : public TempDir {
  public:
    explicit TmpfsXHome(const char *options)
    {
        ok_ = mount("tmpfs", path().c_str(), "tmpfs", 0, options) == 0;
        if (!ok_) {
            error_ = strerror(errno);
            return;
        }
        fs::copy(DPY_SOURCE_XHOME, path(), fs::copy_options::recursive);
    }
    ~TmpfsXHome()
    {
        if (ok_)
            umount2(path().c_str(), MNT_DETACH);
    }
    bool ok() const { return ok_; }
    const std::string &error() const { return error_; }

  private:
    std::string error_;
    bool ok_ = false;
};

// Stops a fresh run of argv after a random moment, runs after runs.
class KillLoop : public testing::Test {
  protected:
    void SetUp() override
    {
        seed_ = std::random_device{}();
        rng_.seed(seed_);
    }
    // Starts argv (QUORHOME set to xhome when given), its output dropped.
    static pid_t start(const std::vector<std::string> &argv, const std::string &xhome = "")
    {
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            if (!xhome.empty())
                setenv("QUORHOME", xhome.c_str(), 1);
            std::vector<char *> args;
            for (const auto &a : argv)
                args.push_back(const_cast<char *>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        return pid;
    }
    static void kill_and_reap(pid_t pid)
    {
        kill(pid, SIGKILL);
        int st;
        waitpid(pid, &st, 0);
        remove_generated_by(pid);
    }
    // Starts argv and kills it after 0..max_us microseconds.
    void run_and_kill(const std::vector<std::string> &argv, int max_us,
                      const std::string &xhome = "")
    {
        pid_t pid = start(argv, xhome);
        std::uniform_int_distribution<int> wait(0, max_us);
        usleep(static_cast<useconds_t>(wait(rng_)));
        kill_and_reap(pid);
    }
    unsigned seed_;
    std::mt19937 rng_;
};

TEST_F(KillLoop, SaveLeavesWholeFilesOnly)
{
    TempDir home, scratch;
    const std::string config = home / "defaults/Quorconfig";
    write_file(config, generation(0));
    write_file(config + ".bak", generation(0));
    const std::vector<std::string> driver = {INSTALL_DRIVER, config, scratch.path()};
    // How long the driver takes to start and make two saves on this machine
    // (a sanitizer build or a loaded machine is slower): the kills fall
    // anywhere in that time.
    const double t0 = now_s();
    pid_t pid = start(driver);
    while (generation_of(read_file(config)) < 2 && now_s() - t0 < 30)
        usleep(500);
    const double span = now_s() - t0;
    kill_and_reap(pid);
    ASSERT_GE(generation_of(read_file(config)), 2) << "the driver made no saves";
    const int max_us = std::clamp(static_cast<int>(span * 1e6), 20000, 2000000);
    long last = generation_of(read_file(config));
    int torn = 0, runs = 300;
    for (int i = 0; i < runs; i++) {
        run_and_kill(driver, max_us);
        long now = generation_of(read_file(config));
        long bak = generation_of(read_file(config + ".bak"));
        // The configuration is always whole and never goes back; the backup
        // is the one before it, or the same one between the two steps.
        if (now < last || bak < 0 || (bak != now && bak != now - 1)) {
            ADD_FAILURE() << "run " << i << " (seed " << seed_ << "): Quorconfig "
                          << now << ", backup " << bak << ", before " << last;
            torn++;
        }
        if (now >= 0)
            last = now;
    }
    EXPECT_EQ(torn, 0);
    EXPECT_GT(last, 2) << "no save ever completed: the kills came too early";
    // What a kill leaves besides them is only new files of ours, hidden.
    for (const std::string &name : entries(home / "defaults")) {
        if (name != "Quorconfig" && name != "Quorconfig.bak") {
            EXPECT_EQ(name.rfind(".Quorconfig", 0), 0u) << name;
        }
    }
}

// The font server's file lives with the X home on a file system of its
// own, far from /tmp: where a move would have to copy.
TEST_F(KillLoop, FontServerFileIsAlwaysWhole)
{
    TmpfsXHome home("size=4m");
    if (!home.ok())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << home.error();
    const std::string cfg = home / "lib/fs/config";
    // Two writes that want the other order of the font folders: 12 inches
    // high prefers 75dpi for 480 lines, 4 inches 100dpi.
    const std::vector<std::string> write75 = {DPYCONF_PATH, "write", "0", "0", "16", "12", "1024"};
    const std::vector<std::string> write100 = {DPYCONF_PATH, "write", "0", "0", "8", "4", "1024"};
    std::set<std::string> whole;
    whole.insert(read_file(cfg));
    for (const auto *w : {&write75, &write100}) {
        Result r = run_program((*w)[0], {w->begin() + 1, w->end()}, home.path());
        remove_generated_by(r.pid);
        ASSERT_EQ(r.status, 0) << r.err;
        whole.insert(read_file(cfg));
    }
    ASSERT_EQ(whole.size(), 3u) << "the two orders and the shipped file";
    int torn = 0;
    for (int i = 0; i < 300; i++) {
        run_and_kill(i % 2 ? write75 : write100, 3000, home.path());
        if (!whole.count(read_file(cfg))) {
            ADD_FAILURE() << "run " << i << " (seed " << seed_ << "): lib/fs/config is \""
                          << read_file(cfg) << "\"";
            torn++;
        }
    }
    EXPECT_EQ(torn, 0);
}

TEST(FullDisk, FontServerFileOnAnotherFileSystemIsKept)
{
    TmpfsXHome home("size=1m");
    if (!home.ok())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << home.error();
    const std::string cfg = home / "lib/fs/config";
    // A configuration that differs from what the write makes of it.
    write_file(cfg, read_file(cfg) + "# trailing remark\n");
    const std::string before = read_file(cfg);
    {
        std::ofstream fill(home / "fill", std::ios::binary);
        std::string block(4096, 'f');
        while (fill.write(block.data(), block.size()))
            ;
    }
    Result r = run_program(DPYCONF_PATH, {"write", "0", "0", "16", "12", "1024"}, home.path());
    remove_generated_by(r.pid);
    EXPECT_NE(r.status, 0) << "a failed rewrite must not pass for success\n" << r.out;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(cfg), before);
    EXPECT_EQ(entries(home / "lib/fs"), std::vector<std::string>{"config"});
}

} // namespace
