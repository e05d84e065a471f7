// Running an installation's programs (see install_support.h).
#include "install_support.h"

#include "harness.h"

#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace installtest {

namespace fs = std::filesystem;

// Gives a test its own writable copy of the sample X home under dir, so the installed data stays
// untouched. The fixed picture path in the copied files becomes dir's picture.png, which keeps
// tests with separate directories from writing to the same file.
std::string copy_sample_xhome(const Layout &l, const dpytest::TempDir &dir)
{
    std::string xhome = dir / "xhome";
    fs::copy(l.data() + "/xhome", xhome, fs::copy_options::recursive);
    dpytest::replace_in_tree(xhome, "/tmp/dpysoft.png", dir / "picture.png");
    return xhome;
}

// Stderr is merged into the searched text, so a failure message shows the program's errors too.
void expect_cardscan(const Layout &l)
{
    int st = 0;
    std::string out = output_of(sh_word(l.sbin() + "/cardscan") + " --board " +
                                    sh_word(l.board("chip-tseng-et4000")) + " 2>&1",
                                &st);
    EXPECT_EQ(st, 0) << out;
    EXPECT_NE(out.find("chipset: \"Tseng ET4000\""), std::string::npos) << out;
}

void expect_dpyconf(const Layout &l, const std::string &xhome)
{
    int st = 0;
    std::string out = output_of("QUORHOME=" + sh_word(xhome) + " " + sh_word(l.bin() + "/dpyconf") +
                                    " vendors 2>/dev/null",
                                &st);
    EXPECT_EQ(st, 0) << out;
    EXPECT_NE(out.find("Kestrel Imaging"), std::string::npos) << out;
}

// Success needs more than exit status 0: the picture at png must be readable as 1024x768 once the
// program has ended.
void expect_modeshow(const Layout &l, const std::string &xhome, const std::string &png)
{
    // Without LD_LIBRARY_PATH: the program finds the module it installed.
    int st = 0;
    std::string out = output_of("env -u LD_LIBRARY_PATH " + sh_word(l.bin() + "/modeshow") +
                                    " --console sim --hold 0 " +
                                    sh_word(xhome + "/defaults/Quorconfig") + " 2>&1",
                                &st);
    EXPECT_EQ(st, 0) << out;
    EXPECT_EQ(dpytest::png_size(png), std::make_pair(1024u, 768u)) << out;
}

namespace {

// A German locale of the test's own.
bool german_locale(const std::string &dir)
{
    std::string loc = dir + "/de_DE.UTF-8";
    // localedef can exit non-zero for mere warnings and still write the locale, so an existing
    // LC_MESSAGES also counts as success.
    return system(("localedef -i de_DE -f UTF-8 " + sh_word(loc) + " >/dev/null 2>&1").c_str()) ==
               0 ||
           fs::exists(loc + "/LC_MESSAGES");
}

// Starts program in a child and returns its pid at once; the caller must reap it. Both output
// streams go to log, and clean starts from an empty environment instead of the test's own.
pid_t launch(const std::string &program, const std::vector<std::string> &env,
             const std::string &log, bool clean = false)
{
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Ties the child to the test: if the test dies before its own kill, the kernel ends the
        // program. The setting survives the exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        FILE *f = fopen(log.c_str(), "w");
        if (f) {
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
        }
        if (clean)
            clearenv();
        // Drops settings of the calling shell that could change resources, libraries or language.
        // This comes before env is applied, so a caller can still set any of them on purpose.
        for (const char *v : {"XAPPLRESDIR", "XENVIRONMENT", "LD_LIBRARY_PATH", "NLSPATH",
                              "LANG", "LANGUAGE", "LC_MESSAGES", "MODESHOW_DEMO"})
            unsetenv(v);
        // putenv keeps the pointer it is given, hence the strdup. A later entry for the same name
        // replaces an earlier one.
        for (const std::string &e : env)
            putenv(strdup(e.c_str()));
        execl(program.c_str(), program.c_str(), "-geometry", "+0+0", (char *)nullptr);
        // Reached only if the exec fails; _exit keeps the child from running the test process's
        // exit handlers.
        _exit(127);
    }
    return pid;
}

} // namespace

