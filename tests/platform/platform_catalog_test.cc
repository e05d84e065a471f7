// The catalog lookup behind the window's texts, and the privilege-check
// stand-in.  Catalog state is per process, so each locale runs in a child.
#include <gtest/gtest.h>

#include "catalog.h"
#include "desktop.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs body in a forked child; its failures are printed there.
bool in_child(const std::function<bool()> &body)
{
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0)
        _exit(body() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool same(const char *what, const char *got, const char *want)
{
    if (got && want && !strcmp(got, want))
        return true;
    fprintf(stderr, "%s: got \"%s\", want \"%s\"\n", what, got ? got : "(null)", want);
    return false;
}

// A German locale of our own, generated once into the build tree, in the
// given character set ("UTF-8", "ISO-8859-1").
std::string german_locale_dir(const std::string &charset = "UTF-8")
{
    std::string dir = DPYTEST_LOCALE_DIR;
    std::string name = "de_DE." + charset;
    std::string loc = dir + "/" + name;
    struct stat st;
    if (stat((loc + "/LC_MESSAGES").c_str(), &st) == 0)
        return dir;
    mkdir(dir.c_str(), 0755);
    std::string tmp = dir + "/." + name + "." + std::to_string(getpid());
    std::string cmd = "localedef -i de_DE -f " + charset + " '" + tmp + "' >/dev/null 2>&1";
    if (system(cmd.c_str()) != 0 && stat((tmp + "/LC_MESSAGES").c_str(), &st) != 0)
        return "";
    if (rename(tmp.c_str(), loc.c_str()) != 0) // someone else was quicker
        system(("rm -rf '" + tmp + "'").c_str());
    return dir;
}

bool use_german(const std::string &charset = "UTF-8")
{
    std::string dir = german_locale_dir(charset);
    if (dir.empty())
        return false;
    setenv("LOCPATH", dir.c_str(), 1);
    unsetenv("NLSPATH");
    return setlocale(LC_ALL, ("de_DE." + charset).c_str()) != nullptr;
}

const char dflt_test[] = "Test";
const char dflt_reset[] = "Reset";
const char dflt_size[] = "Monitor Size:";

TEST(Catalog, TranslatedLocaleTakesEffect)
{
    ASSERT_FALSE(german_locale_dir().empty()) << "localedef failed";
    EXPECT_TRUE(in_child([] {
        if (!use_german())
            return false;
        const char *test = dpy_gettxt("dpytune:51", dflt_test);
        bool ok = same("51", test, "Testen");
        ok &= same("57", dpy_gettxt("dpytune:57", dflt_reset), "Zur\xC3\xBC" "cksetzen");
        // Not translated: the caller's own default comes back.
        ok &= dpy_gettxt("dpytune:2", dflt_size) == dflt_size;   // no such message
        // Results stay valid and unchanged while other texts are looked up.
        for (int i = 1; i < 121; i++)
            dpy_gettxt(("dpytune:" + std::to_string(i)).c_str(), "x");
        ok &= dpy_gettxt("dpytune:51", dflt_test) == test;
        ok &= same("51 again", test, "Testen");
        return ok;
    }));
}

// The catalog is UTF-8; a locale with another character set gets the
// texts in its own (one byte per umlaut in Latin-1), or in ASCII when only
// the messages are German.
TEST(Catalog, TextsComeInTheLocalesCharacterSet)
{
    ASSERT_FALSE(german_locale_dir("ISO-8859-1").empty()) << "localedef failed";
    struct Case {
        const char *ctype;   // null: the German locale for everything
        const char *want;
    } cases[] = {{nullptr, "Zur\xFC" "cksetzen"}, {"C", "Zur?cksetzen"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ctype ? c.ctype : "de_DE.ISO-8859-1");
        EXPECT_TRUE(in_child([&] {
            if (!use_german("ISO-8859-1"))
                return false;
            if (c.ctype)
                setlocale(LC_CTYPE, c.ctype);
            const char *reset = dpy_gettxt("dpytune:57", dflt_reset);
            bool ok = same("57", reset, c.want);
            ok &= same("51", dpy_gettxt("dpytune:51", dflt_test), "Testen");
            ok &= dpy_gettxt("dpytune:57", dflt_reset) == reset;   // kept for the run
            return ok;
        }));
    }
}

TEST(Catalog, NlspathIsHonoured)
{
    ASSERT_FALSE(german_locale_dir().empty());
    // A catalog of its own, so the text shows which one was read.
    char dir[] = "/tmp/dpytest-nls-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string d = dir;
    ASSERT_EQ(system(("mkdir -p " + d + "/de && printf '$set 1\\n60 Abbruch\\n' > " + d +
                      "/m.msg && gencat " + d + "/de/dpytune.cat " + d + "/m.msg").c_str()),
              0);
    EXPECT_TRUE(in_child([&] {
        if (!use_german())
            return false;
        setenv("NLSPATH", (d + "/%l/%N.cat").c_str(), 1);
        return same("60", dpy_gettxt("dpytune:60", "Cancel"), "Abbruch");
    }));
    system(("rm -rf " + d).c_str());
}

TEST(Catalog, DefaultsWithoutACatalog)
{
    struct Case {
        const char *locale;
        const char *id;
    } cases[] = {
        {"C", "dpytune:51"},       {"C.UTF-8", "dpytune:51"}, {"de_DE.UTF-8", "dpytune"},
        {"de_DE.UTF-8", "dpytune:"}, {"de_DE.UTF-8", ":51"},    {"de_DE.UTF-8", "dpytune:5x"},
        {"de_DE.UTF-8", "other:51"}, {"de_DE.UTF-8", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + (c.id ? c.id : "(null)"));
        EXPECT_TRUE(in_child([&] {
            if (!strcmp(c.locale, "de_DE.UTF-8")) {
                if (!use_german())
                    return false;
            } else if (!setlocale(LC_ALL, c.locale)) {
                return false;
            }
            return dpy_gettxt(c.id, dflt_test) == dflt_test;
        }));
    }
}

// ------------------------------------------------------- privilege check

int run(const std::string &cmd)
{
    int st = system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

const std::string privcheck = DPYTEST_PRIVCHECK;

TEST(PrivCheck, AllowsRootOnly)
{
    // The same call the window makes, through the shell.
    std::string call = privcheck + " -t dpytune 2>/dev/null";
    if (getuid() == 0) {
        EXPECT_EQ(run(call), 0);
        EXPECT_NE(run("setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '" + call + "'"), 0);
    } else {
        EXPECT_NE(run(call), 0);
    }
    EXPECT_EQ(run(privcheck + " 2>/dev/null"), 2);                 // usage
    EXPECT_EQ(run(privcheck + " -x dpytune 2>/dev/null"), 2);
}

TEST(PrivCheck, CommandIsTheInstalledStandIn)
{
    std::string cmd = DtPrivCheckCommand;
    const std::string tail = "/dpytune-privcheck -t dpytune 2>/dev/null";
    ASSERT_GE(cmd.size(), tail.size());
    EXPECT_EQ(cmd.substr(0, 1), "/");
    EXPECT_EQ(cmd.substr(cmd.size() - tail.size()), tail);
}

} // namespace
