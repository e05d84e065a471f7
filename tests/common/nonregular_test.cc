// FIFOs, devices and folders planted where the programs expect a file:
// every reader must refuse them at once with a line naming the path and
// the reason, and no program may hang or die of an uncaught exception.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fileio.h"
#include "helpers.h"

using namespace dpytest;

namespace {

enum class Kind { Fifo, Zero, Urandom, Folder };

// One kind of planted object, with the words for the test trace and the reason the programs must
// print for it.
struct KindCase {
    Kind kind;
    const char *name;
    const char *reason;
};

const KindCase kKinds[] = {
    {Kind::Fifo, "a FIFO", "not a regular file"},
    {Kind::Zero, "a link to /dev/zero", "not a regular file"},
    {Kind::Urandom, "a link to /dev/urandom", "not a regular file"},
    {Kind::Folder, "a folder", "is a directory"},
};

// Replaces whatever is at path, since mkfifo and create_symlink fail on an existing name. The
// parent folder must exist for every kind but Folder. It returns void because ASSERT_EQ needs
// that, and a failed assertion leaves only this function, not the calling test.
void plant(const std::string &path, Kind kind)
{
    fs::remove_all(path);
    switch (kind) {
    case Kind::Fifo:
        // Nothing ever opens the writing end, so a plain blocking open for reading would wait
        // forever.
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        break;
    case Kind::Zero:
        fs::create_symlink("/dev/zero", path);
        break;
    case Kind::Urandom:
        fs::create_symlink("/dev/urandom", path);
        break;
    case Kind::Folder:
        fs::create_directories(path);
        break;
    }
}

// One file a program reads, and the command that makes it read that file. A null message means the
// wording is not checked, only that the program neither hangs, dies of a signal nor reports an
// internal error.
struct Place {
    const char *what;
    const char *file; // relative to the scratch X home
    const char *program; // "dpyconf" or "cardscan"
    std::vector<std::string> args; // "@" stands for the X home
    const char *message; // expected on stdout or stderr, before the reason
};

// The messages stop right where the reason begins, so the opening bracket or the colon and blank
// belong to them. In the last row the planted file is rom.bin, while the program is given
// rom.board, which names it.
const Place kPlaces[] = {
    {"the vendor database", "lib/display/VendorInfo", "dpyconf", {"vendors"},
     "Cannot open Vendor database file : @/lib/display/VendorInfo ("},
    {"an included file", "lib/display/tseng.vinfo", "dpyconf", {"vendors"},
     "Cannot open Vendor database file : @/lib/display/tseng.vinfo ("},
    {"a mode file", "lib/display/modes/stdvga.modes", "dpyconf", {"modes", "0"},
     nullptr},
    {"the configuration", "defaults/Quorconfig", "dpyconf",
     {"read", "@/defaults/Quorconfig"},
     "dpyconf: cannot open @/defaults/Quorconfig: "},
    {"the configuration, for its font path", "defaults/Quorconfig", "dpyconf",
     {"current"}, nullptr},
    {"the standard VGA configuration", "defaults/Quorconfig.ini", "dpyconf",
     {"read", "@/defaults/Quorconfig.ini"},
     "dpyconf: cannot open @/defaults/Quorconfig.ini: "},
    {"the font server's configuration", "lib/fs/config", "dpyconf",
     {"write", "0", "0", "13", "10", "1024"},
     "can't open fontserver config file: @/lib/fs/config ("},
    {"a board file", "board", "cardscan", {"--board", "@/board"},
     "cannot open board file @/board: "},
    {"a board's ROM image", "rom.bin", "cardscan", {"--board", "@/rom.board"},
     "cannot open ROM image @/rom.bin: "},
};

// Replaces every "@", so one argument or message may mention the home more than once.
std::string expand(std::string s, const std::string &home)
{
    replace_all(s, "@", home);
    return s;
}

// Each case on a fresh copy of the sample X home.
class PlantedFiles : public testing::Test {
  protected:
    // Builds the home, plants the object, then runs the program. The scratch home goes away on
    // return; home_ keeps only its path, for building the expected message.
    Result run(const Place &p, Kind kind)
    {
        TempDir home;
        fs::copy(DPY_SOURCE_XHOME, home.path(), fs::copy_options::recursive);
        // Written for every case though only the ROM image row uses it. The name rom.bin is
        // relative and is expected to resolve beside the board file.
        write_file(home / "rom.board", "vga color\nrom-file 0xC0000 rom.bin\n");
        // Has to follow the copy, because it replaces files the sample home brings along.
        plant(home / p.file, kind);
        std::vector<std::string> args;
        for (const std::string &a : p.args)
            args.push_back(expand(a, home.path()));
        std::string program =
            std::string(p.program) == "cardscan" ? DPY_CARDSCAN_BIN : DPYCONF_PATH;
        Result r = run_program(program, args, home.path(), "", 20);
        remove_generated_by(r.pid);
        home_ = home.path();
        return r;
    }
    std::string home_;
};

// Nine places times four kinds give 36 runs, each in its own home.
TEST_F(PlantedFiles, AreRefusedAtOnceWithTheReason)
{
    for (const Place &p : kPlaces)
        for (const KindCase &k : kKinds) {
            SCOPED_TRACE(std::string(p.what) + " is " + k.name);
            Result r = run(p, k.kind);
            EXPECT_FALSE(r.hung);
            EXPECT_EQ(r.signal, 0) << r.err;
            EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
            if (p.message) {
                // For a folder in place of VendorInfo this gives "Cannot open Vendor database file
                // : ", the path, " (" and "is a directory".
                std::string want = expand(p.message, home_) + k.reason;
                // Joins both streams because the table does not say which one a program writes to.
                EXPECT_NE((r.out + r.err).find(want), std::string::npos)
                    << "want: " << want << "\nout: " << r.out << "err: " << r.err;
            }
        }
}

// A ROM image that is a regular file to stat() but cannot be read.
TEST(RomImage, UnreadableOneIsReported)
{
    TempDir home;
    // Opening /proc/self/mem works, but reading from its start fails because nothing is mapped at
    // address 0. The error therefore comes from the read, yet must be reported with the same
    // wording as a failed open.
    write_file(home / "rom.board", "vga color\nrom-file 0xC0000 /proc/self/mem\n");
    Result r = run_program(DPY_CARDSCAN_BIN, {"--board", home / "rom.board"}, "", "", 20);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_NE(r.err.find("cannot open ROM image /proc/self/mem: "), std::string::npos)
        << r.err;
}

TEST(OpenRegular, RefusesWhatIsNotAFileWithoutWaiting)
{
    TempDir dir;
    const std::string file = dir / "file", fifo = dir / "fifo";
    write_file(file, "text\n");
    // Has no writer, so the test itself would hang here if open_regular waited for one.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::string path;
        const char *why; // null: opens
    } cases[] = {
        {file, nullptr},
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir.path(), "is a directory"},
        {dir / "missing", "No such file or directory"},
    };
    for (const Case &c : cases) {
        std::string why;
        FILE *f = dpy::open_regular(c.path.c_str(), &why);
        if (!c.why) {
            ASSERT_NE(f, nullptr) << c.path << ": " << why;
            char buf[8] = {};
            EXPECT_STREQ(fgets(buf, sizeof buf, f), "text\n");
            fclose(f);
        } else {
            EXPECT_EQ(f, nullptr) << c.path;
            // The reason is compared whole; for a missing file it is the system's own error text.
            EXPECT_EQ(why, c.why) << c.path;
        }
    }
    std::string out, why;
    // The file holds five bytes, "text" and a newline, so a limit of 3 must refuse it.
    EXPECT_FALSE(dpy::read_regular(file.c_str(), &out, &why, 3));
    EXPECT_EQ(why, "larger than 3 bytes");
}

} // namespace
