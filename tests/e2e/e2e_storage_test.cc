// Save when the configuration folder cannot take the files: a read-only
// file system, one with no room for the backup, and one with room for the
// backup but not for the new file.  Nothing may be lost.  The folder is a
// real small file system mounted for the test.
#include "harness.h"

#include <X11/keysym.h>
#include <filesystem>
#include <sstream>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {
namespace {

class Storage : public Session {
protected:
    void TearDown() override {
        for (pid_t p : started_)
            if (Running(p)) kill(p, SIGKILL);
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
            Shell("umount -l '" + *it + "' 2>/dev/null");
        Session::TearDown();
    }

    std::string Defaults() const { return xhome_ + "/defaults"; }

    // Mounts a file system over the X home's defaults folder holding the
    // same files (the configuration replaced by `config` when given).
    // False when this machine does not let us mount.
    bool MountDefaults(const std::string &mount_cmd, const std::string &config = "") {
        std::string stash = work_ + "/stash";
        fs::copy(Defaults(), stash, fs::copy_options::recursive);
        if (Shell(mount_cmd + " '" + Defaults() + "' 2>" + work_ + "/mount.err") != 0) return false;
        mounts_.push_back(Defaults());
        for (auto &e : fs::directory_iterator(stash))
            fs::copy(e.path(), Defaults() + "/" + e.path().filename().string());
        if (!config.empty()) WriteFile(Config(), config);
        original_ = ReadFile(Config());
        return true;
    }
    std::string MountError() { return ReadFile(work_ + "/mount.err"); }

    long FreeBlocks() {
        struct statvfs st;
        return statvfs(Defaults().c_str(), &st) == 0 ? (long)st.f_bavail : -1;
    }

    // A stated memory size makes the window unsaved; Save then goes
    // straight to the copies (or through the untested question).
    int SaveAndWait(pid_t pid) {
        Window main = Main();
        if (!main) return -100;
        Screen &s = *screen_;
        s.Alt('d');
        s.Key(XK_Right);
        s.Key(XK_Right);
        s.Key(XK_space);
        keys::Save(s);
        if (Window q = s.WaitDialog(kSave, {}, 1500)) {
            s.Focus(q);
            s.Key(XK_Return);
        }
        return WaitExit(pid, 10000);
    }

    std::vector<std::string> mounts_;
};

TEST_F(Storage, ReadOnlyFolderKeepsTheConfiguration) {
    if (!MountDefaults("mount -t tmpfs -o size=1m tmpfs"))
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << MountError();
    ASSERT_EQ(Shell("mount -o remount,ro '" + Defaults() + "'"), 0);
    pid_t pid = Start();
    EXPECT_EQ(SaveAndWait(pid), 1);
    EXPECT_NE(Err(pid).find("dpytune: cannot create a new file beside " + Defaults() + "/Quorconfig"),
              std::string::npos) << Err(pid);
    EXPECT_NE(Err(pid).find("Read-only file system"), std::string::npos) << Err(pid);
    ExpectUntouched();
}

TEST_F(Storage, NoRoomForTheBackupInstallsNothing) {
    if (!MountDefaults("mount -t tmpfs -o size=64k tmpfs"))
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << MountError();
    Shell("dd if=/dev/zero of='" + Defaults() + "/fill' bs=4k 2>/dev/null");
    ASSERT_EQ(FreeBlocks(), 0);
    pid_t pid = Start();
    EXPECT_EQ(SaveAndWait(pid), 1);
    EXPECT_NE(Err(pid).find("No space left on device"), std::string::npos) << Err(pid);
    EXPECT_EQ(ReadFile(Config()), original_);
}

// The configuration without comments fits one 1 KB block; the generated one
// (with its comments) needs two.  With exactly one block free the backup
// fits and the new file does not: the previous configuration must survive.
TEST_F(Storage, NoRoomForTheNewFileKeepsThePreviousOne) {
    std::string compact;
    {
        std::istringstream in(original_);
        for (std::string line; std::getline(in, line);) {
            line = line.substr(0, line.find('#'));
            size_t a = line.find_first_not_of(" \t");
            size_t b = line.find_last_not_of(" \t");
            if (a != std::string::npos) compact += line.substr(a, b - a + 1) + "\n";
        }
    }
    ASSERT_LE(compact.size(), 1024u);
    std::string image = work_ + "/defaults.img";
    ASSERT_EQ(Shell("truncate -s 1M '" + image + "' && mkfs.ext2 -q -F -b 1024 -m 0 '" + image +
                    "' >/dev/null 2>&1"),
              0) << "mkfs.ext2 is needed";
    if (!MountDefaults("mount -o loop '" + image + "'", compact))
        GTEST_SKIP() << "loop mounts are not permitted here: " << MountError();

    std::string fill = Defaults() + "/fill";
    Shell("dd if=/dev/zero of='" + fill + "' bs=1k 2>/dev/null; sync");
    for (int i = 0; i < 64 && FreeBlocks() > 1; i++)
        Shell("head -c 1024 /dev/zero > '" + Defaults() + "/pad" + std::to_string(i) + "' 2>/dev/null; sync");
    for (int i = 0; i < 8 && FreeBlocks() < 1; i++)
        Shell("truncate -s -1K '" + fill + "'; sync");
    ASSERT_EQ(FreeBlocks(), 1) << "could not leave exactly one block free";

    pid_t pid = Start();
    EXPECT_EQ(SaveAndWait(pid), 1);
    EXPECT_GT(ReadFile("/tmp/QUORCONFIG." + std::to_string(pid)).size(), 1024u)
        << "the generated file must need a second block";
    EXPECT_NE(Err(pid).find("No space left on device"), std::string::npos) << Err(pid);
    // Both new files are made whole before either is put in place: with
    // no room for the second, nothing is put in place, not even the backup.
    EXPECT_FALSE(fs::exists(Backup()));
    EXPECT_EQ(ReadFile(Config()), compact) << "the previous configuration was lost";
}

}  // namespace
}  // namespace e2e
