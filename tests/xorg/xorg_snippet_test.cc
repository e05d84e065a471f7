// dpytune-xorg as a program: the snippet it writes for saved
// configurations, its one line, and its refusals.
#include <gtest/gtest.h>

#include "zephyr.h"

#include <cmath>

namespace xorgtest {
namespace {

// The path comes from a macro that has to be defined when this is compiled, so the tests run a
// built program and judge it by its exit status, its two output streams and the files it leaves.
const std::string kProgram = DPYTEST_DPYTUNE_XORG;

using dpytest::entries;
using dpytest::Result;

// Runs the program once with these arguments and gives back its exit status, standard output and
// standard error. The X home is a parameter of its own because relative font folders and the
// default configuration are looked up under it, and some tests pass one that differs from the
// ZephyrHome's own path.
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
        // A folder of its own for the output, so that the check at the end of the loop can demand
        // exactly one file in it. It stays from one round to the next, so from the second row on
        // the program replaces an existing snippet.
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
        // Inches become whole millimetres by rounding, not by cutting: 13 x 10 inches are 330.2 x
        // 254.0 and give "330 254". lround returns a long, hence %ld.
        snprintf(size, sizeof size, "\tDisplaySize\t%ld %ld\n", lround(s.width_in * 25.4),
                 lround(s.height_in * 25.4));
        // Each string is looked for on its own, so the order of the sections is left open. The
        // Display subsection is one string, which ties its Modes line to its Depth.
        for (const std::string &line :
             {std::string("Section \"Monitor\"\n"), std::string(size),
              "\tOption\t\t\"PreferredMode\" \"" + mode + "\"\n",
              "\tDefaultDepth\t" + std::to_string(s.depth) + "\n",
              "\tSubSection \"Display\"\n\t\tDepth\t" + std::to_string(s.depth) +
                  "\n\t\tModes\t\"" + mode + "\"\n"})
            EXPECT_NE(text.find(line), std::string::npos) << line << "not in:\n" << text;
        // The Files section is compared as one piece from its heading to EndSection, so a folder
        // too many, too few or out of order fails the test.
        std::string fonts = "Section \"Files\"\n";
        for (const std::string &dir : expected_fonts(s, home.xhome()))
            fonts += "\tFontPath\t\"" + dir + "\"\n";
        EXPECT_NE(text.find(fonts + "EndSection\n"), std::string::npos) << text;
        // rfind with position 0 can match at the very start and nowhere else, so this asks whether
        // the text begins with the header.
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
    // The mode is the index handed to generate(): 0 is 800x600, 1 is 1024x768 and 2 is 1280x1024,
    // as the other tests show by the sizes they expect.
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
        // A space in the sscanf format matches any run of blanks or tabs, so the layout of the
        // line is left open. Both numbers have to be read: a single frequency instead of a range
        // gives 1 and stops the test.
        ASSERT_EQ(sscanf(text.c_str() + text.find("HorizSync"), "HorizSync %lf - %lf", &hlo, &hhi), 2);
        ASSERT_EQ(sscanf(text.c_str() + text.find("VertRefresh"), "VertRefresh %lf - %lf", &vlo, &vhi), 2);
        // The bounds are one-sided: the range has to start at or below the lower figure and reach
        // at least the mode's own rate. A wider range passes, one that leaves the mode out does
        // not.
        EXPECT_LE(hlo, 31.5);
        EXPECT_GE(hhi, row.khz);
        EXPECT_LE(vlo, row.hz);
        EXPECT_GE(vhi, row.hz);
    }
    // Saved without a rate: ranges for 60 Hz, and the mode's timing, so
    // that Xorg does not drop the mode for one of its own.
    std::string config = home.generate("c", 2, 13, 10, 4096);
    std::string q = dpytest::read_file(config);
    size_t at = q.find("refresh_rate = 60");
    ASSERT_NE(at, std::string::npos);
    // 17 is the length of "refresh_rate = 60", and whatever follows on the line stays. A saved
    // "60.000" would become "0.000", which is still no rate.
    q.replace(at, 17, "refresh_rate = 0");
    dpytest::write_file(config, q);
    Result r = run_xorg({"-o", home / "s.conf", config}, home.xhome());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = dpytest::read_file(home / "s.conf");
    double hlo = 0, hhi = 0, vlo = 0, vhi = 0;
    // These are the same checks as in the loop, now for the fallback: with no rate in the
    // configuration the ranges still have to take in 64.0 kHz and 60 Hz.
    ASSERT_EQ(sscanf(text.c_str() + text.find("HorizSync"), "HorizSync %lf - %lf", &hlo, &hhi), 2)
        << text;
    ASSERT_EQ(sscanf(text.c_str() + text.find("VertRefresh"), "VertRefresh %lf - %lf", &vlo, &vhi), 2);
    EXPECT_LE(hlo, 31.5);
    EXPECT_GE(hhi, 64.0);
    EXPECT_LE(vlo, 60);
    EXPECT_GE(vhi, 60);
    // CVT's 1280x1024 at 60 Hz, as Xorg's cvt gives it.
    EXPECT_NE(text.find("\tModeline\t\"1280x1024\" 109.00 1280 1368 1496 1712 1024 1027 1034 1063 "
                        "-HSync +VSync\n"),
              std::string::npos)
        << text;
}

