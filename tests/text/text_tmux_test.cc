// dpytune-text on a terminal: a tmux pane, keys typed into it and its
// screen read back, as a user at a text console or over ssh sees it.
#include "harness.h"

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace texttest {
namespace {

class Terminal : public TextSession {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/bin/tmux")) GTEST_SKIP() << "tmux is not installed";
        TextSession::SetUp();
        tmux_ = std::make_unique<Tmux>(work_, 100, 50);
    }
    void TearDown() override {
        if (tmux_ && HasFailure()) std::cerr << "---- the pane ----\n" << tmux_->screen();
        tmux_.reset();
        TextSession::TearDown();
    }
    // Starts the program; true once it asks for the first menu item.
    bool Start(const std::vector<std::string> &args = {"--ignore-priv-check"},
               const std::string &prefix = "") {
        return tmux_->start(prefix + CommandLine(args)) && tmux_->wait_for("Choice [1]: ");
    }
    // Types an answer once the question has been asked (for the n-th time).
    bool Answer(const std::string &question, const std::string &answer, int times = 1,
                int timeout_ms = 15000) {
        if (!tmux_->wait_for(question, times, timeout_ms)) return false;
        tmux_->type(answer);
        return true;
    }
    std::unique_ptr<Tmux> tmux_;
};

std::vector<std::string> Lines(const std::string &s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The headings sit in the middle of the pane over a rule of their width;
// a wrong answer is named and the question comes again; Ctrl-D on an
// empty line quits without changes.
TEST_F(Terminal, CentredHeadingsRefusedAnswerAndEndOfInput) {
    ASSERT_TRUE(Start());
    std::vector<std::string> lines = Lines(tmux_->screen());
    const std::string title = "Screenwright (text mode)";
    const std::string indent((tmux_->width() - (int)title.size()) / 2, ' ');
    bool found = false;
    for (size_t i = 0; i + 1 < lines.size(); i++)
        if (lines[i] == indent + title) {
            found = true;
            EXPECT_EQ(lines[i + 1], indent + std::string(title.size(), '='));
        }
    EXPECT_TRUE(found) << "no centred title";

    tmux_->type("6");
    ASSERT_TRUE(tmux_->wait_for("Type a number from 1 to 5."));
    ASSERT_TRUE(tmux_->wait_for("Choice [1]: ", 2));
    tmux_->key("C-d");
    ASSERT_TRUE(tmux_->wait_for("End of input: quitting without changes."));
    EXPECT_EQ(tmux_->wait_exit(), 0);
    ExpectUntouched();
}

// Standard VGA and back again, through the menu.
TEST_F(Terminal, RestoreStandardVgaThenGoBack) {
    ASSERT_TRUE(Start());
    tmux_->type("2");
    ASSERT_TRUE(Answer("The current one becomes the backup. [no]: ", "y"));
    ASSERT_TRUE(tmux_->wait_for("The standard VGA configuration is installed"));
    EXPECT_EQ(read_file(Config()), read_file(Ini()));
    EXPECT_EQ(read_file(Backup()), original_);
    ASSERT_TRUE(tmux_->wait_for("  Board:                  Standard VGA"));

    ASSERT_TRUE(Answer("Choice [1]: ", "3", 2));
    ASSERT_TRUE(Answer("becomes the backup. [no]: ", "yes"));
    ASSERT_TRUE(tmux_->wait_for("The previous configuration is installed"));
    EXPECT_EQ(read_file(Config()), original_);
    EXPECT_EQ(read_file(Backup()), read_file(Ini()));
    ASSERT_TRUE(tmux_->wait_for("  Board:                  Kestrel Imaging", 2));
    ASSERT_TRUE(Answer("Choice [1]: ", "5", 3));
    EXPECT_EQ(tmux_->wait_exit(), 0);
}

// Quit while a choice is unsaved asks first: No leaves everything as it
// was; Yes saves (after the question for an untested choice) and leaves.
// The Yes way tests on the simulated console first, where the user presses
// Y on the test screen: the choice is tested, so Yes saves at once.
TEST_F(Terminal, QuitAsksWhileUnsaved) {
    sim_console_ = "key=y@0.3";
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        if (yes) tmux_ = std::make_unique<Tmux>(work_, 100, 50);
        ASSERT_TRUE(Start());
        tmux_->type("4");
        ASSERT_TRUE(Answer("start of a vendor name) [3]: ", "lark"));
        ASSERT_TRUE(Answer("Mode (a number) [1]: ", "2"));
        ASSERT_TRUE(Answer("or Other) [17 in]: ", ""));
        ASSERT_TRUE(Answer("(1/2, 1, 2, 3, 4) [2]: ", "1"));
        ASSERT_TRUE(Answer("Test these settings now? [yes]: ", yes ? "" : "no"));
        if (yes) {
            ASSERT_TRUE(Answer("Do you wish to continue with the test? [no]: ", "y"));
            ASSERT_TRUE(tmux_->wait_for("The test was confirmed.", 1, 40000));
            EXPECT_EQ(dpytest::png_size(Png()), std::make_pair(640u, 480u));
        }
        // After a confirmed test saving is the default; not now.
        ASSERT_TRUE(yes ? Answer("Save these settings now? [yes]: ", "no")
                        : Answer("Save these settings now? [no]: ", ""));
        ASSERT_TRUE(Answer("Choice [1]: ", "5", 2));
        ASSERT_TRUE(Answer("Do you want to save your changes before exiting? [yes]: ",
                           yes ? "" : "n"));
        EXPECT_EQ(tmux_->wait_exit(), 0);
        if (!yes) {
            ExpectUntouched();
            continue;
        }
        EXPECT_EQ(read_file(Config()), Expected({"Larkspur Micro", "LM-22E", 1, 1024, 13, 10}));
        EXPECT_EQ(read_file(Backup()), original_);
    }
}

// A user the privilege check refuses may look only.
TEST_F(Terminal, ViewOnlyForARefusedUser) {
    std::string prefix;
    if (geteuid() == 0) prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups -- ";
    ASSERT_TRUE(Start({}, prefix));
    std::string s = tmux_->screen();
    EXPECT_NE(s.find("View only: the privilege check refused changes."), std::string::npos);
    EXPECT_NE(s.find("  1  Show the current configuration"), std::string::npos);
    EXPECT_NE(s.find("  5  Quit"), std::string::npos);
    EXPECT_EQ(s.find("Restore the standard VGA configuration"), std::string::npos);
    tmux_->type("2");
    ASSERT_TRUE(tmux_->wait_for("This is not available in view-only mode."));
    ASSERT_TRUE(Answer("Choice [1]: ", "5", 2));
    EXPECT_EQ(tmux_->wait_exit(), 0);
    ExpectUntouched();
}

}  // namespace
}  // namespace texttest
