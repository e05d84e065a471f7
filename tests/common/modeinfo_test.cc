/*
 * Writes small mode files into a temporary X home, has them read into the global modedata and
 * mode_count, and compares the result as one line of text for each mode. R_MODEINFO remembers
 * which vendor entry is loaded and hands back a sorted list, while r_modeinfo reads the file on
 * each call and keeps file order; tests use whichever of the two they are about. Since modes,
 * count and remembered entry are globals, the fixture resets them around each test. The last test
 * checks the reader against a plain reference reader on generated files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "helpers.h"
#include "reference_reader.h"
#include "util.h"

using namespace dpytest;

namespace {

// Two vendor entries with a mode file each, so that a test can switch between them and force a
// reload.
class ModeInfo : public testing::Test {
  protected:
    void SetUp() override
    {
        // The loaded index outlives a test. Without forgetting it, a first load of entry 0 could
        // be taken for one already done and return 0 without reading the new file.
        R_MODEINFO_forget();
        mode_count = 0;
        entry_.vendor = const_cast<char *>("Acme");
        entry_.configfile = const_cast<char *>("acme.modes");
        other_.vendor = const_cast<char *>("Other");
        other_.configfile = const_cast<char *>("other.modes");
        table_[0] = &entry_;
        table_[1] = &other_;
    }
    void TearDown() override
    {
        // Needs mode_count to be the number of entries now in modedata, so a test that keeps its
        // count elsewhere has to store it back first.
        FreeModeInfo(table_, 0, modedata, mode_count);
        R_MODEINFO_forget();
        missing_modefile_hook = nullptr;
    }
    // Returns what R_MODEINFO returns: 1 when the entry was read, 0 when it was the loaded one
    // already and the new text went unread.
    int load(const std::string &text, int index = 0)
    {
        write_file(home.display(table_[index]->configfile), text);
        return R_MODEINFO(table_, index, modedata, mode_count);
    }
    // Puts the refresh rate last, although it comes before the info in the file, and shows a
    // missing one as "-": "seven 1024x768 MULTI_70 16 TrueColor 70 linear" gives "seven 1024x768
    // MULTI_70 16 TrueColor linear 70".
    std::string row(int i)
    {
        const ModeEntry *m = modedata[i];
        return std::string(m->model) + " " + std::to_string(m->width) + "x" +
               std::to_string(m->height) + " " + m->monitor + " " +
               std::to_string(m->fb_depth) + " " + m->visual + " " +
               m->info2classlib + " " +
               (m->refresh_rate ? m->refresh_rate : "-");
    }
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        for (int i = 0; i < mode_count; i++)
            out.push_back(row(i));
        return out;
    }
    XHome home;
    VendorEntry entry_{}, other_{};
    // The last slot stays null, so index 2 stands for a vendor that does not exist.
    VendorEntry *table_[3] = {};
};

TEST_F(ModeInfo, LinesByTokenCount)
{
    // Five tokens are too few and the line is dropped. Only exactly seven tokens carry a refresh
    // rate, as the sixth; with eight, the sixth is the info again and the rest is ignored. Numbers
    // are read as far as they go: "+4x" gives 4, and "1024by768" gives width 1024 and height 0.
    EXPECT_EQ(load("# comment\n"
                   "   # indented comment with enough tokens to count a b c\n"
                   "\n"
                   "short 640x480 VGA 8 PseudoColor\n"
                   "six 800x600 SVGA_56 8 PseudoColor banked\n"
                   "seven 1024x768 MULTI_70 16 TrueColor 70 linear\n"
                   "eight 1280x1024 MULTI 24 TrueColor lfb extra more\n"
                   "has#hash 640x480 M#1 +4x TrueColor info\n"
                   "bad 1024by768 M 8 PseudoColor info\n"
                   "\"q m\"   800x600\t\t\"MON 1\" 8 Pseudo\\\"Color 72 'x y'\n"),
              1);
    EXPECT_EQ(mode_count, 6);
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "bad 1024x0 M 8 PseudoColor info -",
                          "eight 1280x1024 MULTI 24 TrueColor lfb -",
                          "has#hash 640x480 M#1 4 TrueColor info -",
                          "q m 800x600 MON 1 8 Pseudo\"Color x y 72",
                          "seven 1024x768 MULTI_70 16 TrueColor linear 70",
                          "six 800x600 SVGA_56 8 PseudoColor banked -",
                      }));
}

TEST_F(ModeInfo, SortOrder)
{
    load("b 640x480 M 8 V i\n"
         "a 800x600 M 8 V 72 i\n"
         "a 800x600 M 8 V 100 i\n"
         "a 800x600 M 16 V i\n"
         "a 800x600 M 8 V i\n"
         "a 640x480 M 32 V 60 i\n"
         "a 640x400 M 8 V 60 i\n"
         "a 800x600 M 4 V 72 i\n");
    // The order is model, width, height, refresh rate, then depth. Rates compare as text with a
    // missing one first, so 100 comes before 72; depths compare as numbers, so 8 comes before 16.
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "a 640x400 M 8 V i 60",
                          "a 640x480 M 32 V i 60",
                          "a 800x600 M 8 V i -",
                          "a 800x600 M 16 V i -",
                          "a 800x600 M 8 V i 100",
                          "a 800x600 M 4 V i 72",
                          "a 800x600 M 8 V i 72",
                          "b 640x480 M 8 V i -",
                      }));
}

TEST_F(ModeInfo, SameEntryIsNotReloaded)
{
    load("a 640x480 M 8 V i\nb 640x480 M 8 V i\n");
    ModeEntry *first = modedata[0];
    // The new content must not show up: the same index returns 0 and the old entries stay at their
    // addresses. Only moving to another index reads a file again.
    write_file(home.display("acme.modes"), "z 640x480 M 8 V i\n");
    EXPECT_EQ(R_MODEINFO(table_, 0, modedata, mode_count), 0);
    EXPECT_EQ(mode_count, 2);
    EXPECT_EQ(modedata[0], first);
    EXPECT_EQ(load("o 640x480 M 8 V i\n", 1), 1);
    EXPECT_EQ(rows(), std::vector<std::string>{"o 640x480 M 8 V i -"});
}

TEST_F(ModeInfo, MissingFileCallsTheHookOnce)
{
    static int calls, index;
    // The counters are static so that the hook can reach them without a capture, and are cleared
    // here because statics keep their values if the test is repeated in one process.
    calls = 0;
    missing_modefile_hook = [](int i) { calls++; index = i; };
    load("a 640x480 M 8 V i\n");
    EXPECT_EQ(R_MODEINFO(table_, 1, modedata, mode_count), 1);
    EXPECT_EQ(mode_count, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(index, 1);
    // The loaded index moved on even though nothing was found.
    EXPECT_EQ(R_MODEINFO(table_, 1, modedata, mode_count), 0);
    EXPECT_EQ(calls, 1);

    // The count also goes where the window keeps it.
    int window_count = -5;
    mode_count_ptr = &window_count;
    EXPECT_EQ(R_MODEINFO(table_, 0, modedata, 0), 1);
    mode_count_ptr = &mode_count;
    EXPECT_EQ(window_count, 1);
    // TearDown releases by mode_count, which did not receive this load's count.
    mode_count = window_count;
}

TEST_F(ModeInfo, ReleasesStringsTheCallerReplaced)
{
    load("a 640x480 M 8 V 60 i\nb 800x600 M 8 V i\n");
    // LeakSanitizer notices if the replacement is not released; freeing a
    // string that is not a heap copy of its own would crash.
    modedata[0]->monitor = strdup("REPLACED_MONITOR");
    // This line had six tokens, so here a null pointer is replaced, not an earlier string.
    modedata[1]->refresh_rate = strdup("75");
    EXPECT_STREQ(modedata[0]->refresh_rate, "60");
    EXPECT_EQ(R_MODEINFO(table_, 1, modedata, mode_count), 1);
    EXPECT_EQ(mode_count, 0);
}

TEST_F(ModeInfo, ShorterReloadLeavesNoReleasedEntriesBehind)
{
    load("a 640x480 M 8 V i\nb 640x480 M 8 V i\nc 640x480 M 8 V i\n");
    EXPECT_EQ(load("o 640x480 M 8 V i\n", 1), 1);
    EXPECT_EQ(modedata[1], nullptr);
    EXPECT_EQ(modedata[2], nullptr);
    // A mode index past the new count is a bad index, not a released entry.
    EXPECT_EXIT(
        {
            atexit([] { unlink(unique_quorconfig); });
            make_configfile(table_, 1, modedata, 2, 13, 10, 2048);
        },
        testing::ExitedWithCode(255), "^Invalid mode \n$");
}

TEST_F(ModeInfo, SecondAttemptUsesTheNameAsItStands)
{
    // The file lies outside the X home, so it is found only if the name is finally tried without
    // the display folder in front.
    TempDir elsewhere;
    std::string abs = elsewhere / "abs.modes";
    write_file(abs, "abs 640x480 M 8 V i\n");
    entry_.configfile = const_cast<char *>(abs.c_str());
    EXPECT_EQ(R_MODEINFO(table_, 0, modedata, mode_count), 1);
    EXPECT_EQ(rows(), std::vector<std::string>{"abs 640x480 M 8 V i -"});
}

TEST_F(ModeInfo, EntryWithoutFileNameHasNoModes)
{
    entry_.configfile = nullptr;
    // No file name, an empty table slot and a negative index all give zero modes instead of ending
    // the program.
    EXPECT_EQ(r_modeinfo(table_, 0, modedata, 0), 0);
    EXPECT_EQ(r_modeinfo(table_, 2, modedata, 0), 0);
    EXPECT_EQ(r_modeinfo(table_, -1, modedata, 0), 0);
}

TEST_F(ModeInfo, FatalErrors)
{
    write_file(home.display("acme.modes"), "# only comments\n\n  # more\n");
    const std::string path = home.display("acme.modes");
    EXPECT_EXIT(
        {
            dup2(2, 1); // the message goes to standard output
            r_modeinfo(table_, 0, modedata, 0);
        },
        testing::ExitedWithCode(255),
        "^Error reading config file: acme.modes for Vendor: Acme : " + path +
            "\n$");

    std::string lines;
    for (int i = 0; i < MAX_MODES; i++)
        lines += "m " + std::to_string(i + 1) + "x1 M 8 V i\n";
    write_file(path, lines);
    // Exactly MAX_MODES lines still fit; the one added below ends the program.
    EXPECT_EQ(r_modeinfo(table_, 0, modedata, 0), MAX_MODES);
    // The count was not stored in mode_count, so the entries are released here.
    FreeModeInfo(table_, 0, modedata, MAX_MODES);
    write_file(path, lines + "m 9999x1 M 8 V i\n");
    EXPECT_EXIT(r_modeinfo(table_, 0, modedata, 0),
                testing::ExitedWithCode(255), "^Invalid mode \n$");
}

// The modes of the file as the line-by-line reading gives them (one
// character at a time, 256-byte lines, 16 tokens), in file order.
std::vector<std::string> reference_modes(const std::string &path)
{
    std::vector<std::string> out;
    FILE *f = fopen(path.c_str(), "r");
    char buf[CONFIG_LINE_SIZE];
    char *tok[CONFIG_MAX_TOKENS];
    while (reference_fgets(buf, sizeof buf, f) >= 0) {
        int n = reference_line_parse(buf, tok, CONFIG_MAX_TOKENS);
        // The count is tested first, so tok[0] is not looked at on an empty line.
        if (n < 6 || tok[0][0] == '#')
            continue;
        int w = 0, h = 0;
        dpy::scan_dims(tok[1], &w, &h);
        const bool seven = n == 7;
        // Same layout as row(), so the two lists compare directly.
        out.push_back(std::string(tok[0]) + " " + std::to_string(w) + "x" + std::to_string(h) +
                      " " + tok[2] + " " + std::to_string(dpy::to_int(tok[3])) + " " + tok[4] +
                      " " + tok[seven ? 6 : 5] + " " + (seven ? tok[5] : "-"));
    }
    fclose(f);
    return out;
}

// Lines of every shape, many times over and across the reader's blocks:
// the modes are the ones the plain reading finds, byte for byte.
TEST_F(ModeInfo, SameModesAsTheLineByLineReading)
{
    // The two pieces with a NUL inside are given explicit lengths, as a plain C string would end
    // at the NUL.
    const std::vector<std::string> pieces = {
        "M\t640x480\tVGA\t8\tPseudoColor\tlinear\n",
        "M 800x600 SVGA_56 16 TrueColor 56 linear\n",
        "   M   1024x768\tMULTI_70 16 TrueColor 70 linear   \n",
        "M 1024x768 MULTI 16 TrueColor 70 linear extra\n",
        "M 640x480 VGA 8 Pseudo\\\nColor 60 vga\n",
        "M 640x480 \"VGA 60\" 8 PseudoColor 'a b'\n",
        "M 640x480 VGA 8 PseudoColor linear\r\n",
        std::string("M 640x480 VGA\0 8 PseudoColor linear\n", 37),
        std::string("M 640x480 VGA 8 PseudoColor li\0near x y\n", 41),
        "# M 640x480 VGA 8 PseudoColor linear\n",
        "\n",
        "M 640x480\n",
        "M " + std::string(300, 'w') + " VGA 8 PseudoColor linear\n",
        "MODEL_WITH_A_LONG_NAME 1280x1024 MULTISYNC_LONG_NAME 24 TrueColor 60 lin\n",
        "M 1600x1200 MULTI 32 TrueColor 75 linear\\\n",
        "M 640x480 VGA 8 PseudoColor \\ escaped\n",
        "M\v640x480\fVGA 8 PseudoColor linear\n",
    };
    // A fixed seed and own generator give the same files in every run, so a failing round can be
    // repeated.
    unsigned seed = 1;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 40; round++) {
        SCOPED_TRACE(round);
        std::string text;
        int modes = 0;
        // Past one 32 KB block in most rounds; at most 256 modes.
        const size_t target = 1000 + rnd() * 3;
        while (text.size() < target) {
            const std::string &p = pieces[rnd() % pieces.size()];
            // Counts pieces that may give a mode, not modes found. Past 200 of them comment lines
            // take their place, so the file still grows to its target size.
            if (p[0] != '#' && p.size() > 12 && ++modes > 200) {
                text += "# filler line to reach the next block of the reader\n";
                continue;
            }
            text += p;
        }
        if (round % 3 == 0)
            text.pop_back(); // no newline at the very end
        write_file(home.display("acme.modes"), text);
        std::vector<std::string> want = reference_modes(home.display("acme.modes"));
        ASSERT_LE(want.size(), 200u);
        // A file without modes would end the program, as FatalErrors shows.
        if (want.empty())
            continue;
        // r_modeinfo rather than load(), because sorting would lose the file order that the
        // reference list has.
        mode_count = r_modeinfo(table_, 0, modedata, mode_count);
        EXPECT_EQ(rows(), want);
    }
}

} // namespace
