// Driving the real dpytune program as a user would: a private Xvfb with
// twm, a scratch X home copied from the sample one, a simulated board and
// console, XTest keys, and what can be seen from outside: windows, files,
// output and the exit status.
#ifndef DPY_E2E_HARNESS_H
#define DPY_E2E_HARNESS_H

#include "testx.h"
#include "helpers.h"

#include <X11/Xlib.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

// Whole files, read and written as the configuration tests do.
inline constexpr auto &ReadFile = dpytest::read_file;
inline constexpr auto &WriteFile = dpytest::write_file;
bool Exists(const std::string &path);
inline constexpr auto &ReplaceInTree = dpytest::replace_in_tree;
inline constexpr auto &PngSize = dpytest::png_size;
// Runs a shell command; its exit status.
int Shell(const std::string &cmd);
void Sleep(int ms);

// Titles of the window's dialogs.
inline constexpr char kTest[] = "Screenwright: Test";
inline constexpr char kSave[] = "Screenwright: Save";
inline constexpr char kCancel[] = "Screenwright: Cancel";

struct WindowInfo {
    Window id;
    std::string name;       // WM_NAME
    std::string res_name;   // WM_CLASS name
    bool viewable;
};

// One X display the program runs on, seen through a connection of our own.
class Screen {
public:
    explicit Screen(const std::string &display);
    ~Screen();
    Display *dpy() const { return dpy_; }
    const std::string &name() const { return name_; }

    std::vector<WindowInfo> Windows();
    // The program's main window ("dpytune" shell), viewable; 0 on timeout.
    Window WaitMain(int timeout_ms = 15000);
    // A viewable window with this title that is none of those in skip.
    Window WaitDialog(const std::string &title, const std::set<Window> &skip = {},
                      int timeout_ms = 15000);
    bool WaitGone(Window w, int timeout_ms = 10000);
    bool Viewable(Window w);
    // The ICCCM state the window manager set: 1 normal, 3 iconic, 0 none.
    long WmState(Window w);
    // Pointer into the window and the keyboard focus onto it.
    void Focus(Window w);
    // One key, with Alt held around it (pressed first, released last, with
    // pauses Motif needs to see the modifier).
    void Key(KeySym sym, bool alt = false);
    void Alt(KeySym sym) { Key(sym, true); }
    void Keys(const std::vector<KeySym> &syms);
    void SendMessage(Window w, const char *type, const char *data0);
    std::string Shot(const std::string &name);

private:
    Display *dpy_;
    std::string name_;
};

struct Launch {
    std::string board = "vga-plain.board";  // file under the board folder
    bool may_edit = true;                   // -xrm ignorePrivChk
    std::vector<std::string> xrm;           // further resource lines
    std::string display;                    // default: the session's
    uid_t uid = 0;                          // run as this user when not 0
    // The simulated console's settings: by default the user who watches the
    // test screen presses Y half a second after it asks.
    std::string sim_console = "key=y@0.5";
    // Further environment, NAME=value each.
    std::vector<std::string> env;
};

// One choice in the window, for computing the file it must save.
using Choice = dpytest::SavedChoice;

class Session : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    pid_t Start(const Launch &how = Launch());
    // Exit status (128 + signal for a signal), -1 when still running.
    int WaitExit(pid_t pid, int timeout_ms = 15000);
    bool Running(pid_t pid);
    std::string Out(pid_t pid) { return ReadFile(out_[pid]); }
    std::string Err(pid_t pid) { return ReadFile(err_[pid]); }

    std::string Config() const { return xhome_ + "/defaults/Quorconfig"; }
    std::string Backup() const { return Config() + ".bak"; }
    // Where the software display module writes its picture.
    std::string Png() const { return work_ + "/dpysoft.png"; }
    // The configuration make_configfile writes for this choice, computed in
    // a fresh copy of the sample X home.
    std::string Expected(const Choice &c, std::string *fs_config = nullptr);

    // The main window of a started program, focused.
    Window Main();
    // The configuration as copied, and no backup made.
    void ExpectUntouched();

    std::unique_ptr<testx::Xvfb> x_;
    std::unique_ptr<Screen> screen_;
    std::string work_;      // scratch folder of this test
    std::string xhome_;     // the program's X home inside it
    std::string original_;  // the configuration as copied
    std::map<pid_t, std::string> out_, err_;
    std::vector<pid_t> started_;   // running or not yet reaped
    std::vector<pid_t> launched_;  // every start, for the files each one leaves
};

// Keys of the window, in one place.
namespace keys {
inline void Test(Screen &s) { s.Alt('t'); }
inline void Save(Screen &s) { s.Alt('s'); }
inline void Cancel(Screen &s) { s.Alt('c'); }
}  // namespace keys

}  // namespace e2e

#endif
