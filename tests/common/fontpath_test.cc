/*
 * Checks how the 75dpi and 100dpi font directories are put in order, in a FONTPATH line and in the
 * font server's catalogue. The FONTPATH tests hand over a line that is edited in place, with a
 * monitor height and mode height that decide which directory is preferred. The font server tests
 * write lib/fs/config in a scratch X home, pass the preferred name first in a pair, and read the
 * file back. Both find that home through the global envp, so an XHome must be alive before the
 * call.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "helpers.h"

using namespace dpytest;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

std::string fontpath(const std::string &list, int monitor, int mode)
{
    // The edit happens inside this buffer. "FONTPATH = " takes 11 characters, hence the offset in
    // the return, and snprintf cuts a list longer than 244.
    char line[256];
    snprintf(line, sizeof line, "FONTPATH = %s", list.c_str());
    WorkOn100dpiN75dpi(line, monitor, mode);
    return line + 11;
}

struct PrefCase {
    int monitor, mode;
    const char *first; // the directory that must come first
};

TEST(FontPath, PreferenceFromDotsPerInch)
{
    XHome home; // no font server file: only the FONTPATH line changes
    CaptureStderr();
    // The height in pixels is divided by the height in inches, dropping the fraction. The change
    // comes between 88 and 89, not at the midpoint: 88 is 13 from 75 and 12 from 100, yet still
    // expects 75dpi.
    const PrefCase cases[] = {
        {10, 768, "75dpi"},  // 76
        {8, 768, "100dpi"},  // 96
        {10, 880, "75dpi"},  // 88: 100 - 88 = 12
        {10, 890, "100dpi"}, // 89
        {10, 899, "100dpi"}, // 89.9 truncates to 89
        {10, 889, "75dpi"},  // 88.9 truncates to 88
        {0, 480, "100dpi"},  // no height: no division
        {-5, 480, "100dpi"},
    };
    for (const PrefCase &c : cases) {
        std::string out = fontpath("/f/75dpi,/f/100dpi", c.monitor, c.mode);
        // Skips "/f/" and stops at the comma: in "/f/75dpi,..." the comma is at 8, so 5 characters
        // are compared.
        EXPECT_EQ(out.substr(3, out.find(',') - 3), c.first)
            << c.monitor << " in, " << c.mode << " px";
    }
    // The text is dropped, but the capture must be ended: gtest allows one stderr capture at a
    // time.
    GetCapturedStderr();
}

struct ListCase {
    const char *list;
    // 768 / 10 gives 76 and 768 / 8 gives 96, on either side of the change.
    int monitor_height; // 10 prefers 75dpi, 8 prefers 100dpi (768 px)
    const char *result;
};

TEST(FontPath, Reordering)
{
    XHome home;
    CaptureStderr();
    // Two entries trade places and the others, empty ones included, stay put. A trailing slash,
    // capitals or a leading blank keep a name from matching. With duplicates, the later of the
    // less preferred ones is traded, so /a/75dpi stays ahead of /c/100dpi.
    const ListCase cases[] = {
        {"misc,75dpi,100dpi", 8, "misc,100dpi,75dpi"},
        {"misc,75dpi,100dpi", 10, "misc,75dpi,100dpi"},
        {"lib/fonts/misc/,lib/fonts/75dpi/,lib/fonts/100dpi/", 8,
         "lib/fonts/misc/,lib/fonts/75dpi/,lib/fonts/100dpi/"},
        {"lib/fonts/misc/,lib/fonts/100dpi/,lib/fonts/75dpi/", 10,
         "lib/fonts/misc/,lib/fonts/100dpi/,lib/fonts/75dpi/"},
        {"/f/100dpi,/f/misc,/f/75dpi", 10, "/f/75dpi,/f/misc,/f/100dpi"},
        {"/f/100dpi,/f/misc", 10, "/f/100dpi,/f/misc"},
        {"/f/misc", 10, "/f/misc"},
        {"", 10, ""},
        {"/a/75DPI,/b/100dpi", 8, "/a/75DPI,/b/100dpi"},
        {"/a/75dpi,/b/75dpi,/c/100dpi", 8, "/a/75dpi,/c/100dpi,/b/75dpi"},
        {"/a/100dpi,/b/100dpi,/c/75dpi", 10, "/a/100dpi,/c/75dpi,/b/100dpi"},
        {"75dpi, 100dpi", 8, "75dpi, 100dpi"},
        {",,100dpi,75dpi,", 10, ",,75dpi,100dpi,"},
    };
    for (const ListCase &c : cases)
        EXPECT_EQ(fontpath(c.list, c.monitor_height, 768), c.result)
            << c.list << " @" << c.monitor_height;
    GetCapturedStderr();
}

TEST(FontPath, ShortLineIsLeftAlone)
{
    XHome home;
    CaptureStderr();
    // The array holds just these 8 characters and the terminator, less than the 11 before a list,
    // so a write at that offset would leave it.
    char line[] = "FONTPATH";
    WorkOn100dpiN75dpi(line, 10, 768);
    EXPECT_STREQ(line, "FONTPATH");
    GetCapturedStderr();
}

class FontServer : public testing::Test {
  protected:
    std::string config() { return read_file(home / "lib/fs/config"); }
    void rewrite(const std::string &text, const char *preferred = "75dpi")
    {
        write_file(home / "lib/fs/config", text);
        // strcmp gives 0 for "75dpi", which makes 100dpi the second name; any other preferred name
        // is followed by 75dpi.
        const char *pair[2] = {preferred,
                               strcmp(preferred, "75dpi") ? "75dpi" : "100dpi"};
        WorkOn100dpiN75dpiForFontserver(pair);
    }
    // What the folder holds besides the configuration: nothing, after a
    // rewrite that worked or failed.
    std::vector<std::string> leftovers()
    {
        std::vector<std::string> out = entries(home / "lib/fs");
        std::erase(out, "config");
        return out;
    }
    XHome home;
};

struct ServerCase {
    const char *what;
    const char *before;
    const char *after;
};

TEST_F(FontServer, CatalogueMovesToTheEnd)
{
    // The line moves to the end even when its order is already right, and it is written anew as
    // one "catalogue = " line. Each case overwrites the whole file, so the cases don't depend on
    // one another.
    const ServerCase cases[] = {
        {"in the middle",
         "clone-self = on\ncatalogue = /f/misc,/f/100dpi,/f/75dpi\nport = 7100\n",
         "clone-self = on\nport = 7100\ncatalogue = /f/misc,/f/75dpi,/f/100dpi\n"},
        {"nothing to swap",
         "catalogue = /f/75dpi,/f/misc\n# end\n",
         "# end\ncatalogue = /f/75dpi,/f/misc\n"},
        {"the last catalogue line counts",
         "catalogue = /old\nx = 1\ncatalogue = /f/100dpi,/f/75dpi\n",
         "x = 1\ncatalogue = /f/75dpi,/f/100dpi\n"},
        {"no blank after the equals sign",
         "catalogue=/f/100dpi,/f/75dpi\n",
         "catalogue = /f/75dpi,/f/100dpi\n"},
        {"no equals sign",
         "catalogue /f/100dpi,/f/75dpi\n",
         "catalogue = /f/75dpi,/f/100dpi\n"},
        {"blanks after the commas lose nothing",
         "catalogue = /f/misc, /f/100dpi, /f/75dpi\n",
         "catalogue = /f/misc,/f/75dpi,/f/100dpi\n"},
        {"a list continued over lines",
         "catalogue = /f/misc,\n\t/f/100dpi,\n\t/f/75dpi\nport = 7100\n",
         "port = 7100\ncatalogue = /f/misc,/f/75dpi,/f/100dpi\n"},
        {"no newline at the end",
         "a = 1\ncatalogue = /f/100dpi,/f/75dpi",
         "a = 1\ncatalogue = /f/75dpi,/f/100dpi\n"},
        {"no catalogue line: untouched", "a = 1\nb = 2\n", "a = 1\nb = 2\n"},
    };
    for (const ServerCase &c : cases) {
        rewrite(c.before);
        EXPECT_EQ(config(), c.after) << c.what;
        EXPECT_TRUE(leftovers().empty()) << c.what;
    }
}

TEST_F(FontServer, LongLinesAreCopiedWhole)
{
    // This line is 1011 bytes with its newline and the list below is 419, so copying through a
    // short line buffer would show.
    std::string longline = "comment = " + std::string(1000, 'c') + "\n";
    std::string list = "/f/100dpi," + std::string(400, 'd') + ",/f/75dpi";
    rewrite(longline + "catalogue = " + list + "\n");
    EXPECT_EQ(config(), longline + "catalogue = /f/75dpi," +
                            std::string(400, 'd') + ",/f/100dpi\n");
}

TEST_F(FontServer, KeepsPermissionsAndRunsNoShell)
{
    // A shell would act on this X home's name; mv takes it as a path.
    XHome odd_home;
    // The name is relative to the working directory; one left by an earlier run would fail the
    // check below.
    fs::remove("pwned");
    std::string odd = odd_home.path() + "/x home$(touch pwned);touch pwned";
    fs::create_directories(odd + "/lib/fs");
    char *saved = envp;
    // envp borrows the string's storage, so it is put back before odd goes out of scope.
    envp = const_cast<char *>(odd.c_str());
    write_file(odd + "/lib/fs/config", "catalogue = /f/100dpi,/f/75dpi\n");
    // Neither 0600 nor 0644, the modes a new file commonly gets, so a match means the old mode was
    // carried over.
    chmod((odd + "/lib/fs/config").c_str(), 0640);
    const char *pair[2] = {"75dpi", "100dpi"};
    WorkOn100dpiN75dpiForFontserver(pair);
    envp = saved;
    EXPECT_EQ(read_file(odd + "/lib/fs/config"),
              "catalogue = /f/75dpi,/f/100dpi\n");
    struct stat st;
    ASSERT_EQ(stat((odd + "/lib/fs/config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(odd_home / "pwned"));
    EXPECT_EQ(fontserver_config_file, nullptr);
}

TEST_F(FontServer, AWriteCutShortLeavesTheOldFile)
{
    const std::string before = "# " + std::string(400, 'x') +
                               "\ncatalogue = /f/100dpi,/f/75dpi\n";
    write_file(home / "lib/fs/config", before);
    // Runs in the child process of EXPECT_EXIT, so the size limit, which cannot be lifted again,
    // doesn't reach the other tests. The file is 434 bytes, well over 200. The exit code carries
    // both checks back: an answer of 0 and no leftovers.
    auto cut_short = [this] {
        limit_file_size(200);
        const char *pair[2] = {"75dpi", "100dpi"};
        int r = WorkOn100dpiN75dpiForFontserver(pair);
        _exit(r == 0 && leftovers().empty() ? 0 : 1);
    };
    EXPECT_EXIT(cut_short(), testing::ExitedWithCode(0),
                "^can't write tmpfile: cannot write a new file beside " + home.path() +
                    "/lib/fs/config: File too large\n$");
    EXPECT_EQ(config(), before);
}

TEST_F(FontServer, Failures)
{
    const char *pair[2] = {"75dpi", "100dpi"};
    CaptureStderr();
    // The answer is 1 with no configuration at all, as after a successful rewrite; 0 means the new
    // file could not be written.
    EXPECT_EQ(WorkOn100dpiN75dpiForFontserver(pair), 1) << "nothing to update";
    EXPECT_EQ(GetCapturedStderr(), "can't open fontserver config file: " +
                                       (home / "lib/fs/config") + "\n");

    // A file planted under the old temporary name in /tmp blocks nothing.
    const std::string before = "catalogue = /f/100dpi,/f/75dpi\n";
    write_file(home / "lib/fs/config", before);
    const std::string planted = "/tmp/FScOnFiG." + std::to_string(getpid());
    write_file(planted, "stale\n");
    EXPECT_EQ(WorkOn100dpiN75dpiForFontserver(pair), 1);
    EXPECT_EQ(config(), "catalogue = /f/75dpi,/f/100dpi\n");
    EXPECT_EQ(read_file(planted), "stale\n");
    // It lies outside the scratch home, which would not remove it.
    unlink(planted.c_str());

    // A folder the new file cannot be made in: reported, the file kept.
    if (geteuid() != 0) {
        write_file(home / "lib/fs/config", before);
        chmod((home / "lib/fs").c_str(), 0555);
        CaptureStderr();
        EXPECT_EQ(WorkOn100dpiN75dpiForFontserver(pair), 0);
        EXPECT_NE(GetCapturedStderr().find("Permission denied"), std::string::npos);
        // Without write permission the home's destructor could not empty the folder, and
        // remove_all would throw there.
        chmod((home / "lib/fs").c_str(), 0755);
        EXPECT_EQ(config(), before);
    }
}

} // namespace