// An empty xhome means the program must manage without QUORHOME, in a cleared environment with a
// plain system PATH. Otherwise it gets the given X home and inherits the rest of the environment.
void expect_window(const Layout &l, const std::string &xhome, const std::vector<std::string> &env)
{
    dpytest::TempDir scratch;
    testx::Xvfb x(true);
    ASSERT_TRUE(x.ok() && x.has_wm()) << "no Xvfb with twm";
    e2e::Screen s(x.display());
    ASSERT_TRUE(s.dpy());
    ASSERT_TRUE(german_locale(scratch.path())) << "localedef failed";
    // Xt finds the installed resources: the app-defaults file's font.
    std::string words;
    for (const std::string &e : env)
        words += " " + sh_word(e);
    std::string res = output_of("env -u XAPPLRESDIR -u XENVIRONMENT DISPLAY=" + x.display() +
                                words + " appres Dpytune dpytune 2>&1");
    EXPECT_NE(res.find("-misc-fixed-medium-r-normal--13-"), std::string::npos)
        << "the app-defaults file is not where Xt looks:\n" << res;
    std::vector<std::string> all = {"DISPLAY=" + x.display(), "LOCPATH=" + scratch.path(),
                                    "LC_ALL=de_DE.UTF-8", "DPYTUNE_CONSOLE=sim"};
    if (xhome.empty()) {
        all.push_back("PATH=/usr/sbin:/usr/bin:/sbin:/bin");
        all.push_back("DPYTUNE_BOARD=" + l.board("s3-vision864"));
    } else {
        all.push_back("QUORHOME=" + xhome);
        all.push_back("DPYTUNE_BOARD=" DPYTEST_GUI_BOARD);
    }
    // The caller's entries go last, so they win over the defaults above.
    all.insert(all.end(), env.begin(), env.end());
    std::string log = scratch / "log";
    pid_t pid = launch(l.bin() + "/dpytune", all, log, xhome.empty());
    Window main = s.WaitMain();
    EXPECT_TRUE(main) << "no window: " << dpytest::read_file(log);
    if (main) {
        s.Focus(main);
        // The Test dialog is only expected when running as root. It must be gone again before the
        // keys below are sent to the main window.
        if (geteuid() == 0) {
            s.Alt('t');
            Window test = s.WaitDialog("Screenwright: Test", {}, 5000);
            EXPECT_TRUE(test) << "Test is greyed out for root: the privilege check was not found";
            if (test) {
                s.Focus(test);
                s.Key(XK_Escape);
                s.WaitGone(test);
            }
        }
        s.Focus(main);
        s.Alt('d');
        s.Key(XK_Right);
        s.Key(XK_Right);
        s.Key(XK_space);
        s.Key(XK_Escape);
        // The title matches only in German, so this needs both the locale built in scratch and the
        // message catalog.
        EXPECT_TRUE(s.WaitDialog("Screenwright: Abbrechen", {}, 5000))
            << "no German exit dialog: the catalog was not found";
    }
    // The exit dialog is left unanswered and the program killed, so it cannot tidy up; its file
    // named after the pid is removed here.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    unlink(("/tmp/QUORCONFIG." + std::to_string(pid)).c_str());
}

// Checks that the text and window programs both report a missing X home with the same line and
// exit status 255.
void expect_missing_xhome(const Layout &l, const std::vector<std::string> &env)
{
    dpytest::TempDir scratch;
    const std::string nowhere = scratch / "no-such-xhome";
    const std::string line = "There is no X home at " + nowhere +
                             ": set QUORHOME to the folder that holds lib/display/VendorInfo";
    int st = 0;
    std::string out = output_of("env -i QUORHOME=" + sh_word(nowhere) + " " +
                                    sh_word(l.sbin() + "/dpytune-text") + " </dev/null 2>&1",
                                &st);
    EXPECT_EQ(st, 255) << out;
    // rfind from position 0 is a prefix test: the message must come first. The newline count then
    // rules out further lines.
    EXPECT_EQ(out.rfind("dpytune-text: " + line, 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;

    testx::Xvfb x(true);
    ASSERT_TRUE(x.ok() && x.has_wm()) << "no Xvfb with twm";
    e2e::Screen s(x.display());
    ASSERT_TRUE(s.dpy());
    std::vector<std::string> all = {"DISPLAY=" + x.display(), "QUORHOME=" + nowhere,
                                    "PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
    all.insert(all.end(), env.begin(), env.end());
    std::string log = scratch / "log";
    pid_t pid = launch(l.bin() + "/dpytune", all, log, true);
    Window dlg = s.WaitDialog("Screenwright", {}, 15000);
    EXPECT_TRUE(dlg) << "no dialog: " << dpytest::read_file(log);
    int status = -1;
    if (dlg) {
        s.Focus(dlg);
        s.Key(XK_Return);
        // Polls for up to 100 x 50 ms, about 5 seconds, for OK to end the program.
        for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; i++)
            usleep(50000);
    }
    // If the loop already reaped the child, this call returns -1 and leaves status as it was, so
    // the else branch checks the real exit. A result of 0 means it is still running, also when no
    // dialog came up.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "OK did not end the window";
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
    }
    EXPECT_EQ(dpytest::read_file(log).rfind("dpytune: " + line, 0), 0u) << dpytest::read_file(log);
}

void expect_man_pages(const std::vector<std::string> &pages)
{
    for (const std::string &page : pages) {
        SCOPED_TRACE(page);
        int st = 0;
        // The order of redirections matters: stderr goes to the captured pipe first, then stdout
        // is discarded, leaving warnings alone. The second run captures the reverse, the page text
        // without warnings.
        std::string warnings =
            output_of("MANWIDTH=80 man --warnings " + page + " 2>&1 >/dev/null", &st);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(warnings, "");
        std::string text = output_of("MANWIDTH=80 man " + page + " 2>/dev/null");
        EXPECT_NE(text.find("NAME"), std::string::npos) << text.substr(0, 200);
        EXPECT_NE(text.find("SEE ALSO"), std::string::npos);
    }
}

} // namespace installtest
