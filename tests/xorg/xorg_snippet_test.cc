// dpytune-xorg as a program: the snippet it writes for saved
// configurations, its one line, and its refusals.
#include <gtest/gtest.h>

#include "zephyr.h"

#include <cmath>

namespace xorgtest {
namespace {

const std::string kProgram = DPYTEST_DPYTUNE_XORG;

using dpytest::entries;
using dpytest::Result;

Result run_xorg(const std::vector<std::string> &args, const std::string &xhome)
{
    return dpytest::run_program(kProgram, args, xhome);
}

// The snippet of each saved configuration of the table, line by line: the
// monitor in millimetres, the mode and depth, the font path as adjusted.
TEST(DpytuneXorg, SnippetOfEachSavedConfiguration)
{
    ZephyrHome home;
    for (const Saved &s : kSaved) {
        SCOPED_TRACE(s.name);
        std::string config = home.generate(std::string(s.name) + ".quorconfig", s.mode,
                                           s.width_in, s.height_in, 4096);
        ASSERT_FALSE(config.empty()) << "dpyconf write failed";
        std::string out = home / "out/50-dpytune.conf";
        fs::create_directories(home / "out");
        Result r = run_xorg({"-o", out, config}, home.xhome());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "dpytune-xorg: wrote " + out + ": " + std::to_string(s.width) + "x" +
                             std::to_string(s.height) + " at depth " + std::to_string(s.depth) +
                             ", 3 font directories\n");
        EXPECT_EQ(r.err, "");
        std::string text = dpytest::read_file(out);
        std::string mode = std::to_string(s.width) + "x" + std::to_string(s.height);
        char size[64];
        snprintf(size, sizeof size, "\tDisplaySize\t%ld %ld\n", lround(s.width_in * 25.4),
                 lround(s.height_in * 25.4));
        for (const std::string &line :
             {std::string("Section \"Monitor\"\n"), std::string(size),
              "\tOption\t\t\"PreferredMode\" \"" + mode + "\"\n",
              "\tDefaultDepth\t" + std::to_string(s.depth) + "\n",
              "\tSubSection \"Display\"\n\t\tDepth\t" + std::to_string(s.depth) +
                  "\n\t\tModes\t\"" + mode + "\"\n"})
            EXPECT_NE(text.find(line), std::string::npos) << line << "not in:\n" << text;
        std::string fonts = "Section \"Files\"\n";
        for (const std::string &dir : expected_fonts(s, home.xhome()))
            fonts += "\tFontPath\t\"" + dir + "\"\n";
        EXPECT_NE(text.find(fonts + "EndSection\n"), std::string::npos) << text;
        EXPECT_EQ(text.rfind("# Written by dpytune-xorg", 0), 0u);
        // Replaced in one step: nothing else is left beside it.
        EXPECT_EQ(entries(home / "out"), std::vector<std::string>{"50-dpytune.conf"});
    }
}

// The mode's sync ranges at the configured refresh rate hold the usual
// timings of the mode (VESA line rates); without a rate there are none.
TEST(DpytuneXorg, SyncRangesHoldTheMode)
{
    ZephyrHome home;
    struct Row {
        int mode;
        double khz;   // the mode's line rate at the rate of its monitor type
        double hz;
    } rows[] = {{1, 56.5, 70}, {2, 64.0, 60}, {0, 48.1, 72}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.mode);
        std::string config = home.generate("c", row.mode, 13, 10, 4096);
        Result r = run_xorg({"-o", home / "s.conf", config}, home.xhome());
        ASSERT_EQ(r.status, 0) << r.err;
        std::string text = dpytest::read_file(home / "s.conf");
        double hlo = 0, hhi = 0, vlo = 0, vhi = 0;
        ASSERT_EQ(sscanf(text.c_str() + text.find("HorizSync"), "HorizSync %lf - %lf", &hlo, &hhi), 2);
        ASSERT_EQ(sscanf(text.c_str() + text.find("VertRefresh"), "VertRefresh %lf - %lf", &vlo, &vhi), 2);
        EXPECT_LE(hlo, 31.5);
        EXPECT_GE(hhi, row.khz);
        EXPECT_LE(vlo, row.hz);
        EXPECT_GE(vhi, row.hz);
    }
    std::string config = home.generate("c", 1, 13, 10, 4096);
    std::string q = dpytest::read_file(config);
    size_t at = q.find("refresh_rate = 70");
    ASSERT_NE(at, std::string::npos);
    q.replace(at, 17, "refresh_rate = 0");
    dpytest::write_file(config, q);
    Result r = run_xorg({"-o", home / "s.conf", config}, home.xhome());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = dpytest::read_file(home / "s.conf");
    EXPECT_EQ(text.find("HorizSync"), std::string::npos);
    EXPECT_EQ(text.find("VertRefresh"), std::string::npos);
}

