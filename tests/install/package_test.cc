// The Debian package that scripts/package builds: its control data and
// contents, what lintian says, and a real apt-get install, use and purge.
#include "install_support.h"

#include "harness.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace installtest {
namespace {

namespace fs = std::filesystem;

std::string deb()
{
    for (auto &e : fs::directory_iterator(DPYTEST_DEB_DIR))
        if (e.path().extension() == ".deb")
            return e.path();
    return "";
}

TEST(Package, ControlAndContents)
{
    const std::string d = deb();
    ASSERT_FALSE(d.empty()) << "no package in " DPYTEST_DEB_DIR;
    EXPECT_EQ(fs::path(d).filename().string().rfind("dpytune_", 0), 0u);
    auto field = [&](const char *name) { return output_of("dpkg-deb -f " + sh_word(d) + " " + name); };
    EXPECT_EQ(field("Package"), "dpytune\n");
    EXPECT_EQ(field("Section"), "admin\n");
    // From the libraries the programs link (dpkg-shlibdeps).
    std::string depends = field("Depends");
    for (const char *lib : {"libc6", "libxm4", "libxt6", "libx11-6", "libpng16-16"})
        EXPECT_NE(depends.find(lib), std::string::npos) << lib << " not in " << depends;
    EXPECT_NE(field("Recommends").find("pkexec"), std::string::npos);
    std::string contents = output_of("dpkg-deb -c " + sh_word(d));
    for (const char *path : {"./usr/bin/dpytune", "./usr/bin/dpytune-xorg", "./usr/sbin/cardscan",
                             "./usr/sbin/dpytune-privcheck",
                             "./usr/lib/x86_64-linux-gnu/dpytune/libdpysoft.so",
                             "./etc/X11/app-defaults/Dpytune", "./usr/share/man/man1/dpytune.1.gz",
                             "./usr/share/doc/dpytune/copyright",
                             "./usr/share/doc/dpytune/README.Debian",
                             "./usr/share/dpytune/xhome/lib/display/VendorInfo",
                             "./usr/share/dpytune/boards/s3-vision864.board",
                             "./usr/share/man/man5/dpytune-board.5.gz"})
        EXPECT_NE(contents.find(std::string(path) + "\n"), std::string::npos) << path;
    EXPECT_EQ(contents.find("/usr/local"), std::string::npos);
    // The X home: links into the read-only sample; the files Save rewrites
    // are the postinst's, so that upgrades keep them.
    EXPECT_NE(contents.find("./etc/dpytune/lib/display -> /usr/share/dpytune/xhome/lib/display\n"),
              std::string::npos) << contents;
    EXPECT_NE(contents.find("./etc/dpytune/defaults/Quorconfig.ini -> "
                            "/usr/share/dpytune/xhome/defaults/Quorconfig.ini\n"),
              std::string::npos);
    EXPECT_EQ(contents.find("./etc/dpytune/defaults/Quorconfig\n"), std::string::npos);
    EXPECT_EQ(output_of("dpkg-deb -I " + sh_word(d) + " conffiles"),
              "/etc/X11/app-defaults/Dpytune\n/etc/X11/de/app-defaults/Dpytune\n");
}

TEST(Package, LintianSaysOnlyWhatTheReadmeExplains)
{
    const std::string d = deb();
    ASSERT_FALSE(d.empty());
    int st = 0;
    // Lintian's manual-page check leaves a database file in TMPDIR: a
    // folder of the test's own takes it.
    dpytest::TempDir tmp;
    std::string out = output_of("TMPDIR=" + sh_word(tmp.path()) + " lintian -I --pedantic " +
                                    sh_word(d) + " 2>/dev/null",
                                &st);
    if (st == 127)
        GTEST_SKIP() << "lintian is not installed";
    std::set<std::string> said, expected;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // "X: dpytune: tag [detail]"
        if (line.size() < 3 || line[1] != ':')
            continue;
        std::istringstream words(line.substr(3));
        std::string package, tag;
        words >> package >> tag;
        said.insert(line.substr(0, 1) + " " + tag);
    }
    std::istringstream want(dpytest::read_file(DPYTEST_LINTIAN_EXPECTED));
    for (std::string line; std::getline(want, line);)
        if (!line.empty() && line[0] != '#')
            expected.insert(line);
    EXPECT_EQ(said, expected) << out;
}