// A saved configuration with the line of this key (its first word) made
// `line`, or taken out when `line` is empty.
std::string with_line(const std::string &base, const std::string &key, const std::string &line)
{
    // Works on a copy, so the caller's base text can serve for any number of separate edits.
    std::string q = base;
    // Takes the first place where the key is followed by " = ", wherever it stands in its line. A
    // key that is also the tail of a longer, earlier key would hit the wrong line, so pass one
    // that is unique in the file.
    size_t at = q.find(key + " = ");
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns a string. A missing key is recorded as a failure and the text
    // goes back unchanged.
    EXPECT_NE(at, std::string::npos) << key;
    if (at == std::string::npos)
        return q;
    // Steps back to the start of the line, so that indentation or words before the key are
    // replaced too. On the first line rfind finds no newline and returns npos, and adding 1 wraps
    // that to 0, the start of the text.
    at = q.rfind('\n', at) + 1;
    // The count takes in the line's own newline. A new line therefore brings its own, and an empty
    // `line` removes the old one without leaving a blank line behind.
    q.replace(at, q.find('\n', at) + 1 - at, line.empty() ? "" : line + "\n");
    return q;
}

// Edits of a saved configuration and the lines they must give.
TEST(DpytuneXorg, ValuesAsXorgTakesThem)
{
    ZephyrHome home;
    std::string base = dpytest::read_file(home.generate("base", 2, 13, 10, 4096));
    ASSERT_FALSE(base.empty());
    // Starts from the untouched base each time, so a case differs from the generated configuration
    // in one line and the edits do not add up.
    auto with = [&](const std::string &key, const std::string &line) {
        return with_line(base, key, line);
    };
    // Each string in `present` has to occur in the snippet and none of those in `absent` may. In
    // the font path case the doubled comma makes an empty entry, which has to vanish instead of
    // becoming a FontPath of \"\", while lib/fonts/100dpi/ gets the X home in front and keeps its
    // trailing slash.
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
        // The cases share one target, and each run replaces the snippet of the one before. The
        // status is asserted before the file is read, so that a failed run is not judged by the
        // previous case's snippet.
        Result r = run_xorg({"-o", home / "s.conf", home / "edited"}, home.xhome());
        ASSERT_EQ(r.status, 0) << r.err;
        std::string text = dpytest::read_file(home / "s.conf");
        for (const std::string &p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << p << " not in:\n" << text;
        // The search starts at the end of the first line, so that words in the header comment do
        // not count as a hit.
        for (const std::string &a : c.absent)
            EXPECT_EQ(text.find(a, text.find('\n')), std::string::npos) << a << " in:\n" << text;
    }
}