// Edits of a saved configuration and the lines they must give.
TEST(DpytuneXorg, ValuesAsXorgTakesThem)
{
    ZephyrHome home;
    std::string base = dpytest::read_file(home.generate("base", 2, 13, 10, 4096));
    ASSERT_FALSE(base.empty());
    // The configuration with the line of this key (its first word) made
    // `line`, or taken out when `line` is empty.
    auto with = [&](const std::string &key, const std::string &line) {
        std::string q = base;
        size_t at = q.find(key + " = ");
        EXPECT_NE(at, std::string::npos) << key;
        if (at == std::string::npos)
            return q;
        at = q.rfind('\n', at) + 1;
        q.replace(at, q.find('\n', at) + 1 - at, line.empty() ? "" : line + "\n");
        return q;
    };
    struct Case {
        const char *name;
        std::string config;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"32 bits per pixel are depth 24", with("fb_depth", "fb_depth = 32"),
         {"\tDefaultDepth\t24\n", "\t\tDepth\t24\n"}, {"DefaultDepth\t32", "Depth\t32"}},
        {"a larger frame buffer is the virtual size",
         with("virtual_size", "virtual_size = 1600x1200"),
         {"\t\tVirtual\t1600 1200\n", "\t\tModes\t\"1280x1024\"\n"}, {}},
        {"no monitor size, no DisplaySize", with("monitor_size", "monitor_size = 0x0"),
         {"Section \"Monitor\"\n"}, {"DisplaySize"}},
        {"absolute folders and font servers as they are; relative ones under the X home",
         with("FONTPATH",
              "FONTPATH = /usr/share/fonts/X11/misc,,unix/:7100,lib/fonts/100dpi/,built-ins"),
         {"\tFontPath\t\"/usr/share/fonts/X11/misc\"\n\tFontPath\t\"unix/:7100\"\n"
          "\tFontPath\t\"" + home.xhome() + "/lib/fonts/100dpi/\"\n\tFontPath\t\"built-ins\"\n"},
         {"\"\"", "Virtual"}},
        {"no FONTPATH line, no Files section", with("FONTPATH", ""),
         {"Section \"Screen\"\n"}, {"Files", "FontPath"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dpytest::write_file(home / "edited", c.config);
        Result r = run_xorg({"-o", home / "s.conf", home / "edited"}, home.xhome());
        ASSERT_EQ(r.status, 0) << r.err;
        std::string text = dpytest::read_file(home / "s.conf");
        for (const std::string &p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << p << " not in:\n" << text;
        for (const std::string &a : c.absent)
            EXPECT_EQ(text.find(a, text.find('\n')), std::string::npos) << a << " in:\n" << text;
    }
}

// Without CONFIG it reads the X home's installed configuration.
TEST(DpytuneXorg, DefaultIsTheXHomesConfiguration)
{
    ZephyrHome home;
    std::string config = home.generate("c", 0, 13, 10, 1024);
    fs::copy_file(config, home / "defaults/Quorconfig", fs::copy_options::overwrite_existing);
    Result r = run_xorg({"-o", home / "s.conf"}, home.xhome());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(dpytest::read_file(home / "s.conf").find("Modes\t\"800x600\""), std::string::npos);
}

// What it cannot use is a clear error with status 1 (so that Save stops),
// and the snippet that was there stays as it was.
TEST(DpytuneXorg, RefusesWhatItCannotUse)
{
    ZephyrHome home;
    std::string good = home.generate("good", 0, 13, 10, 2048);
    std::string ww = home / "world-writable";
    fs::copy_file(good, ww);
    chmod(ww.c_str(), 0666);
    // Xorg's strings cannot hold a double quote: an X home with one in its
    // name leaves the relative font folders unwritable.
    const std::string quoted_home = home / "x\"home";
    fs::create_directory_symlink(home.xhome(), quoted_home);
    struct Case {
        std::string config, message;
    } cases[] = {
        {home / "missing", "cannot read " + (home / "missing") + ": No such file or directory"},
        {home / "lib", "cannot read " + (home / "lib") + ": is a directory"},
        {home / "lib/fs/config",
         "cannot read " + (home / "lib/fs/config") + ": no complete screen definition (DEFINE SCREEN)"},
        {ww, "cannot use " + ww + ": anyone may write it"},
    };
    const std::string target = home / "out/50-dpytune.conf";
    dpytest::write_file(target, "previous\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.config);
        Result r = run_xorg({"-o", target, c.config}, home.xhome());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "dpytune-xorg: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dpytest::read_file(target), "previous\n");
        EXPECT_EQ(entries(home / "out"), std::vector<std::string>{"50-dpytune.conf"});
    }
    Result q = run_xorg({"-o", target, good}, quoted_home);
    EXPECT_EQ(q.status, 1);
    EXPECT_EQ(q.err, "dpytune-xorg: cannot write the font directory \"" + quoted_home +
                         "/lib/fonts/misc\" in an Xorg configuration\n");
    EXPECT_EQ(dpytest::read_file(target), "previous\n");
    // Somewhere it cannot write.
    Result r = run_xorg({"-o", home / "nowhere/50-dpytune.conf", good}, home.xhome());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("dpytune-xorg: cannot create a new file beside " +
                              (home / "nowhere/50-dpytune.conf"), 0),
              0u)
        << r.err;
    // Usage.
    const std::vector<std::vector<std::string>> wrong = {{"-x"}, {"a", "b"}, {"-o"}};
    for (const std::vector<std::string> &args : wrong) {
        SCOPED_TRACE(testing::PrintToString(args));
        Result u = run_xorg(args, home.xhome());
        EXPECT_EQ(u.status, 2);
        EXPECT_NE(u.err.find("usage: dpytune-xorg [-o FILE] [CONFIG]"), std::string::npos);
    }
}

// Run as root it takes no configuration another user could have written.
TEST(DpytuneXorg, RefusesAnotherUsersConfiguration)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    ZephyrHome home;
    std::string config = home.generate("theirs", 0, 13, 10, 2048);
    ASSERT_EQ(chown(config.c_str(), 65534, 65534), 0);
    Result r = run_xorg({"-o", home / "s.conf", config}, home.xhome());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dpytune-xorg: cannot use " + config + ": it belongs to another user\n");
    EXPECT_FALSE(fs::exists(home / "s.conf"));
}

} // namespace
} // namespace xorgtest