// The package in a fresh copy of this machine's file tree (clean_tree.sh:
// an overlay over / in a mount namespace, with an empty /tmp): dpkg
// installs it there, and what pkexec would start, with an empty
// environment, works on the X home the package brings: dpytune-text tests
// on the simulated console and saves, the window comes up.  Nothing of the
// machine itself changes.
TEST(Package, FirstStartInACleanTree)
{
    const std::string d = deb();
    ASSERT_FALSE(d.empty());
    if (geteuid() != 0)
        GTEST_SKIP() << "a mount namespace and dpkg need root";
    dpytest::TempDir work;
    testx::Xvfb x(true);
    ASSERT_TRUE(x.ok());
    e2e::Screen screen(x.display());
    ASSERT_TRUE(screen.dpy());
    const std::string log = work / "log";
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        FILE *f = fopen(log.c_str(), "w");
        if (f) {
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
        }
        execl(DPYTEST_CLEAN_TREE, DPYTEST_CLEAN_TREE, d.c_str(), (work / "tree").c_str(),
              x.display().c_str(), (char *)nullptr);
        _exit(127);
    }
    Window main = screen.WaitMain(60000);
    int status = -1;
    waitpid(pid, &status, 0);
    std::string out = dpytest::read_file(log);
    EXPECT_TRUE(main) << "no window in the fresh tree:\n" << out;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("\nstep: done\n"), std::string::npos) << out;
    EXPECT_NE(out.find("The test was confirmed."), std::string::npos) << out;
    EXPECT_NE(out.find("vendor = \"Larkspur Micro\""), std::string::npos) << out;
    for (const char *bad : {"Cannot open", "There is no X home"})
        EXPECT_EQ(out.find(bad), std::string::npos) << bad << "\n" << out;
}

// What the machine has of the package: every file it installed.
std::vector<std::string> installed_files()
{
    std::vector<std::string> files;
    std::istringstream in(output_of("dpkg -L dpytune 2>/dev/null"));
    for (std::string p; std::getline(in, p);)
        if (fs::is_regular_file(fs::symlink_status(p)))
            files.push_back(p);
    return files;
}

// The first start on the package's own X home, in the environment pkexec
// leaves: both front ends, a test on the simulated console and a Save;
// reinstalling (as an upgrade does) keeps what was saved.
void expect_first_start(const Layout &l, const std::string &deb, const std::string &apt)
{
    const std::string config = "/etc/dpytune/defaults/Quorconfig";
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(config))) << "postinst made no " << config;
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status("/etc/dpytune/lib/fs/config")));
    EXPECT_EQ(dpytest::read_file(config),
              dpytest::read_file("/usr/share/dpytune/xhome/defaults/Quorconfig"));
    const std::string clean = "env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DPYTUNE_CONSOLE=sim "
                              "DPYTUNE_BOARD=" + sh_word(l.board("s3-vision864")) + " ";
    int st = 0;
    // The current configuration, then Quit.
    std::string out = output_of("echo 5 | " + clean + "/usr/sbin/dpytune-text 2>&1", &st);
    EXPECT_EQ(st, 0) << out;
    EXPECT_NE(out.find("Kestrel Imaging"), std::string::npos) << out;
    EXPECT_EQ(out.find("Cannot open"), std::string::npos) << out;
    // Larkspur's second mode at 17 inches, tested (Y pressed on the
    // simulated console) and saved; answers beyond the questions asked
    // only repeat the menu.
    std::string png = "/tmp/dpysoft.png";
    const bool png_was_there = fs::exists(png);
    out = output_of("printf '4\\nlark\\n2\\n17 in\\n1\\nyes\\nyes\\nyes\\nyes\\n5\\n5\\n' | " +
                        clean + "DPYTUNE_SIM_CONSOLE=key=y@1 /usr/sbin/dpytune-text 2>&1",
                    &st);
    if (!png_was_there)
        fs::remove(png);
    EXPECT_EQ(st, 0) << out;
    EXPECT_NE(out.find("The test was confirmed."), std::string::npos) << out;
    std::string saved = dpytest::read_file(config);
    EXPECT_NE(saved.find("vendor = \"Larkspur Micro\""), std::string::npos) << saved;
    EXPECT_TRUE(fs::is_regular_file(config + ".bak"));
    // The window: no QUORHOME, its X home found by itself.
    expect_window(l, "", {});
    // An upgrade (the same package again) keeps the saved configuration.
    out = output_of(apt + "install --reinstall --no-install-recommends " + sh_word(deb) + " 2>&1", &st);
    EXPECT_EQ(st, 0) << out;
    EXPECT_EQ(dpytest::read_file(config), saved);
}

