// Driving the real dpytune-text as a user would: with piped input, and in
// a tmux pane (keys typed, the screen read back).  Each test has a scratch
// X home copied from the sample one, the simulated S3 Vision864 board and
// the simulated console with the software display module.
#ifndef DPY_TEXT_HARNESS_H
#define DPY_TEXT_HARNESS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers.h"

namespace texttest {

using dpytest::read_file;
using dpytest::write_file;

// A tmux server of its own (socket in the test's folder) with one pane.
class Tmux {
public:
    Tmux(const std::string &dir, int width, int height);
    ~Tmux();
    Tmux(const Tmux &) = delete;
    Tmux &operator=(const Tmux &) = delete;

    // Runs the shell command line in the pane; false when tmux fails.
    bool start(const std::string &command);
    // Types the text and Return.
    void type(const std::string &text);
    // Presses one key by its tmux name ("C-d", "Enter").
    void key(const std::string &name);
    // The pane, history included, lines joined where they wrapped.
    std::string screen();
    // Only what the pane shows now, lines joined where they wrapped.
    std::string visible();
    // The screen once it holds the text the given number of times (or
    // more); false after the timeout.
    bool wait_for(const std::string &text, int times = 1, int timeout_ms = 15000);
    // The program's exit status once it has ended, -1 after the timeout.
    int wait_exit(int timeout_ms = 15000);
    int width() const { return width_; }

private:
    dpytest::Result tmux(const std::vector<std::string> &args);
    std::string socket_, conf_;
    int width_, height_;
};

class TextSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program with piped input (as the user root unless uid is given,
    // then through setpriv), to its end.
    dpytest::Result Run(const std::vector<std::string> &args, const std::string &input,
                        uid_t uid = 0);
    // The shell command line that starts the program with this session's
    // environment.
    std::string CommandLine(const std::vector<std::string> &args) const;

    std::string Config() const { return xhome_ + "/defaults/Quorconfig"; }
    std::string Backup() const { return Config() + ".bak"; }
    std::string Ini() const { return Config() + ".ini"; }
    std::string FontServer() const { return xhome_ + "/lib/fs/config"; }
    std::string Png() const { return work_ + "/dpysoft.png"; }
    // What a save of the choice must write (and the font server's file).
    std::string Expected(const dpytest::SavedChoice &c, std::string *fs_config = nullptr);
    // The configuration as copied, and no backup.
    void ExpectUntouched();
    // The generated file of a finished run is gone.
    void ExpectNoGeneratedFile(pid_t pid);
    // Gives one vendor entry of the root database this value for a key.
    void SetEntryKey(const std::string &vendor, const std::string &key,
                     const std::string &value);

    std::string work_, xhome_, original_;
    // The simulated board: SetUp puts it in DPYTUNE_BOARD, CommandLine
    // names it.
    std::string board_ = TEXT_BOARD;
    // The simulated console's settings, for instance the user's answer on
    // the test screen ("key=y@0.3"); none: nobody answers.
    std::string sim_console_;
};

// How often needle occurs in haystack.
int Count(const std::string &haystack, const std::string &needle);

} // namespace texttest

#endif
