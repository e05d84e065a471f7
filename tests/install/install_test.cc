// cmake --install into a scratch DESTDIR under a prefix other than the
// configured one: every part is there, nothing of the build tree is in it,
// and the installed programs run from there and find what they installed.
#include "install_support.h"

#include <filesystem>
#include <set>
#include <sstream>

namespace installtest {
namespace {

namespace fs = std::filesystem;

const std::string kStage = DPYTEST_STAGE;   // the DESTDIR
const std::string kPrefix = DPYTEST_PREFIX;

Layout staged()
{
    Layout l;
    l.prefix = kStage + kPrefix;
    l.xt_dir = l.prefix + "/etc/X11";
    l.module_dir = l.prefix + "/" DPYTEST_MODULE_INSTALL_DIR;
    return l;
}

std::vector<fs::path> files_below(const std::string &dir)
{
    std::vector<fs::path> out;
    for (auto &e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && !e.is_symlink())
            out.push_back(e.path());
    return out;
}

TEST(Installed, EveryPartUnderThePrefix)
{
    const Layout l = staged();
    for (const char *rel :
         {"bin/dpytune", "sbin/dpytune-text", "bin/dpyconf", "bin/modeshow", "bin/dpytune-xorg",
          "bin/dpytune-guard", "share/man/man8/dpytune-guard.8.gz",
          "sbin/cardscan",
          "sbin/dpytune-privcheck", DPYTEST_MODULE_INSTALL_DIR "/libdpysoft.so",
          DPYTEST_MODULE_INSTALL_DIR "/libdpyfb.so", "share/dpytune/catalogs/de/dpytune.cat",
          "share/dpytune/help/C/rududaz/video.hlp", "etc/X11/app-defaults/Dpytune",
          "etc/X11/de/app-defaults/Dpytune", "share/applications/dpytune.desktop",
          "share/polkit-1/actions/org.dpytune.dpytune.policy",
          "share/dpytune/xhome/lib/display/VendorInfo",
          "share/dpytune/xhome/defaults/Quorconfig", "share/dpytune/xhome/lib/fs/config",
          "share/dpytune/boards/s3-vision864.board", "share/doc/dpytune/README.Debian",
          "share/doc/dpytune/copyright", "share/man/man5/dpytune-board.5.gz",
          "share/man/man1/dpytune.1.gz", "share/man/man8/cardscan.8.gz",
          "share/man/man8/dpytune-text.8.gz",
          "share/man/man5/dpytune-modules.5.gz"})
        EXPECT_TRUE(fs::is_regular_file(l.prefix + "/" + rel)) << rel;
    // Nothing lands outside the prefix chosen at install time.
    for (const fs::path &p : files_below(kStage))
        EXPECT_EQ(p.string().rfind(l.prefix + "/", 0), 0u) << p;
}

// No path of the build or the source tree in any installed file; the
// programs that load display modules find them by a RUNPATH relative to
// themselves, and no other program has one.
TEST(Installed, NoPathOfTheBuildTree)
{
    const Layout l = staged();
    for (const fs::path &p : files_below(kStage)) {
        std::string bytes = dpytest::read_file(p);
        for (const char *tree : {DPYTEST_SOURCE_DIR, DPYTEST_BINARY_DIR})
            EXPECT_EQ(bytes.find(tree), std::string::npos) << p << " names " << tree;
        if (bytes.compare(0, 4, "\x7f" "ELF") != 0)
            continue;
        std::string dyn = output_of("readelf -d " + sh_word(p.string()) + " 2>&1");
        std::string name = p.filename();
        const bool loads_modules = name == "dpytune" || name == "dpytune-text" || name == "modeshow";
        size_t at = dyn.find("Library runpath: [");
        EXPECT_EQ(dyn.find("(RPATH)"), std::string::npos) << p;
        if (!loads_modules) {
            EXPECT_EQ(at, std::string::npos) << p << dyn;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << p << dyn;
        std::string runpath = dyn.substr(at + 18, dyn.find(']', at) - at - 18);
        ASSERT_EQ(runpath.rfind("$ORIGIN/", 0), 0u) << runpath;
        EXPECT_EQ(fs::weakly_canonical(p.parent_path() / runpath.substr(8)),
                  fs::weakly_canonical(l.module_dir))
            << runpath;
    }
}

TEST(Installed, ManPagesRender)
{
    std::vector<std::string> pages;
    for (const fs::path &p : files_below(staged().prefix + "/share/man"))
        pages.push_back("-l " + sh_word(p.string()));
    EXPECT_EQ(pages.size(), 10u);
    expect_man_pages(pages);
}

// Every page carries the release's date (the changelog's newest entry),
// has the sections an administrator looks for, and links every other page.
TEST(Installed, ManPagesHaveTheReleaseDateAndLinkEachOther)
{
    std::string date = output_of("date -u -d \"$(sed -n 's/^ -- .*>  //p' " +
                                 sh_word(DPYTEST_SOURCE_DIR "/packaging/changelog") +
                                 " | head -n 1)\" +%Y-%m-%d");
    ASSERT_EQ(date.size(), 11u) << date;
    date.pop_back();
    std::set<std::string> names;
    std::vector<fs::path> pages = files_below(staged().prefix + "/share/man");
    for (const fs::path &p : pages)
        names.insert(p.stem().string());   // "dpytune.1"
    for (const fs::path &p : pages) {
        SCOPED_TRACE(p.string());
        std::string roff = output_of("zcat " + sh_word(p.string()));
        std::string self = p.stem().string();
        EXPECT_NE(roff.substr(0, roff.find('\n')).find(" " + date + " \"dpytune "),
                  std::string::npos) << roff.substr(0, roff.find('\n'));
        EXPECT_NE(roff.find("\n.SH EXAMPLES\n"), std::string::npos);
        size_t see = roff.find("\n.SH SEE ALSO\n");
        ASSERT_NE(see, std::string::npos);
        std::string refs = roff.substr(see);
        for (const std::string &n : names) {
            if (n == self)
                continue;
            std::string name = n.substr(0, n.rfind('.')), sec = n.substr(n.rfind('.') + 1);
            std::string roff_name;
            for (char c : name)
                roff_name += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(refs.find(".BR " + roff_name + " (" + sec + ")"), std::string::npos)
                << "no link to " << n;
        }
    }
}

// The desktop entry is valid and starts the window through pkexec, which
// the polkit action lets run that very program on the user's display.
TEST(Installed, DesktopEntryStartsItThroughPkexec)
{
    const Layout l = staged();
    std::string entry = l.prefix + "/share/applications/dpytune.desktop";
    int st = 0;
    std::string out = output_of("desktop-file-validate " + sh_word(entry) + " 2>&1", &st);
    if (st == 127)
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    EXPECT_EQ(st, 0);
    EXPECT_EQ(out, "");
    std::string program = kPrefix + "/bin/dpytune";
    EXPECT_NE(dpytest::read_file(entry).find("\nExec=pkexec " + program + "\n"), std::string::npos);
    std::string policy =
        dpytest::read_file(l.prefix + "/share/polkit-1/actions/org.dpytune.dpytune.policy");
    EXPECT_NE(policy.find("\"org.freedesktop.policykit.exec.path\">" + program + "<"),
              std::string::npos);
    EXPECT_NE(policy.find("\"org.freedesktop.policykit.exec.allow_gui\">true<"), std::string::npos);
}

TEST(Installed, ProgramsRunFromTheStage)
{
    const Layout l = staged();
    dpytest::TempDir scratch;
    std::string xhome = copy_sample_xhome(l, scratch);
    expect_cardscan(l);
    expect_dpyconf(l, xhome);
    expect_modeshow(l, xhome, scratch / "picture.png");
    // Xt looks in /etc/X11 only; the staged copy is named the same way.
    const std::string xt = l.xt_dir;
    expect_window(l, xhome,
                  {"XFILESEARCHPATH=" + xt + "/%L/%T/%N:" + xt + "/%l/%T/%N:" + xt + "/%T/%N"});
}

// The installed sample X home is a clean start: reading its vendor database
// says nothing but the entries (no include names a missing file), every
// entry's mode file is there, and the font folders its configuration and
// the font server's name are the system's X font folders.
TEST(Installed, SampleXHomeIsACleanStart)
{
    const Layout l = staged();
    const std::string xhome = l.data() + "/xhome";
    int st = 0;
    std::string out = output_of("QUORHOME=" + sh_word(xhome) + " " + sh_word(l.bin() + "/dpyconf") +
                                    " vendors 2>&1",
                                &st);
    EXPECT_EQ(st, 0) << out;
    EXPECT_EQ(out.find("Cannot open"), std::string::npos) << out;
    std::string vinfo;
    for (auto &e : fs::recursive_directory_iterator(xhome + "/lib/display"))
        if (e.path().extension() == ".vinfo" || e.path().filename() == "VendorInfo")
            vinfo += dpytest::read_file(e.path()) + "\n";
    std::istringstream lines(vinfo);
    int entries = 0;
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find("CONFIGFILE = ");
        if (at == std::string::npos)
            continue;
        entries++;
        std::string file = line.substr(at + 13);
        EXPECT_TRUE(fs::is_regular_file(xhome + "/lib/display/" + file)) << file;
    }
    EXPECT_GT(entries, 10);
    auto folders = [](const std::string &text, const std::string &key) {
        std::vector<std::string> out;
        size_t at = text.find(key);
        if (at == std::string::npos)
            return out;
        std::istringstream list(text.substr(at + key.size(), text.find('\n', at) - at - key.size()));
        for (std::string f; std::getline(list, f, ',');)
            out.push_back(f);
        return out;
    };
    std::vector<std::string> all = folders(dpytest::read_file(xhome + "/defaults/Quorconfig"), "FONTPATH = ");
    for (const std::string &f : folders(dpytest::read_file(xhome + "/lib/fs/config"), "catalogue = "))
        all.push_back(f);
    EXPECT_GE(all.size(), 6u);
    for (const std::string &f : all) {
        SCOPED_TRACE(f);
        EXPECT_EQ(f.rfind("/usr/share/fonts/X11/", 0), 0u);
        // The folders come with xfonts-base, -75dpi and -100dpi, which this
        // machine has (scripts/packages.txt).
        EXPECT_TRUE(fs::is_directory(f));
    }
}

// Every program answers --help on standard output with status 0 (the
// window without a display) and --version with its name and version.
TEST(Installed, EveryProgramAnswersHelpAndVersion)
{
    const Layout l = staged();
    for (const std::string &p : {l.bin() + "/dpytune", l.sbin() + "/dpytune-text",
                                 l.bin() + "/dpyconf", l.bin() + "/modeshow",
                                 l.bin() + "/dpytune-xorg", l.sbin() + "/cardscan",
                                 l.sbin() + "/dpytune-privcheck"}) {
        SCOPED_TRACE(p);
        int st = -1;
        std::string help = output_of("env -i " + sh_word(p) + " --help 2>/dev/null", &st);
        EXPECT_EQ(st, 0);
        EXPECT_TRUE(help.rfind("usage: ", 0) == 0 || help.rfind("Usage: ", 0) == 0) << help;
        std::string version = output_of("env -i " + sh_word(p) + " --version 2>&1", &st);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(version, fs::path(p).filename().string() + " " DPYTEST_VERSION "\n");
    }
}

TEST(Installed, MissingXHomeIsOneLineAndADialog)
{
    const Layout l = staged();
    const std::string xt = l.xt_dir;
    expect_missing_xhome(l, {"XFILESEARCHPATH=" + xt + "/%L/%T/%N:" + xt + "/%T/%N"});
}

} // namespace
} // namespace installtest