bool xorg_running()
{
    for (auto &e : fs::directory_iterator("/proc")) {
        std::string comm = dpytest::read_file(e.path().string() + "/comm");
        if (comm == "Xorg\n")
            return true;
    }
    return false;
}

// apt-get installs it on this machine, every installed program runs as
// installed, every manual page reads, and purging leaves nothing behind.
TEST(Package, InstallRunAndPurge)
{
    const std::string d = deb();
    ASSERT_FALSE(d.empty());
    if (geteuid() != 0)
        GTEST_SKIP() << "installing a package needs root";
    if (output_of("dpkg-query -W -f='${Status}' dpytune 2>/dev/null").find("installed") !=
        std::string::npos)
        GTEST_SKIP() << "a dpytune package is installed here already; it is not this test's to remove";
    const std::string apt = "DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=300 ";
    int st = 0;
    // Recommends (pkexec) would be fetched from the network.
    std::string log = output_of(apt + "install --no-install-recommends " + sh_word(d) + " 2>&1", &st);
    struct Purge {
        std::string apt;
        ~Purge() { system((apt + "purge dpytune >/dev/null 2>&1").c_str()); }
    } purge{apt};
    ASSERT_EQ(st, 0) << log;

    const std::vector<std::string> files = installed_files();
    EXPECT_GT(files.size(), 20u);
    Layout l{"/usr", "/etc/X11", "/usr/lib/x86_64-linux-gnu/dpytune"};
    expect_first_start(l, d, apt);
    dpytest::TempDir scratch;
    std::string xhome = copy_sample_xhome(l, scratch);
    expect_cardscan(l);
    expect_dpyconf(l, xhome);
    expect_modeshow(l, xhome, scratch / "picture.png");
    // Xt finds the resources in /etc/X11 by itself.
    expect_window(l, xhome, {});
    expect_man_pages({"1 dpytune", "1 dpyconf", "1 modeshow", "1 dpytune-xorg", "8 cardscan",
                      "8 dpytune-privcheck", "8 dpytune-text", "5 dpytune-modules",
                      "5 dpytune-board"});
    expect_missing_xhome(l, {});

    // The snippet in its default place, which purging removes; only where
    // no Xorg runs that could read it, and none was there before.
    const std::string snippet = "/etc/X11/xorg.conf.d/50-dpytune.conf";
    const bool try_snippet = !fs::exists(snippet) && !xorg_running();
    if (try_snippet) {
        std::string out = output_of("QUORHOME=" + sh_word(xhome) + " /usr/bin/dpytune-xorg 2>&1", &st);
        EXPECT_EQ(st, 0) << out;
        EXPECT_EQ(out.rfind("dpytune-xorg: wrote " + snippet + ": 1024x768 at depth 16", 0), 0u) << out;
    }

    log = output_of(apt + "purge dpytune 2>&1", &st);
    EXPECT_EQ(st, 0) << log;
    for (const std::string &f : files)
        EXPECT_FALSE(fs::exists(fs::symlink_status(f))) << f << " is left";
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/dpytune", "/usr/share/dpytune", "/etc/dpytune",
                            "/usr/share/doc/dpytune", "/etc/X11/de/app-defaults"})
        EXPECT_FALSE(fs::exists(dir)) << dir << " is left";
    if (try_snippet) {
        EXPECT_FALSE(fs::exists(snippet)) << "purging left the snippet";
    }
}

} // namespace
} // namespace installtest
