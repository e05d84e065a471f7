// Lines the program writes back are never cut: the installed
// configuration's FONTPATH (a Debian font path is far longer than the
// readers' 255 characters) comes back whole from every generation, and a
// line too long to take whole stops the generation with the file and line
// named instead of losing its end.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "helpers.h"
#include "util.h"

using namespace dpytest;
using nlohmann::json;

namespace {

// Debian's X font folders and the TrueType, OpenType and Type1 ones of the
// usual font packages: 13 directories, 394 characters.
const char kDebianFonts[] =
    "/usr/share/fonts/X11/misc,/usr/share/fonts/X11/cyrillic,"
    "/usr/share/fonts/X11/100dpi/:unscaled,/usr/share/fonts/X11/75dpi/:unscaled,"
    "/usr/share/fonts/X11/Type1,/usr/share/fonts/X11/100dpi,/usr/share/fonts/X11/75dpi,"
    "/usr/share/fonts/truetype/dejavu,/usr/share/fonts/truetype/liberation,"
    "/usr/share/fonts/opentype/urw-base35,/usr/share/fonts/type1/urw-base35,"
    "/usr/share/fonts/truetype/noto,built-ins";

// The 75dpi folder brought before the 100dpi one, as a 17" monitor wants.
std::string swapped(std::string list)
{
    const std::string a = "/usr/share/fonts/X11/100dpi,", b = "/usr/share/fonts/X11/75dpi,";
    size_t at = list.find(a);
    if (at == std::string::npos)
        return list;
    list.replace(at, a.size() + b.size(), b + a);
    return list;
}

// An X home with one board whose only mode is 1024x768.
class LongLines : public testing::Test {
  protected:
    void SetUp() override
    {
        write_file(home.display("VendorInfo"), vendor_entry("A", "m.modes"));
        write_file(home.display("m.modes"), "M\t1024x768\tMULTISYNC_70\t16\tTrueColor\t70\tlinear\n");
        write_file(home / "lib/fs/config", "catalogue = /f/misc\n");
    }
    void install(const std::string &fontpath)
    {
        write_file(home / "defaults/Quorconfig",
                   "KEYBOARD = de\nFONTPATH = " + fontpath + "\n");
    }
    Result dpyconf(const std::vector<std::string> &args)
    {
        return run_program(DPYCONF_PATH, args, home.path());
    }
    XHome home;
};

TEST_F(LongLines, FontPathComesBackWholeFromEveryGeneration)
{
    const std::string debian = kDebianFonts;
    // Ten folders, 281 characters: the path that came back cut.
    std::string ten;
    for (int i = 0; i < 10; i++)
        ten += std::string(i ? "," : "") + "/usr/share/fonts/X11/dir-" + std::to_string(i);
    ten.resize(281, 'x');
    struct Case {
        const char *name;
        std::string list;
    } cases[] = {
        {"Debian's font path", debian},
        {"281 characters", ten},
        {"the line exactly 255 characters", std::string(255 - 11, 'a')},
        {"the line 256 characters", std::string(256 - 11, 'a')},
        {"4000 characters", debian + "," + std::string(4000 - debian.size() - 1, 'z')},
        {"joined from two physical lines", debian},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name).rfind("joined", 0) == 0) {
            std::string split = c.list;
            split.insert(split.find(",/usr/share/fonts/truetype") + 1, "\\\n");
            install(split);
        } else {
            install(c.list);
        }
        Result r = dpyconf({"--json", "write", "0", "0", "13", "10", "1024"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string written = read_file(json::parse(r.out)["path"]);
        remove_generated_by(r.pid);
        EXPECT_EQ(written.substr(0, written.find("#")),
                  "KEYBOARD = de\nFONTPATH = " + swapped(c.list) + "\n");
        // Read back through the reader the writer uses.
        Result cur = dpyconf({"--json", "current"});
        EXPECT_EQ(json::parse(cur.out)["fontpath"], "FONTPATH = " + c.list);
    }
}

// Longer than any line the program takes whole: the generation stops,
// names the file and the line, and leaves nothing behind.
TEST_F(LongLines, ALineTooLongToTakeWholeStopsTheGeneration)
{
    write_file(home / "defaults/Quorconfig",
               "KEYBOARD = us\n# a comment\nFONTPATH = " +
                   std::string(dpy::kMaxWholeLine, 'f') + "\n");
    Result r = dpyconf({"write", "0", "0", "13", "10", "1024"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "cannot carry over " + (home / "defaults/Quorconfig") +
                         ": line 3 is longer than 65536 characters; it cannot be carried over "
                         "whole\ndpyconf: cannot create the configuration file\n");
    EXPECT_FALSE(fs::exists("/tmp/QUORCONFIG." + std::to_string(r.pid)));
    EXPECT_EQ(read_file(home / "lib/fs/config"), "catalogue = /f/misc\n");
}

// A screen block's lines are read whole as well: its info2vendorlib can
// carry a long list of the module's settings.
TEST(LongLinesRead, ScreenBlockLinesWhole)
{
    std::string info = "connector=HDMI-A-1,place=right-of:eDP-1,rotate=left,png=/tmp/" +
                       std::string(300, 'p') + ".png";
    std::string block = "DEFINE SCREEN 0\n";
    for (const char *key : {"chipset", "memory", "class", "model", "vendor_lib", "virtual_size",
                            "display_size", "visual", "fb_depth", "device", "monitor",
                            "monitor_size", "refresh_rate", "info2classlib"})
        block += std::string("\t") + key + " = " +
                 (std::string(key).find("size") != std::string::npos ? "800x600" : "1") + "\n";
    block += " info2vendorlib = \"" + info + "\"\t\t# info passed to vendor lib - optional\n";
    block += "\tvendor = \"V\"\n\tconfigfile = m\nEND\n";
    TempDir dir;
    write_file(dir / "c", block);
    FILE *f = fopen((dir / "c").c_str(), "r");
    r_configfile_reset();
    ASSERT_EQ(r_configfile(f, pSIScreen, 0), 1);
    fclose(f);
    EXPECT_EQ(pSIScreen->config->info2vendorlib, info);
}

TEST(LongLinesRead, WholeLineReaderJoinsAndLimits)
{
    TempDir dir;
    const std::string big(dpy::kMaxWholeLine + 1, 'b');
    write_file(dir / "f", "a\\\nb\\c\n" + big + "\nnext\nlast");
    FILE *f = fopen((dir / "f").c_str(), "r");
    std::string line;
    int taken = 0;
    EXPECT_EQ(dpy::read_whole_line(f, line, &taken), 1);
    EXPECT_EQ(line, "ab\\c\n");
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(dpy::read_whole_line(f, line, &taken), -1);
    EXPECT_EQ(line, "");
    EXPECT_EQ(dpy::read_whole_line(f, line), 1);
    EXPECT_EQ(line, "next\n");
    EXPECT_EQ(dpy::read_whole_line(f, line), 1);
    EXPECT_EQ(line, "last");
    EXPECT_EQ(dpy::read_whole_line(f, line), 0);
    fclose(f);
}

} // namespace