// A font path longer than the readers' lines (Debian's, with its Type1,
// TrueType and OpenType folders) reaches the snippet whole, through Save's
// generation and the bridge alike.
TEST(DpytuneXorg, LongFontPathWhole)
{
    ZephyrHome home;
    const std::vector<std::string> dirs = {
        "/usr/share/fonts/X11/misc", "/usr/share/fonts/X11/cyrillic",
        "/usr/share/fonts/X11/100dpi/:unscaled", "/usr/share/fonts/X11/75dpi/:unscaled",
        "/usr/share/fonts/X11/Type1", "/usr/share/fonts/X11/100dpi", "/usr/share/fonts/X11/75dpi",
        "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation",
        "/usr/share/fonts/opentype/urw-base35", "/usr/share/fonts/type1/urw-base35",
        "/usr/share/fonts/truetype/noto", "built-ins"};
    std::string list;
    for (const std::string &d : dirs)
        list += (list.empty() ? "" : ",") + d;
    // Guards the point of the test: with a shorter list it would still pass, but without trying a
    // line longer than the readers take at once.
    ASSERT_GT(list.size(), 281u);
    // Has to be written before generate() runs, since the new configuration takes its font path
    // from this installed one.
    dpytest::write_file(home / "defaults/Quorconfig", "KEYBOARD = us\nFONTPATH = " + list + "\n");
    // 1024x768 on a 17" monitor: the 75dpi folder comes first.
    std::string config = home.generate("c", 1, 13, 10, 4096);
    ASSERT_FALSE(config.empty());
    Result r = run_xorg({"-o", home / "s.conf", config}, home.xhome());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(", 13 font directories\n"), std::string::npos) << r.out;
    std::vector<std::string> want = dirs;
    // Elements 5 and 6 are the plain 100dpi and 75dpi folders. 768 lines on 10 inches are about 77
    // dpi, so 75dpi moves ahead. The two entries marked :unscaled keep the order they had, as do
    // all the others.
    std::swap(want[5], want[6]);
    std::string files = "Section \"Files\"\n";
    for (const std::string &d : want)
        files += "\tFontPath\t\"" + d + "\"\n";
    EXPECT_NE(dpytest::read_file(home / "s.conf").find(files + "EndSection\n"), std::string::npos)
        << dpytest::read_file(home / "s.conf");
}

// Without CONFIG it reads the X home's installed configuration.
TEST(DpytuneXorg, DefaultIsTheXHomesConfiguration)
{
    ZephyrHome home;
    std::string config = home.generate("c", 0, 13, 10, 1024);
    // copy_file throws when the target exists unless it is told to overwrite. The run below names
    // no configuration, so the 800x600 of mode 0 can reach the snippet only through this file.
    fs::copy_file(config, home / "defaults/Quorconfig", fs::copy_options::overwrite_existing);
    Result r = run_xorg({"-o", home / "s.conf"}, home.xhome());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(dpytest::read_file(home / "s.conf").find("Modes\t\"800x600\""), std::string::npos);
}

// Runs the program on each configuration and expects status 1, exactly
// the message, nothing on standard output and the old snippet untouched.
struct Refusal {
    // `name` labels the case in a failure, `config` is the path handed to the program, and
    // `message` is the expected error without the "dpytune-xorg: " in front and the newline at the
    // end, which expect_refusals() adds.
    std::string name, config, message;
};

// The X home is separate from `home` so that the same files can be tried under another name for
// it. The target is laid down once, before the loop, and each call starts it afresh.
void expect_refusals(const ZephyrHome &home, const std::vector<Refusal> &cases,
                     const std::string &xhome)
{
    const std::string target = home / "out/50-dpytune.conf";
    dpytest::write_file(target, "previous\n");
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run_xorg({"-o", target, c.config}, xhome);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "dpytune-xorg: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dpytest::read_file(target), "previous\n");
        // A refused run may not leave a half-written or temporary file beside the target either.
        EXPECT_EQ(entries(home / "out"), std::vector<std::string>{"50-dpytune.conf"});
    }
}

