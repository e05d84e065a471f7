// Running an installation's programs as an administrator would: shared by
// the test of a staged install (cmake --install into a DESTDIR) and the test
// of the Debian package installed with apt-get.
#ifndef DPY_TESTS_INSTALL_SUPPORT_H
#define DPY_TESTS_INSTALL_SUPPORT_H

#include <gtest/gtest.h>

#include "helpers.h"

#include <string>
#include <vector>

namespace installtest {

// Where an installation's parts are now.
struct Layout {
    std::string prefix;   // <DESTDIR><prefix>, or /usr
    std::string xt_dir;   // the folder of app-defaults/ (/etc/X11 for /usr)
    std::string module_dir;
    std::string bin() const { return prefix + "/bin"; }
    std::string sbin() const { return prefix + "/sbin"; }
    std::string doc() const { return prefix + "/share/doc/dpytune"; }
    std::string data() const { return prefix + "/share/dpytune"; }
    std::string board(const char *name) const { return data() + "/boards/" + name + ".board"; }
};

using dpytest::output_of;
using dpytest::sh_word;

// A scratch copy of the installed sample X home, the software module's
// picture going to <dir>/picture.png.
std::string copy_sample_xhome(const Layout &l, const dpytest::TempDir &dir);

// Each runs one installed program on the simulated hardware (env: further
// NAME=value words for env(1)) and checks what it shows.
void expect_cardscan(const Layout &l);
void expect_dpyconf(const Layout &l, const std::string &xhome);
void expect_modeshow(const Layout &l, const std::string &xhome, const std::string &png);
// The window under a private Xvfb: Xt finds its app-defaults, it comes
// up, Test is open to root (the privilege check found), and in German its
// exit dialog has the catalog's title (the catalog found).  With xhome ""
// it starts as pkexec starts it: in an environment of nothing but the
// display, PATH and the locale (and the installed simulated board), so
// that it must find its X home by itself.
void expect_window(const Layout &l, const std::string &xhome, const std::vector<std::string> &env);
// The window and dpytune-text on an X home that is not there: one line on
// standard error naming it and QUORHOME, the window's in a dialog, status 255.
void expect_missing_xhome(const Layout &l, const std::vector<std::string> &env);
// Every manual page renders at 80 columns without a warning.
void expect_man_pages(const std::vector<std::string> &pages);

} // namespace installtest

#endif
