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

// A line the data layer prints as it is (the sample's missing include),
// not the front end's.
bool DataLayerLine(const std::string &line) {
    return line.rfind("Cannot open Vendor database file : ", 0) == 0;
}

std::string trim_left(const std::string &s) {
    size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b);
}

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
        ASSERT_TRUE(Answer("or monitor name) [1]: ", "2"));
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

// On an 80x25 console: the 78 modes of a board come a page at a time, so
// that the question and the titles stay on the screen; + turns the page; a
// size narrows the list; no line is wider than the terminal, so nothing
// wraps in the middle of a word.
// The end of the mode question on 80 columns, where it wraps.
const char kModeQuestionEnd[] = "or monitor name)\n[1]: ";

TEST_F(Terminal, LongListsArePagedAndNarrowedOnAConsole) {
    tmux_ = std::make_unique<Tmux>(work_, 80, 25);
    ASSERT_TRUE(Start());
    tmux_->type("4");
    ASSERT_TRUE(Answer("start of a vendor name) [3]: ", "aur"));
    ASSERT_TRUE(tmux_->wait_for("Rows 1 to 18 of 78"));
    ASSERT_TRUE(tmux_->wait_for(kModeQuestionEnd));
    std::string shown = tmux_->visible();
    for (const char *text : {"Model", "Resolution", " 1 AG-KMS", "18 AG-KMS"})
        EXPECT_NE(shown.find(text), std::string::npos) << text;
    EXPECT_EQ(shown.find("19 AG-KMS"), std::string::npos);

    tmux_->type("+");
    ASSERT_TRUE(tmux_->wait_for("Rows 19 to 36 of 78"));
    ASSERT_TRUE(tmux_->wait_for(kModeQuestionEnd, 2));
    shown = tmux_->visible();
    EXPECT_NE(shown.find("19 AG-KMS"), std::string::npos);
    EXPECT_NE(shown.find("36 AG-KMS"), std::string::npos);

    tmux_->type("1280x1024");
    ASSERT_TRUE(tmux_->wait_for("Several modes match \"1280x1024\""));
    shown = tmux_->visible();
    // The answer, six rows and the line under them.
    EXPECT_EQ(Count(shown, "1280x1024"), 8) << shown;
    EXPECT_EQ(Count(shown, "1024x768"), 0);
    tmux_->type("1024");
    ASSERT_TRUE(tmux_->wait_for("Several modes match \"1024\""));
    tmux_->type("1280x1024  MULTISYNC_75");   // no row starts so: nothing matches
    ASSERT_TRUE(tmux_->wait_for("No mode matches"));
    ASSERT_TRUE(Answer(kModeQuestionEnd, "-", 5));
    ASSERT_TRUE(tmux_->wait_for("Rows 1 to 18 of 78", 2));
    ASSERT_TRUE(Answer(kModeQuestionEnd, "-", 6));
    ASSERT_TRUE(tmux_->wait_for("These are the first rows; + shows the next ones."));
    ASSERT_TRUE(Answer(kModeQuestionEnd, "40", 7));
    ASSERT_TRUE(tmux_->wait_for("or Other) [17 in]: "));
    tmux_->key("C-d");
    EXPECT_EQ(tmux_->wait_exit(), 0);

    for (const std::string &line : Lines(tmux_->screen()))
        if (!DataLayerLine(line)) {
            EXPECT_LE(line.size(), 80u) << "wider than the terminal: " << line;
        }
    ExpectUntouched();
}

// Text too wide for the terminal wraps at blanks, under its own indent.
TEST_F(Terminal, WideLinesWrapAtWordBoundaries) {
    SetEntryKey("Larkspur Micro", "DESCRIPTION",
                "\"Larkspur Micro LM-22E with an unusually long description that goes on "
                "past the edge of the terminal\"");
    tmux_ = std::make_unique<Tmux>(work_, 60, 40);
    ASSERT_TRUE(Start());
    tmux_->type("4");
    ASSERT_TRUE(tmux_->wait_for("start of a vendor name) [3]: "));
    std::vector<std::string> lines = Lines(tmux_->screen());
    bool found = false;
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        if (!DataLayerLine(lines[i])) {
            EXPECT_LE(lines[i].size(), 60u) << lines[i];
        }
        if (lines[i].find("Larkspur Micro LM-22E") == std::string::npos) continue;
        found = true;
        // The words are whole on both sides of the break.
        std::string joined = lines[i] + " " + trim_left(lines[i + 1]);
        EXPECT_NE(joined.find("with an unusually long description"), std::string::npos) << joined;
        EXPECT_EQ(lines[i].back() == ' ', false);
    }
    EXPECT_TRUE(found);
    tmux_->key("C-d");
    EXPECT_EQ(tmux_->wait_exit(), 0);
}

}  // namespace
}  // namespace texttest