// What it cannot read or use is a clear error with status 1 (so that Save
// stops), and the snippet that was there stays as it was.
TEST(DpytuneXorg, RefusesWhatItCannotUse)
{
    ZephyrHome home;
    std::string good = home.generate("good", 0, 13, 10, 2048);
    const std::string base = dpytest::read_file(good);
    std::string ww = home / "world-writable";
    fs::copy_file(good, ww);
    // Set after the copy, because copy_file carries over the permissions of the source; chmod also
    // gives exactly 0666 whatever the umask is.
    chmod(ww.c_str(), 0666);
    // The messages fall into two kinds: "cannot read" where no configuration could be got from the
    // path, and "cannot use" where one is there but its permissions or values are refused.
    std::vector<Refusal> cases = {
        {"missing", home / "missing", "cannot read " + (home / "missing") + ": No such file or directory"},
        {"a folder", home / "lib", "cannot read " + (home / "lib") + ": is a directory"},
        {"no screen", home / "lib/fs/config",
         "cannot read " + (home / "lib/fs/config") + ": no complete screen definition (DEFINE SCREEN)"},
        {"world-writable", ww, "cannot use " + ww + ": anyone may write it"},
    };
    // Values Xorg cannot use.
    struct Edit {
        // `why` is the message after "cannot use <path>: ". It shows the number as parsed, so
        // 1e300 comes back as 1e+300. The 30000x30000 mode is within 32767 and fails on its clock
        // alone: at mode 0's 72 Hz the visible pixels take 64800 MHz, and blanking brings that to
        // 96198.
        const char *name, *key, *line, *why;
    } edits[] = {
        {"a refresh of 1e300", "refresh_rate", "refresh_rate = 1e300",
         "refresh_rate 1e+300 is no refresh rate Xorg can drive (0 for none, or 10 to 1000 Hz)"},
        {"an infinite refresh", "refresh_rate", "refresh_rate = inf",
         "refresh_rate inf is no refresh rate Xorg can drive (0 for none, or 10 to 1000 Hz)"},
        {"no number as refresh", "refresh_rate", "refresh_rate = nan",
         "refresh_rate nan is no refresh rate Xorg can drive (0 for none, or 10 to 1000 Hz)"},
        {"a negative refresh", "refresh_rate", "refresh_rate = -60",
         "refresh_rate -60 is no refresh rate Xorg can drive (0 for none, or 10 to 1000 Hz)"},
        {"a monitor of 1e300 inches", "monitor_size", "monitor_size = 1e300x1e300",
         "monitor_size 1e+300x1e+300 is no monitor size (0 to 1000 inches)"},
        {"a monitor of no size", "monitor_size", "monitor_size = nanx10",
         "monitor_size nanx10 is no monitor size (0 to 1000 inches)"},
        {"depth 7", "fb_depth", "fb_depth = 7",
         "fb_depth 7 is no depth Xorg's drivers take (8, 15, 16, 24, 30 or 32)"},
        {"depth 4", "fb_depth", "fb_depth = 4",
         "fb_depth 4 is no depth Xorg's drivers take (8, 15, 16, 24, 30 or 32)"},
        {"a mode wider than Xorg's screen", "display_size", "display_size = 40000x600",
         "display_size 40000x600 is larger than Xorg's 32767x32767"},
        {"no mode", "display_size", "display_size = 0x0", "no display_size"},
        {"a mode no output drives", "display_size", "display_size = 30000x30000",
         "display_size 30000x30000 at 72 Hz needs a pixel clock of 96198 MHz, more than any "
         "output drives"},
        {"a negative frame", "virtual_size", "virtual_size = -1x600",
         "virtual_size -1x600 is no frame size Xorg can use"},
    };
    for (const Edit &e : edits) {
        // cases.size() grows with each round, so edits of the same key get files of their own: the
        // four cases above make the first one edit-refresh_rate4 and the next edit-refresh_rate5.
        // All the files have to exist side by side, since the runs come after the loop.
        std::string path = home / (std::string("edit-") + e.key + std::to_string(cases.size()));
        dpytest::write_file(path, with_line(base, e.key, e.line));
        cases.push_back({e.name, path, "cannot use " + path + ": " + e.why});
    }
    // Xorg's strings cannot hold a double quote, and a FontPath is cut at
    // its commas: an X home with either in its name leaves the relative
    // font folders unwritable.
    for (const char *odd : {"x\"home", "x,home"})
        fs::create_directory_symlink(home.xhome(), home / odd);
    expect_refusals(home, cases, home.xhome());
    // The configuration is the good one and the odd X home is a link to the real one, so the name
    // of the X home is the one thing left to refuse. Each name needs its own call because the X
    // home holds for a whole call.
    expect_refusals(home,
                    {{"a quote in the X home", good,
                      "cannot write the font directory \"" + (home / "x\"home") +
                          "/lib/fonts/misc\" in an Xorg configuration"}},
                    home / "x\"home");
    expect_refusals(home,
                    {{"a comma in the X home", good,
                      "cannot write the font directory \"" + (home / "x,home") +
                          "/lib/fonts/misc\" in an Xorg configuration: Xorg cuts a FontPath at "
                          "its commas"}},
                    home / "x,home");
    // Somewhere it cannot write.
    Result r = run_xorg({"-o", home / "nowhere/50-dpytune.conf", good}, home.xhome());
    EXPECT_EQ(r.status, 1);
    // Only the start of the message is compared. The folder "nowhere" does not exist, so the
    // program fails at making its new file beside the target, before there is anything to put in
    // place.
    EXPECT_EQ(r.err.rfind("dpytune-xorg: cannot create a new file beside " +
                              (home / "nowhere/50-dpytune.conf"), 0),
              0u)
        << r.err;
    // Usage.
    const std::vector<std::vector<std::string>> wrong = {{"-x"}, {"a", "b"}, {"-o"}, {"-d"}};
    for (const std::vector<std::string> &args : wrong) {
        SCOPED_TRACE(testing::PrintToString(args));
        Result u = run_xorg(args, home.xhome());
        // Wrong usage has a status of its own, 2, apart from the 1 for a configuration or target
        // that is refused. The four cases are an unknown option, two configurations, and -o and -d
        // without their value.
        EXPECT_EQ(u.status, 2);
        EXPECT_NE(u.err.find("usage: dpytune-xorg [-o FILE] [-d DRIVER] [CONFIG]"),
                  std::string::npos);
    }
}

