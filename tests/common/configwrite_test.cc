/*
 * Checks the generated display configuration from both ends: the exact text that make_configfile
 * and make_configfile_blocks put into the file, and what r_configfile makes of that text when it
 * reads it back. The fixture fills one vendor entry and one mode entry; a test changes those
 * entries, has the file written and compares strings or the parsed screens. The reader's results
 * land in globals, so r_configfile_reset runs before a read. The generated path carries the
 * process id and is the same for the whole run, so each test has to leave it removable for
 * TearDown.
 */
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "helpers.h"

using namespace dpytest;

namespace {

// The tables hold pointers to the members vendor_ and mode_, so a test that alters a field before
// calling write() alters the next file without touching the tables.
class ConfigWrite : public testing::Test {
  protected:
    // The casts are needed because the entry fields are plain char pointers. They point at string
    // literals, so nothing may write through them. Fields not set here stay zero from the members'
    // braces.
    void SetUp() override
    {
        vendor_.vendor = const_cast<char *>("Kestrel Imaging");
        vendor_.chipset = const_cast<char *>("Vision864");
        vendor_.c_class = const_cast<char *>("VGA256");
        vendor_.vendor_lib = const_cast<char *>("libdpysoft.so");
        vendor_.configfile = const_cast<char *>("modes/k.modes");
        vendor_.device = const_cast<char *>("/dev/console");
        vendor_.info2vendorlib = const_cast<char *>("png=/tmp/k.png");
        mode_.model = const_cast<char *>("FALCON");
        mode_.width = 800;
        mode_.height = 600;
        mode_.monitor = const_cast<char *>("MULTISYNC_72");
        mode_.fb_depth = 16;
        mode_.visual = const_cast<char *>("TrueColor");
        mode_.info2classlib = const_cast<char *>("linear");
        mode_.refresh_rate = const_cast<char *>("72.5");
        // Using slots 3 and 5 leaves the neighbouring slots null, which BadIndexesEndTheProgram
        // relies on when it asks for vendor 4 and mode 6.
        vendors_[3] = &vendor_;
        modes_[5] = &mode_;
        // The catalogue starts with 100dpi first, so a later change to 75dpi first shows that the
        // file was really rewritten.
        write_file(home / "lib/fs/config", "catalogue = /f/100dpi,/f/75dpi\n");
    }
    // The result of unlink is ignored because a test may already have removed the file.
    void TearDown() override { unlink(unique_quorconfig); }
    // Default arguments name the filled slots and a 13x10 monitor; the memory size is fixed at
    // 2048. A test that wants another resolution in dpi passes another height, as 600 lines on a
    // height of 4 give 150.
    std::string write(int v = 3, int m = 5, int w = 13, int h = 10)
    {
        char *path = make_configfile(vendors_, v, modes_, m, w, h, 2048);
        // This compares the pointers, not the text: the writer must hand back unique_quorconfig
        // itself. The check does not stop the test, so the next line still has to guard against
        // null.
        EXPECT_EQ(path, unique_quorconfig);
        return path ? read_file(path) : "<null>";
    }
    XHome home;
    VendorEntry vendor_{};
    ModeEntry mode_{};
    // Slots that no test fills stay null. The vendor table has one slot more than MAX_VENDORS, the
    // mode table exactly MAX_MODES.
    VendorEntry *vendors_[MAX_VENDORS + 1] = {};
    ModeEntry *modes_[MAX_MODES] = {};
};

// The file expected for the fixture's entries, compared byte for byte, so the uneven tabs and the
// blanks before some line ends matter. The rate "72.5" appears as 72, and the mode's 800x600
// serves as both virtual and display size. The text goes on past END with one more comment header,
// because a second block would start right behind it.
const char kExpected[] =
    "KEYBOARD = de\n"
    "FONTPATH = /x/misc,/x/75dpi,/x/100dpi\n"
    "#\n#   Primary Screen definition\n#\n"
    "DEFINE SCREEN 0\n"
    "        chipset = Vision864\t\t# video chipset\n"
    "         memory = 2048\t\t# video memory\n"
    "          class = VGA256\t\t# class of this DisplayModule\n"
    "          model = FALCON\t# the core drawing lib for this class\n"
    "     vendor_lib = libdpysoft.so\t\t# chip specific drawing lib\n"
    "   virtual_size = 800x600\t\t# actual Frame Buffer size\n"
    "   display_size = 800x600\t\t# display (viewing) size within the FB\n"
    "         visual = TrueColor\t\t# visual for this class\n"
    "       fb_depth = 16\t\t\t# number of colors\n"
    "         device = /dev/console\t\t# device used\n"
    "        monitor = MULTISYNC_72\t\t\t# type of monitor\n"
    "   monitor_size = 13x10\t\t\t# size of the monitor\n"
    "   refresh_rate = 72\t\t\t# vertical refresh rate\n"
    "  monitor_specs = NONE\t\t\t# info passed to vendor lib - optional\n"
    "  info2classlib = linear\t\t# info passed to class lib - optional\n"
    " info2vendorlib = \"png=/tmp/k.png\"\t\t# info passed to vendor lib - optional\n"
    "         vendor = \"Kestrel Imaging\"\t\t# vendor name \n"
    "     configfile = modes/k.modes\t\t# modes supported by this library \n"
    "END\n"
    "#\n#   Primary Screen definition\n#\n";

TEST_F(ConfigWrite, LayoutAndPath)
{
    // 600 / 10 = 60 dpi: 75dpi first.
    write_file(home / "defaults/Quorconfig",
               "KEYBOARD = de\nFONTPATH = /x/misc,/x/100dpi,/x/75dpi\n");
    EXPECT_EQ(write(), kExpected);
    EXPECT_EQ(std::string(unique_quorconfig),
              "/tmp/QUORCONFIG." + std::to_string(getpid()));
    // Generating only decides the font server's order; its file is
    // rewritten by a save (here as Save and dpyconf write do it).
    EXPECT_EQ(read_file(home / "lib/fs/config"), "catalogue = /f/100dpi,/f/75dpi\n");
    // Stops the test here if write() left no font order behind, since the next line indexes the
    // result.
    ASSERT_NE(dpy::font_preference(), nullptr);
    EXPECT_STREQ(dpy::font_preference()[0], "75dpi");
    // The order chosen by the write() above is passed on, so this call depends on that one having
    // run first.
    EXPECT_EQ(WorkOn100dpiN75dpiForFontserver(dpy::font_preference()), 1);
    EXPECT_EQ(read_file(home / "lib/fs/config"),
              "catalogue = /f/75dpi,/f/100dpi\n");
}

TEST_F(ConfigWrite, DefaultsAndAbsentValues)
{
    // No defaults/Quorconfig is written in this test, so the keyboard and font path lines are
    // expected to be the built-in ones. The height of 4 gives 600 / 4 = 150 dpi, yet the built-in
    // path is still expected with 75dpi ahead of 100dpi.
    vendor_.info2vendorlib = nullptr;
    vendor_.chipset = const_cast<char *>("STDVGA");
    mode_.refresh_rate = nullptr;
    std::string out = write(3, 5, 10, 4);
    // Cutting at the first # leaves just the two lines ahead of the screen's comment header.
    EXPECT_EQ(out.substr(0, out.find("#")),
              "KEYBOARD = us\n"
              "FONTPATH = lib/fonts/misc/,lib/fonts/75dpi/,lib/fonts/100dpi/\n");
    // A null rate is written as 0 and a null info2vendorlib as a pair of quotes, so both lines
    // stay present in the block.
    EXPECT_NE(out.find("   refresh_rate = 0\t"), std::string::npos);
    EXPECT_NE(out.find(" info2vendorlib = \"\"\t"), std::string::npos);
    EXPECT_NE(out.find("     configfile = "), std::string::npos);

    // Read back: STDVGA completes at the vendor line, the empty quotes are
    // an empty string.
    r_configfile_reset();
    FILE *f = fopen(unique_quorconfig, "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(r_configfile(f, pSIScreen, 1), 1);
    fclose(f);
    // EXPECT_STREQ tells a null pointer from an empty string, so this fails if the quoted empty
    // value is dropped on reading.
    EXPECT_STREQ(pSIScreen->config->info2vendorlib, "");
    EXPECT_STREQ(gstate.vendor, "Kestrel Imaging");
    EXPECT_EQ(pSIScreen->config->virtual_width, 800);
    EXPECT_DOUBLE_EQ(pSIScreen->config->monitor_height, 4.0);
}

// The rate is written as its whole Hz, read as the mode files write it:
// a German LC_NUMERIC (decimal comma) changes nothing.
TEST_F(ConfigWrite, RateIsItsWholeHzInAnyLocale)
{
    // The name is copied into a string because a later setlocale call may overwrite the storage it
    // points to.
    const std::string old = setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale changes nothing, so skipping here needs no restore.
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    ASSERT_STREQ(localeconv()->decimal_point, ",");
    // The fraction is cut, not rounded: "59.94" gives 59. Reading stops at the first character
    // that is no part of the number, so "75Hz" gives 75 and "59,94" gives 59 even where the comma
    // is the decimal sign. Text without a number gives 0, and a value too large for an int ends at
    // 2147483647.
    const struct {
        const char *rate;
        const char *written;
    } cases[] = {
        {"60", "60"}, {"59.94", "59"}, {"72.5", "72"}, {"75Hz", "75"},
        {"59,94", "59"}, {"fast", "0"}, {"99999999999", "2147483647"},
    };
    for (const auto &c : cases) {
        mode_.refresh_rate = const_cast<char *>(c.rate);
        // The tab at the end makes the match exact: an output of 59.94 would not pass for 59.
        const std::string line = "   refresh_rate = " + std::string(c.written) + "\t";
        EXPECT_NE(write().find(line), std::string::npos) << c.rate;
    }
    setlocale(LC_NUMERIC, old.c_str());
}

// Several outputs: one block per output, each its own mode, monitor and
// module settings, each read back as a whole block by the same reader;
// the first block and the file around it as with one output.
TEST_F(ConfigWrite, OneBlockPerOutputEachReadBack)
{
    write_file(home / "defaults/Quorconfig",
               "KEYBOARD = de\nFONTPATH = /x/misc,/x/100dpi,/x/75dpi\n");
    ModeEntry wide = mode_;
    wide.model = const_cast<char *>("WIDE");
    wide.width = 1920;
    wide.height = 1080;
    wide.monitor = const_cast<char *>("MULTISYNC_60");
    wide.refresh_rate = const_cast<char *>("60");
    // The first block repeats the fixture's mode, monitor size and vendor string, which is why it
    // can be compared with kExpected. The third uses the same mode again with another monitor size
    // and other settings, to show that blocks do not share them.
    ConfigBlock blocks[3] = {
        config_block_of(&mode_, 13, 10, "png=/tmp/k.png"),
        config_block_of(&wide, 21, 12, "png=/tmp/k.png,connector=HDMI-A-1,place=left-of:eDP-1"),
        config_block_of(&mode_, 9, 7, "connector=DP-1,state=off"),
    };
    // The arguments 10 and 600 match the first block's monitor height and mode height. They give
    // 60 dpi, as in LayoutAndPath, and so the 75dpi-first font path that kExpected contains.
    char *path = make_configfile_blocks(vendors_, 3, blocks, 3, 10, 600, 2048);
    ASSERT_EQ(path, unique_quorconfig);
    std::string out = read_file(path);
    // Up to the end of block 0 and its closing comment: the one-output file.
    ASSERT_EQ(out.compare(0, strlen(kExpected), kExpected), 0) << out;
    std::string rest = out.substr(strlen(kExpected));
    // Position 0 means the second block begins directly after the comment header that ends
    // kExpected, with nothing in between.
    EXPECT_EQ(rest.find("DEFINE SCREEN 1\n"), 0u) << rest;
    EXPECT_NE(rest.find("   display_size = 1920x1080\t"), std::string::npos);
    EXPECT_NE(rest.find("   monitor_size = 21x12\t"), std::string::npos);
    EXPECT_NE(rest.find("DEFINE SCREEN 2\n"), std::string::npos);
    EXPECT_NE(rest.find("#\n#   Screen 2 definition\n#\n"), std::string::npos);

    r_configfile_reset();
    FILE *f = fopen(path, "r");
    ASSERT_NE(f, nullptr);
    // The reader returns the number of complete blocks. A smaller count must stop the test,
    // because siscreens[0] to siscreens[2] are examined below.
    ASSERT_EQ(r_configfile(f, pSIScreen, 0), 3);
    fclose(f);
    const struct {
        int screen, width, height, mon_w, mon_h, rate;
        const char *model, *items;
    } want[] = {
        {0, 800, 600, 13, 10, 72, "FALCON", "png=/tmp/k.png"},
        {1, 1920, 1080, 21, 12, 60, "WIDE", "png=/tmp/k.png,connector=HDMI-A-1,place=left-of:eDP-1"},
        {2, 800, 600, 9, 7, 72, "FALCON", "connector=DP-1,state=off"},
    };
    for (int i = 0; i < 3; i++) {
        const ScreenConfig *c = siscreens[i].config;
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(c->screen_number, want[i].screen);
        EXPECT_EQ(c->display_width, want[i].width) << i;
        EXPECT_EQ(c->display_height, want[i].height) << i;
        EXPECT_EQ(c->virtual_width, want[i].width) << i;
        EXPECT_DOUBLE_EQ(c->monitor_width, want[i].mon_w) << i;
        EXPECT_DOUBLE_EQ(c->monitor_height, want[i].mon_h) << i;
        EXPECT_DOUBLE_EQ(c->refresh_rate, want[i].rate) << i;
        EXPECT_STREQ(c->model, want[i].model) << i;
        EXPECT_STREQ(c->info2vendorlib, want[i].items) << i;
        EXPECT_EQ(c->memory, 2048) << i;
        EXPECT_STREQ(c->chipset, "Vision864") << i;
    }
    // No block, or more than the slots hold: no file.
    EXPECT_EQ(make_configfile_blocks(vendors_, 3, blocks, 0, 10, 600, 2048), nullptr);
    // The array has three blocks while the count claims more, so the count has to be refused
    // before the blocks are read.
    EXPECT_EQ(make_configfile_blocks(vendors_, 3, blocks, SI_MAX_SCREENS + 1, 10, 600, 2048),
              nullptr);
}

TEST_F(ConfigWrite, SecondCallReplacesTheFile)
{
    write();
    mode_.model = const_cast<char *>("SECOND");
    std::string out = write();
    EXPECT_NE(out.find("model = SECOND"), std::string::npos);
    // The first model name must be gone entirely, which rules out appending to the old file.
    EXPECT_EQ(out.find("FALCON"), std::string::npos);
}

TEST_F(ConfigWrite, PlantedLinkIsNotFollowed)
{
    TempDir victim;
    std::string target = victim / "precious";
    write_file(target, "keep me\n");
    std::string name = "/tmp/QUORCONFIG." + std::to_string(getpid());
    // Clears a leftover of the same name, since symlink fails if the name exists.
    unlink(name.c_str());
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
    std::string out = write();
    EXPECT_EQ(read_file(target), "keep me\n");
    struct stat st;
    // lstat looks at the name itself; stat would follow a link and report the target as a regular
    // file. The link must have been replaced by a new file, not written through.
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(out.find("DEFINE SCREEN 0"), std::string::npos);

    // What cannot be removed cannot be written: no file, a null result.
    unlink(name.c_str());
    // unlink does not remove a directory, so one under this name blocks the writer for certain.
    ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
    EXPECT_EQ(make_configfile(vendors_, 3, modes_, 5, 13, 10, 2048), nullptr);
    // TearDown only calls unlink, so the directory has to be removed here.
    rmdir(name.c_str());
}

TEST_F(ConfigWrite, FileCutShortIsNotCreated)
{
    // Runs in the child process that EXPECT_EXIT starts, so the file size limit ends with that
    // child. The configuration is well over 200 bytes, so writing fails part way; the child
    // reports 0 only if the result was null and no partial file remained.
    auto cut_short = [this] {
        limit_file_size(200);
        char *path = make_configfile(vendors_, 3, modes_, 5, 13, 10, 2048);
        bool gone = access(unique_quorconfig, F_OK) != 0;
        _exit(path == nullptr && gone ? 0 : 1);
    };
    // The empty pattern accepts whatever the child prints; the exit status alone decides.
    EXPECT_EXIT(cut_short(), testing::ExitedWithCode(0), "");
}

TEST_F(ConfigWrite, BadIndexesEndTheProgram)
{
    // Both patterns are anchored at each end, so the message, with its blank before the newline,
    // must be all that the child prints to standard error.
    const std::string vendor_msg = "^Specified vendor number does exist \n$";
    const std::string mode_msg = "^Invalid mode \n$";
    // Vendor 4 and mode 6 are inside the tables but point at empty slots, and they must be refused
    // with the same message as an index of -1. The vendor is wrong in the first row and the mode
    // in the second, never both.
    struct {
        int v, m;
        const std::string &msg;
    } cases[] = {
        {128, 5, vendor_msg}, {-1, 5, vendor_msg}, {4, 5, vendor_msg},
        {3, 256, mode_msg},   {3, -1, mode_msg},   {3, 6, mode_msg},
    };
    // The file is created before the indexes are checked and stays behind
    // empty; the dying child removes its own on the way out.
    for (const auto &c : cases)
        EXPECT_EXIT(
            {
                atexit([] { unlink(unique_quorconfig); });
                make_configfile(vendors_, c.v, modes_, c.m, 13, 10, 2048);
            },
            testing::ExitedWithCode(255), c.msg)
            << c.v << "/" << c.m;
}

} // namespace
