// The Test and Save flows of the real program, driven from the keyboard.
#include "harness.h"

#include <X11/keysym.h>
#include <filesystem>
#include <algorithm>
#include <csignal>
#include <sstream>

namespace fs = std::filesystem;

namespace e2e {
namespace {

class Flows : public Session {
protected:
    // All Choices, then the Larkspur board by type-ahead, then its mode
    // `downs` rows below the first.  Memory first: a mode picked while no
    // memory is stated asks for it.
    // The memory by its row; the mnemonic starts at the configured 2 MB
    // (row 2), which the board's unknown memory leaves selected.
    void ChooseLarkspur(int memory_row, int downs) {
        Screen &s = *screen_;
        s.Alt('v');
        s.Key('a');
        s.Alt('d');
        for (int i = memory_row; i < 2; i++) s.Key(XK_Left);
        for (int i = 2; i < memory_row; i++) s.Key(XK_Right);
        s.Key(XK_space);
        s.Alt('n');
        s.Key(XK_Down);
        s.Key('l');
        s.Key(XK_space);
        s.Alt('o');
        s.Key(XK_Down);
        for (int i = 0; i < downs; i++) s.Key(XK_Down);
        s.Key(XK_space);
    }
    // Return on a dialog that must come up; its window.
    Window Answer(const char *title, std::set<Window> skip = {}, KeySym key = XK_Return,
                  bool alt = false) {
        Window d = screen_->WaitDialog(title, skip);
        if (!d) return 0;
        screen_->Focus(d);
        screen_->Key(key, alt);
        return d;
    }
    bool WaitPicture(int timeout_ms = 25000) {
        for (int t = 0; t < timeout_ms; t += 100) {
            if (PngSize(Png()).first) return true;
            Sleep(100);
        }
        return false;
    }
    // Gives every vendor entry this value for the key.
    void SetEveryEntry(const std::string &key, const std::string &value) {
        auto edit = [&](const std::string &path) {
            std::istringstream in(ReadFile(path));
            std::string out;
            for (std::string line; std::getline(in, line);) {
                size_t k = line.find_first_not_of(" \t");
                if (k != std::string::npos && line.compare(k, key.size(), key) == 0) {
                    size_t eq = line.find_first_not_of(" \t", k + key.size());
                    if (eq != std::string::npos && line[eq] == '=')
                        line = line.substr(0, eq + 1) + " " + value;
                }
                out += line + "\n";
            }
            WriteFile(path, out);
        };
        for (auto &e : fs::recursive_directory_iterator(xhome_ + "/lib/display"))
            if (e.is_regular_file() && e.path().extension() == ".vinfo") edit(e.path());
        edit(xhome_ + "/lib/display/VendorInfo");
    }
    int Lines(const std::string &path) {
        std::string t = ReadFile(path);
        return (int)std::count(t.begin(), t.end(), '\n');
    }
};

const Choice kLarkspur1MB{"Larkspur Micro", "LM-22E", 1, 1024, 13, 10};

// The whole way with the keyboard only: choose, test, see the picture,
// save, confirm the notice, leave.
TEST_F(Flows, KeyboardChooseTestSaveAndLeave) {
    pid_t pid = Start();
    Window main = Main();
    ASSERT_TRUE(main);
    ChooseLarkspur(1, 1);

    keys::Test(*screen_);
    Window test = Answer(kTest);
    ASSERT_TRUE(test) << "no test dialog";
    // The detected chip (an unknown VGA) does not fit the board's chipset.
    Window warning = Answer(kTest, {test});
    ASSERT_TRUE(warning) << "no chipset warning";
    ASSERT_TRUE(WaitPicture()) << "the software module drew nothing";
    EXPECT_EQ(PngSize(Png()), std::make_pair(640u, 480u));
    ASSERT_TRUE(screen_->WaitGone(warning, 20000));
    EXPECT_TRUE(Running(pid));
    // The confirmed test is reported; OK closes the report.
    Window confirmed = Answer(kTest);
    ASSERT_TRUE(confirmed) << "nothing said after the confirmed test";
    ASSERT_TRUE(screen_->WaitGone(confirmed));

    screen_->Focus(main);
    keys::Save(*screen_);
    Window logout = Answer(kSave);
    ASSERT_TRUE(logout) << "no logout notice";
    ASSERT_TRUE(screen_->WaitGone(logout));
    EXPECT_TRUE(Running(pid)) << "OK of the notice ends only a save from the exit dialog";

    std::string generated = "/tmp/QUORCONFIG." + std::to_string(pid);
    EXPECT_TRUE(Exists(generated));
    screen_->Focus(main);
    keys::Cancel(*screen_);
    EXPECT_EQ(WaitExit(pid, 5000), 0) << Err(pid);

    std::string fs_expected;
    EXPECT_EQ(ReadFile(Config()), Expected(kLarkspur1MB, &fs_expected));
    EXPECT_EQ(ReadFile(Backup()), original_);
    EXPECT_EQ(ReadFile(xhome_ + "/lib/fs/config"), fs_expected);
    EXPECT_FALSE(Exists(generated)) << "Cancel after a save removes the generated file";
}

// A monitor that reports its modes (QEMU's EDID on the board) does not list
// the configured 1024x768 at 70 Hz: a warning follows the test dialog (the
// detected Vision864 fits the configured board, so no chipset warning);
// its Cancel tests nothing, its Continue tests anyway.
TEST_F(Flows, MonitorWarningBeforeATestOfAnUnlistedMode) {
    Launch how;
    how.board = "../../gui/boards/s3-vision864-monitor.board";   // the window tests' board
    pid_t pid = Start(how);
    Window main = Main();
    ASSERT_TRUE(main);
    screen_->Shot("e2e-window-monitor");
    for (bool go : {false, true}) {
        SCOPED_TRACE(go ? "Continue" : "Cancel");
        screen_->Focus(main);
        keys::Test(*screen_);
        Window test = Answer(kTest);
        ASSERT_TRUE(test) << "no test dialog";
        Window monitor = screen_->WaitDialog(kTest, {test});
        ASSERT_TRUE(monitor) << "no monitor warning";
        Sleep(300);
        EXPECT_FALSE(Exists(Png())) << "tested before the monitor warning was answered";
        screen_->Shot(go ? "e2e-monitor-warning" : "e2e-monitor-warning-cancel");
        screen_->Focus(monitor);
        screen_->Key(go ? XK_Return : XK_Escape);
        if (!go) {
            ASSERT_TRUE(screen_->WaitGone(monitor));
            Sleep(500);
            EXPECT_FALSE(Exists(Png())) << "Cancel tested";
        } else {
            ASSERT_TRUE(WaitPicture()) << "the software module drew nothing";
            EXPECT_EQ(PngSize(Png()), std::make_pair(1024u, 768u));
            ASSERT_TRUE(screen_->WaitGone(monitor, 20000));
            Window confirmed = Answer(kTest);
            ASSERT_TRUE(confirmed) << "nothing said after the confirmed test";
            ASSERT_TRUE(screen_->WaitGone(confirmed));
        }
    }
    screen_->Focus(main);
    keys::Cancel(*screen_);
    EXPECT_EQ(WaitExit(pid, 5000), 0) << Err(pid);
    ExpectUntouched();
}

// Leaving with unsaved changes asks first; No changes nothing, Yes saves.
struct ExitCase {
    const char *name;
    KeySym leave;        // Escape, or the Cancel mnemonic with Alt
    bool alt;
    bool yes;
    friend void PrintTo(const ExitCase &c, std::ostream *os) { *os << c.name; }
};

class ExitDialog : public Flows, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitDialog, AsksBeforeLeaving) {
    const ExitCase &c = GetParam();
    pid_t pid = Start();
    Window main = Main();
    ASSERT_TRUE(main);
    ChooseLarkspur(2, 0);
    screen_->Focus(main);
    screen_->Key(c.leave, c.alt);
    Window exit_dialog = Answer(kCancel, {}, c.yes ? 'y' : 'n', true);
    ASSERT_TRUE(exit_dialog) << "no exit dialog";
    if (!c.yes) {
        EXPECT_EQ(WaitExit(pid, 5000), 0) << Err(pid);
        ExpectUntouched();
        return;
    }
    // Untested after the change of board: the untested-save question first.
    Window untested = Answer(kSave);
    ASSERT_TRUE(untested);
    Window logout = Answer(kSave, {untested});
    ASSERT_TRUE(logout) << "no logout notice";
    EXPECT_EQ(WaitExit(pid, 5000), 0) << "OK of the notice ends a save begun by Yes";
    EXPECT_EQ(ReadFile(Config()), Expected({"Larkspur Micro", "LM-22E", 0, 2048, 13, 10}));
    EXPECT_EQ(ReadFile(Backup()), original_);
}

INSTANTIATE_TEST_SUITE_P(Leave, ExitDialog,
                         ::testing::Values(ExitCase{"EscapeNo", XK_Escape, false, false},
                                           ExitCase{"CancelNo", 'c', true, false},
                                           ExitCase{"EscapeYes", XK_Escape, false, true},
                                           ExitCase{"CancelYes", 'c', true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Flows, SaveUntestedAnyway) {
    pid_t pid = Start();
    Window main = Main();
    ASSERT_TRUE(main);
    ChooseLarkspur(1, 1);
    keys::Save(*screen_);
    Window untested = Answer(kSave);
    ASSERT_TRUE(untested) << "no untested-save question";
    Window logout = Answer(kSave, {untested});
    ASSERT_TRUE(logout) << "no logout notice";
    EXPECT_FALSE(Exists(Png())) << "nothing was tested";
    screen_->Focus(main);
    keys::Cancel(*screen_);
    EXPECT_EQ(WaitExit(pid, 5000), 0);
    EXPECT_EQ(ReadFile(Config()), Expected(kLarkspur1MB));
    EXPECT_EQ(ReadFile(Backup()), original_);
}

// The width typed with real keys, in a UTF-8 locale, with the input method
// the window opens without a compose table; the commands the window starts
// do not inherit that.
TEST_F(Flows, TypedWidthIsSaved) {
    std::string env = work_ + "/env";
    SetEveryEntry("PREINSTALL_CMD", "\"env > " + env + "\"");
    Launch how;
    how.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    pid_t pid = Start(how);
    Window main = Main();
    ASSERT_TRUE(main);
    ChooseLarkspur(1, 1);
    Screen &s = *screen_;
    s.Alt('z');
    s.Key(XK_Down);
    for (int i = 0; i < 10; i++) s.Key(XK_Down);     // to "Other", the last size
    s.Key(XK_space);
    s.Alt('w');
    for (KeySym k : {XK_BackSpace, XK_Delete})      // the field, emptied
        for (int i = 0; i < 3; i++) s.Key(k);
    s.Keys({XK_1, XK_7, XK_Return});
    keys::Save(s);
    Window untested = Answer(kSave);
    ASSERT_TRUE(untested) << "no untested-save question";
    ASSERT_TRUE(Answer(kSave, {untested})) << "no logout notice";
    s.Focus(main);
    keys::Cancel(s);
    EXPECT_EQ(WaitExit(pid, 5000), 0) << Err(pid);
    EXPECT_EQ(ReadFile(Config()), Expected({"Larkspur Micro", "LM-22E", 1, 1024, 17, 10}));
    std::string seen = ReadFile(env);
    EXPECT_NE(seen.find("LANG=C.UTF-8"), std::string::npos) << "the pre-install command did not run";
    EXPECT_EQ(seen.find("XCOMPOSEFILE"), std::string::npos);
}

TEST_F(Flows, SaveUntestedTestsFirstThenSaves) {
    pid_t pid = Start();
    Window main = Main();
    ASSERT_TRUE(main);
    ChooseLarkspur(1, 1);
    keys::Save(*screen_);
    Window untested = Answer(kSave, {}, 't', true);     // its Test button
    ASSERT_TRUE(untested);
    Window test = Answer(kTest);
    ASSERT_TRUE(test) << "no test dialog";
    Window warning = Answer(kTest, {test});
    ASSERT_TRUE(warning) << "no chipset warning";
    ASSERT_TRUE(WaitPicture());
    Window after = Answer(kSave, {untested}, XK_Return, false);
    ASSERT_TRUE(after) << "no save-after-test question";
    Window logout = Answer(kSave, {untested, after});
    ASSERT_TRUE(logout) << "no logout notice";
    ASSERT_TRUE(screen_->WaitGone(logout));
    // Its Test button leaves the untested-save question up; close it.
    ASSERT_TRUE(screen_->Viewable(untested));
    screen_->Focus(untested);
    screen_->Key(XK_Escape);
    ASSERT_TRUE(screen_->WaitGone(untested));
    screen_->Focus(main);
    keys::Cancel(*screen_);
    EXPECT_EQ(WaitExit(pid, 5000), 0);
    EXPECT_EQ(ReadFile(Config()), Expected(kLarkspur1MB));
    EXPECT_EQ(ReadFile(Backup()), original_);
}

// The vendor's commands: a failing pre- or post-install command ends the
// program with status 1 before anything is installed; a test command other
// than "builtin" runs through the shell instead of the built-in test.
struct CommandCase {
    const char *name;
    const char *key;
    const char *message;   // null: the test-command case
    friend void PrintTo(const CommandCase &c, std::ostream *os) { *os << c.name; }
};

class VendorCommand : public Flows, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(VendorCommand, RunsThroughTheShell) {
    const CommandCase &c = GetParam();
    std::string marker = work_ + "/ran";
    SetEveryEntry(c.key, "\"echo ran > " + marker + "; exit " + (c.message ? "3" : "0") + "\"");
    pid_t pid = Start();
    Window main = Main();
    ASSERT_TRUE(main);
    ChooseLarkspur(1, 1);
    if (c.message) {
        keys::Save(*screen_);
        Answer(kSave);      // untested: save anyway
        EXPECT_EQ(WaitExit(pid, 10000), 1);
        EXPECT_NE(Err(pid).find(std::string(c.message) + "\n"), std::string::npos) << Err(pid);
        EXPECT_TRUE(Exists(marker));
        ExpectUntouched();
        return;
    }
    keys::Test(*screen_);
    Window test = Answer(kTest);
    ASSERT_TRUE(test);
    Answer(kTest, {test});  // the chipset warning
    for (int i = 0; i < 100 && !Exists(marker); i++)
        Sleep(100);
    EXPECT_TRUE(Exists(marker)) << "the vendor's test command did not run";
    EXPECT_FALSE(Exists(Png())) << "the built-in test ran instead";
    // It counts as tested: Save goes straight to the notice.
    screen_->Focus(main);
    keys::Save(*screen_);
    Window logout = Answer(kSave);
    ASSERT_TRUE(logout);
    screen_->Focus(main);
    keys::Cancel(*screen_);
    EXPECT_EQ(WaitExit(pid, 5000), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, VendorCommand,
    ::testing::Values(
        CommandCase{"PreinstallFails", "PREINSTALL_CMD", "Error Vendor's PREINSTALL command failed"},
        CommandCase{"PostinstallFails", "POSTINSTALL_CMD", "Error Vendor's POSTINSTALL command failed"},
        CommandCase{"OwnTestCommand", "TEST_CMD", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// The pre-install command runs before the first test or save of an entry
// only; the standard VGA needs no chipset warning.
TEST_F(Flows, PreinstallOnceAndNoWarningForStandardVga) {
    std::string pre = work_ + "/pre", tests = work_ + "/tests";
    SetEveryEntry("PREINSTALL_CMD", "\"echo p >> " + pre + "\"");
    SetEveryEntry("TEST_CMD", "\"echo t >> " + tests + "\"");
    Start();
    Window main = Main();
    ASSERT_TRUE(main);
    screen_->Alt('a');      // Standard VGA
    for (int round = 1; round <= 2; round++) {
        screen_->Focus(main);
        keys::Test(*screen_);
        Window test = Answer(kTest);
        ASSERT_TRUE(test);
        EXPECT_EQ(screen_->WaitDialog(kTest, {test}, 1500), 0u) << "a chipset warning for STDVGA";
        for (int i = 0; i < 50 && Lines(tests) < round; i++)
            Sleep(100);
        EXPECT_EQ(Lines(tests), round);
    }
    screen_->Focus(main);
    keys::Save(*screen_);
    if (Window q = screen_->WaitDialog(kSave, {}, 3000); q && !Exists(Backup())) {
        screen_->Focus(q);
        screen_->Key(XK_Return);
    }
    for (int i = 0; i < 50 && !Exists(Backup()); i++)
        Sleep(100);
    EXPECT_TRUE(Exists(Backup()));
    EXPECT_EQ(Lines(pre), 1) << "the pre-install command ran again";
    EXPECT_EQ(ReadFile(Backup()), original_);
}

}  // namespace
}  // namespace e2e