// It replaces a regular file or makes a new one, and nothing else: not a
// device, a FIFO, a folder or a link (/dev/stdout is one).
TEST(DpytuneXorg, WritesOnlyRegularFiles)
{
    ZephyrHome home;
    std::string good = home.generate("good", 0, 13, 10, 2048);
    ASSERT_EQ(mkfifo((home / "fifo").c_str(), 0644), 0);
    fs::create_directory(home / "folder");
    // The link points to a name that does not exist. A program that followed it would create that
    // file, which the check after the loop would find.
    fs::create_symlink(home / "elsewhere", home / "link");
    struct Case {
        std::string target, why;
    } cases[] = {
        {"/dev/null", "it is a device, not a regular file"},
        {"/dev/stdout", "it is a symbolic link, not a regular file"},
        {home / "fifo", "it is a FIFO, not a regular file"},
        {home / "folder", "it is a directory, not a regular file"},
        {home / "link", "it is a symbolic link, not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        struct stat before, after;
        // lstat looks at the name itself and not at what a link leads to, so for the two links it
        // is the link that has to stay the same.
        ASSERT_EQ(lstat(c.target.c_str(), &before), 0);
        Result r = run_xorg({"-o", c.target, good}, home.xhome());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "dpytune-xorg: cannot write " + c.target + ": " + c.why + "\n");
        ASSERT_EQ(lstat(c.target.c_str(), &after), 0);
        // Renaming a new file over the target would change both: the name would lead to another
        // inode, and its type, which is part of st_mode, would turn into a regular file.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    EXPECT_FALSE(fs::exists(home / "elsewhere"));
    // A regular file is replaced, a new name is made.
    for (const std::string &t : {home / "new.conf", home / "folder/old.conf"}) {
        // Needed in the second round, where the target has to exist beforehand. In the first round
        // the target is new.conf, which nothing has made yet.
        dpytest::write_file(home / "folder/old.conf", "old\n");
        Result r = run_xorg({"-o", t, good}, home.xhome());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(dpytest::read_file(t).rfind("# Written by dpytune-xorg", 0), 0u);
    }
}

// Run as root it takes no configuration another user could have written:
// by owning it, through its mode bits or its ACL, or through a folder on
// its path.  A sticky folder (where the window leaves its file, /tmp) is
// safe for a file of root's.
TEST(DpytuneXorg, RefusesAConfigurationOthersCanWrite)
{
    // Only root can give a file away with chown, and the stricter rules tested here are those for
    // a run as root. Both skips come before any file is made.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    if (system("command -v setfacl >/dev/null") != 0)
        GTEST_SKIP() << "setfacl is not installed (package acl)";
    ZephyrHome home;
    const std::string good = home.generate("good", 0, 13, 10, 2048);
    // Lays a fresh copy of the good configuration at a path under home, making its folder if
    // needed. The copy belongs to root, so each case can then spoil one thing, the owner, the
    // mode, the ACL or the folder, and expect exactly that as the reason.
    auto copy = [&](const std::string &rel) {
        std::string path = home / rel;
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(good, path, fs::copy_options::overwrite_existing);
        return path;
    };
    // An ASSERT inside a lambda leaves only the lambda. A failed command marks the test as failed,
    // but the set-up after it still runs.
    auto sh = [](const std::string &cmd) { ASSERT_EQ(system(cmd.c_str()), 0) << cmd; };
    std::vector<Refusal> cases;
    std::string p = copy("theirs");
    ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    cases.push_back({"owned by nobody", p, "cannot use " + p + ": it belongs to another user (uid 65534)"});
    p = copy("group-writable");
    // The group here is root's own, gid 0, and the file is refused all the same: group write
    // permission counts whichever group it is.
    chmod(p.c_str(), 0664);
    cases.push_back({"group-writable", p, "cannot use " + p + ": its group (gid 0) may write it"});
    p = copy("acl-user");
    // Adding this entry also turns on the group write bit, since with an extended ACL those mode
    // bits show the mask. The expected message names user 65534 and not the group, so the ACL has
    // to be read and not just the mode.
    sh("setfacl -m u:65534:rw " + p);
    cases.push_back({"an ACL for a user", p, "cannot use " + p + ": its ACL lets user 65534 write it"});
    p = copy("acl-group");
    sh("setfacl -m g:65534:rw " + p);
    cases.push_back({"an ACL for a group", p, "cannot use " + p + ": its ACL lets group 65534 write it"});
    p = copy("open/config");
    // The file keeps its good owner and mode; only its folder is opened. Whoever may write the
    // folder could put another file in the place of this one.
    chmod((home / "open").c_str(), 0777);
    cases.push_back({"in a folder anyone may write", p,
                     "cannot use " + p + ": the folder " + (home / "open") +
                         " is not safe: anyone may write it"});
    p = copy("aclfolder/config");
    sh("setfacl -m u:65534:rwx " + (home / "aclfolder"));
    cases.push_back({"in a folder whose ACL lets another write", p,
                     "cannot use " + p + ": the folder " + (home / "aclfolder") +
                         " is not safe: its ACL lets user 65534 write it"});
    p = copy("nobodys/config");
    ASSERT_EQ(chown((home / "nobodys").c_str(), 65534, 65534), 0);
    cases.push_back({"in a folder of another user", p,
                     "cannot use " + p + ": the folder " + (home / "nobodys") +
                         " is not safe: it belongs to another user (uid 65534)"});
    p = copy("sticky/theirs");
    // The sticky bit keeps users from removing or renaming each other's files, so the folder
    // passes. The reason expected below is therefore the owner of the file, not the folder.
    chmod((home / "sticky").c_str(), 01777);
    ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    cases.push_back({"another user's file in a sticky folder", p,
                     "cannot use " + p + ": it belongs to another user (uid 65534)"});
    // Through a link into an unsafe folder: the folder of the file counts.
    fs::create_symlink(home / "open/config", home / "link");
    // Relies on the folder "open" set to 0777 above. The link itself lies directly in home, so
    // looking only at the folder of the given path would miss it. The message names the path as
    // given but the folder where the file really is.
    cases.push_back({"a link into an open folder", home / "link",
                     "cannot use " + (home / "link") + ": the folder " + (home / "open") +
                         " is not safe: anyone may write it"});
    expect_refusals(home, cases, home.xhome());

    // Root's file in a sticky folder anyone may write: used.
    p = copy("sticky/roots");
    // The folder still has the 01777 set above, as making a folder that exists leaves its mode
    // alone. With root as owner the same place is now accepted.
    Result r = run_xorg({"-o", home / "s.conf", p}, home.xhome());
    EXPECT_EQ(r.status, 0) << r.err;
    // A read-only ACL entry for another user takes nothing away.
    p = copy("acl-read");
    // An extended ACL is no reason to refuse by itself; what counts is whether it lets another
    // user write.
    sh("setfacl -m u:65534:r " + p);
    r = run_xorg({"-o", home / "s.conf", p}, home.xhome());
    EXPECT_EQ(r.status, 0) << r.err;
}

// Two outputs as the configuration stores them: one Monitor section each,
// tied to its output in the Device section, with its mode, place, primary
// and rotation; an output switched off is ignored, nothing else.
TEST(DpytuneXorg, LayoutOfSeveralOutputs)
{
    ZephyrHome home;
    const std::string saved = dpytest::read_file(home.generate("saved", 1, 13, 10, 4096));
    std::string config = home / "layout";
    // Each block is one screen: width, height, depth and its options. The first is the primary
    // output, which the second is placed against. The configuration says HDMI-A-1 where the
    // snippet has to say HDMI-1, the name Xorg uses; eDP-1 and DP-2 are the same in both.
    dpytest::write_file(config,
                        layout_config(saved, {{1920, 1080, 24, "device=/dev/dri/card0,connector=eDP-1"},
                                              {1280, 1024, 24, "connector=HDMI-A-1,place=left-of:eDP-1,rotate=left"},
                                              {1024, 768, 24, "connector=DP-2,state=off"}}));
    Result r = run_xorg({"-o", home / "s.conf", config}, home.xhome());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "dpytune-xorg: wrote " + (home / "s.conf") +
                         ": 1920x1080 at depth 24 on eDP-1, 2 of 3 outputs on, 3 font directories\n");
    const std::string text = dpytest::read_file(home / "s.conf");
    // Cuts out the text from `head` up to and including the next "EndSection\n", whose length is
    // the 11. When the head is not there the result is empty, so the checks that look for a line
    // in it fail.
    auto section = [&](const std::string &head) {
        size_t at = text.find(head);
        return at == std::string::npos ? std::string()
                                       : text.substr(at, text.find("EndSection\n", at) + 11 - at);
    };
    // No Driver line: Xorg picks the board's own.
    EXPECT_EQ(section("Section \"Device\""),
              "Section \"Device\"\n\tIdentifier\t\"dpytune\"\n"
              "\tOption\t\t\"Monitor-eDP-1\" \"eDP-1\"\n"
              "\tOption\t\t\"Monitor-HDMI-1\" \"HDMI-1\"\n"
              "\tOption\t\t\"Monitor-DP-2\" \"DP-2\"\nEndSection\n");
    // The Monitor sections open with the same line, so the cut starts at the Identifier, which
    // tells them apart. The Section line itself is not part of the result.
    std::string primary = section("\tIdentifier\t\"eDP-1\"");
    for (const char *line : {"\tOption\t\t\"PreferredMode\" \"1920x1080\"\n",
                             "\tOption\t\t\"Primary\" \"true\"\n", "\tModeline\t\"1920x1080\" ",
                             "\tOption\t\t\"Enable\" \"true\"\n", "\tDisplaySize\t330 254\n"})
        EXPECT_NE(primary.find(line), std::string::npos) << line << " not in:\n" << primary;
    // The primary has no place of its own in the configuration, so it gets no Position.
    EXPECT_EQ(primary.find("Position"), std::string::npos) << primary;
    std::string left = section("\tIdentifier\t\"HDMI-1\"");
    for (const char *line : {"\tOption\t\t\"PreferredMode\" \"1280x1024\"\n",
                             "\tOption\t\t\"LeftOf\" \"eDP-1\"\n", "\tOption\t\t\"Rotate\" \"left\"\n"})
        EXPECT_NE(left.find(line), std::string::npos) << line << " not in:\n" << left;
    EXPECT_EQ(left.find("Primary"), std::string::npos);
    // Compared whole: an output that is off gets no mode, size or place, only the option that
    // makes Xorg ignore it.
    EXPECT_EQ(section("\tIdentifier\t\"DP-2\""),
              "\tIdentifier\t\"DP-2\"\n\tOption\t\t\"Ignore\" \"true\"\nEndSection\n");
    EXPECT_NE(section("Section \"Screen\"")
                  .find("\tDevice\t\t\"dpytune\"\n\tMonitor\t\t\"eDP-1\"\n\tDefaultDepth\t24\n"),
              std::string::npos)
        << text;
    // With several outputs each Monitor section carries its own PreferredMode. A Modes line in the
    // Screen section would be one list for all of them, so there is none, unlike in the snippet
    // for a single screen.
    EXPECT_EQ(section("Section \"Screen\"").find("Modes"), std::string::npos);

    // With -d the Device section names the driver.
    r = run_xorg({"-d", "modesetting", "-o", home / "s.conf", config}, home.xhome());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(dpytest::read_file(home / "s.conf").find("\tDriver\t\t\"modesetting\"\n"),
              std::string::npos);
}

// Layouts that cannot be, refused with the reason.
TEST(DpytuneXorg, RefusesLayoutsThatCannotBe)
{
    ZephyrHome home;
    const std::string saved = dpytest::read_file(home.generate("saved", 1, 13, 10, 4096));
    struct Case {
        // `infos` has one option string per screen, in the order the messages count them from 0,
        // and screen 0 is the primary. At +32000 an 800 pixel wide screen ends at 32800, past
        // 32767, so the whole layout is refused, while +40000 already fails as an offset. In the
        // circle B-1 and C-1 are placed by each other, and neither leads back to A-1.
        const char *name;
        std::vector<std::string> infos;
        std::string why;
    } cases[] = {
        {"a screen without an output", {"connector=A-1", "png=none"},
         "screen 1: several screens, but this one names no output (connector=)"},
        {"one output twice", {"connector=A-1", "connector=A-1"},
         "screen 1: output A-1 has another screen already"},
        {"the primary off", {"connector=A-1,state=off", "connector=B-1"},
         "screen 0 (A-1) is the primary output and cannot be off"},
        {"placed by an unknown output", {"connector=A-1", "connector=B-1,place=below:C-1"},
         "screen 1 (B-1): placed by C-1, which no screen names"},
        {"placed by itself", {"connector=A-1", "connector=B-1,place=above:B-1"},
         "screen 1 (B-1): placed by itself"},
        {"placed by an output that is off",
         {"connector=A-1", "connector=B-1,state=off", "connector=C-1,place=right-of:B-1"},
         "screen 2 (C-1): placed by B-1, which is off"},
        {"a circle",
         {"connector=A-1", "connector=B-1,place=right-of:C-1", "connector=C-1,place=below:B-1"},
         "screen 1 (B-1): its place leads round in a circle"},
        {"a place that is none", {"connector=A-1", "connector=B-1,place=beside:A-1"},
         "screen 1: place \"beside:A-1\" is neither right-of, left-of, above, below or same-as "
         "an output nor +X+Y"},
        {"a position beyond Xorg's", {"connector=A-1", "connector=B-1,place=+40000+0"},
         "screen 1: place \"+40000+0\" is neither right-of, left-of, above, below or same-as "
         "an output nor +X+Y"},
        {"a layout larger than Xorg's", {"connector=A-1", "connector=B-1,place=+32000+0"},
         "the layout is larger than Xorg's 32767x32767"},
        {"a rotation that is none", {"connector=A-1", "connector=B-1,rotate=sideways"},
         "screen 1: rotate \"sideways\" is not normal, left, right or inverted"},
        {"a state that is none", {"connector=A-1", "connector=B-1,state=dim"},
         "screen 1: state \"dim\" is not off"},
        {"an output name Xorg cannot take", {"connector=A-1", "connector=B$1 x"},
         "screen 1: connector \"B$1 x\" is no output name"},
    };
    std::vector<Refusal> refusals;
    for (const Case &c : cases) {
        // The screens are all 800x600 at depth 16, so nothing but the option strings can be the
        // reason for a refusal.
        std::vector<Block> blocks;
        for (const std::string &info : c.infos)
            blocks.push_back({800, 600, 16, info});
        // Numbered by the refusals so far, which gives each case its own file. The first,
        // layout-0, is used again after the loop.
        std::string path = home / ("layout-" + std::to_string(refusals.size()));
        dpytest::write_file(path, layout_config(saved, blocks));
        refusals.push_back({c.name, path, "cannot use " + path + ": " + c.why});
    }
    expect_refusals(home, refusals, home.xhome());
    // layout-0 is itself a layout the program refuses, yet the error expected is the one about the
    // driver: the name given with -d is judged before the configuration.
    Result r = run_xorg({"-d", "mode\"setting", "-o", home / "s.conf", home / "layout-0"},
                        home.xhome());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dpytune-xorg: \"mode\"setting\" is no Xorg driver name\n");
}

} // namespace
} // namespace xorgtest
