// dpytune-text on a board with two monitors connected (the simulated
// notebook: a panel on eDP-1, a monitor on HDMI-A-1): the questions per
// output, the layout's rules, the file of one block per output and the
// layout read back; with one of them connected the flow of one output.
#include "harness.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace texttest {
namespace {

// What a block of the saved file says.
struct Block {
    int width, height, depth;
    double mon_w, mon_h;
    std::string items;
};

std::vector<Block> Blocks(const std::string &path) {
    std::vector<Block> out;
    FILE *f = fopen(path.c_str(), "r");
    if (!f) return out;
    r_configfile_reset();
    int n = r_configfile(f, siscreens, 0);
    fclose(f);
    for (int i = 0; i < n; i++) {
        const ScreenConfig *c = siscreens[i].config;
        out.push_back({c->display_width, c->display_height, c->fb_depth, c->monitor_width,
                       c->monitor_height, c->info2vendorlib ? c->info2vendorlib : ""});
    }
    return out;
}

class Outputs : public TextSession {
protected:
    void SetUp() override {
        board_ = TEXT_TWO_OUTPUTS_BOARD;
        TextSession::SetUp();
        // The sample entry tells the Xorg bridge after a save; not here.
        std::string kms = xhome_ + "/lib/display/kms.vinfo";
        std::string text = read_file(kms);
        size_t at = text.find("VENDOR = \"Corvid Computing\"");
        ASSERT_NE(at, std::string::npos);
        at = text.find("POSTINSTALL_CMD = ", at);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, text.find('\n', at) - at, "POSTINSTALL_CMD = NONE");
        write_file(kms, text);
    }
};

// The panel in 1920x1080, the monitor in 1600x1200 left of it and the
// primary; saved untested.  Rows: the panel's list holds the modes it
// offers (row 8 is 1920x1080 in 65536 colours), the monitor's its own
// (row 17 is 1600x1200 at 60 Hz in 65536 colours).
const char kTwoOutputs[] =
    "4\ncorvid\n"
    "\n8\n\n"                        // eDP-1: on, its mode, at +0+0
    "\n17\nleft of edp-1\n"          // HDMI-A-1: on, its mode, left of the panel
    "HDMI-A-1\n"                     // the primary
    "17 in\nno\nyes\nyes\n";         // the primary's size, no test, save

TEST_F(Outputs, EachOutputAskedSavedAsItsBlockAndReadBack) {
    dpytest::Result r = Run({"--ignore-priv-check"}, std::string(kTwoOutputs) + "5\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("2 outputs are connected."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Output eDP-1: QEMU Monitor"), std::string::npos);
    EXPECT_NE(r.out.find("Switch HDMI-A-1 on? [yes]"), std::string::npos);
    // The layout as text: where each output ends up, and the whole screen.
    EXPECT_NE(r.out.find("  eDP-1     1920x1080 60 Hz, QEMU Monitor, at 0, 0 (+1600+0)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  HDMI-A-1  1600x1200 60 Hz, QEMU Monitor, left of eDP-1 (+0+0), primary"),
              std::string::npos);
    EXPECT_NE(r.out.find("Together: 3520x1200 pixels."), std::string::npos);
    EXPECT_NE(r.out.find("Saved; the previous configuration is the backup."), std::string::npos);

    // Screen 0 is the primary; each block its own mode and monitor size.
    std::vector<Block> b = Blocks(Config());
    ASSERT_EQ(b.size(), 2u) << read_file(Config());
    EXPECT_EQ(std::make_tuple(b[0].width, b[0].height, b[0].depth), std::make_tuple(1600, 1200, 16));
    EXPECT_EQ(b[0].items, "connector=HDMI-A-1,place=left-of:eDP-1");
    EXPECT_EQ(std::make_pair(b[0].mon_w, b[0].mon_h), std::make_pair(13.0, 10.0));
    EXPECT_EQ(std::make_tuple(b[1].width, b[1].height, b[1].depth), std::make_tuple(1920, 1080, 16));
    EXPECT_EQ(b[1].items, "connector=eDP-1,place=+0+0");
    EXPECT_EQ(read_file(Backup()), original_);
    ExpectNoGeneratedFile(r.pid);

    // A new run reads the whole layout back: shown with the configuration,
    // and the questions start from it.  (The board is named again: a file
    // of an entry whose chipset is STDVGA completes its block before the
    // configfile line, so the entry is not found by it.)
    dpytest::Result again = Run({"--ignore-priv-check"}, "1\n4\ncorvid\n");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_GE(Count(again.out, "  HDMI-A-1  1600x1200 60 Hz"), 3) << again.out;
    EXPECT_NE(again.out.find("Switch eDP-1 on? [yes]"), std::string::npos);
    EXPECT_EQ(read_file(Config()).find("DEFINE SCREEN 2"), std::string::npos);
}

// A layout the rules refuse is named in the user's words and set up again,
// or kept as it was; a place that is none is asked again.  Nothing is
// saved.
TEST_F(Outputs, RulesRefuseTheLayoutAndAskAgain) {
    dpytest::Result r = Run({"--ignore-priv-check"},
                            "4\ncorvid\n"
                            "\n\nright of hdmi-a-1\n"                  // round in a circle
                            "\n\nnorth\nright-of edp-1\n"              // a place that is none
                            "\n"                                       // the primary
                            "yes\n"                                    // again
                            "no\nno\n"                                 // both off
                            "no\n");                                   // not again
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("This layout cannot be used yet:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("No output is switched on. Switch on at least one."), std::string::npos);
    EXPECT_NE(r.out.find("Type right-of, left-of, above, below or same-as and another output "
                         "(eDP-1), or a position such as +1920+0."),
              std::string::npos);
    EXPECT_NE(r.out.find("go round in a circle"), std::string::npos);
    EXPECT_NE(r.out.find("The outputs stay as they were."), std::string::npos);
    ExpectUntouched();
}

// The panel switched off: the monitor alone, wherever it was placed by
// the panel, is at +0+0 and the primary, with no question about either;
// the panel's block says it is off.
TEST_F(Outputs, OneLeftOnIsPlacedAtTheOrigin) {
    dpytest::Result r = Run({"--ignore-priv-check"},
                            "4\ncorvid\n"
                            "no\n"                  // eDP-1 off
                            "\n17\n"                // HDMI-A-1: on, its mode, not placed
                            "17 in\nno\nyes\nyes\n5\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("This layout cannot be used yet:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Where is HDMI-A-1?"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Which output is the primary one?"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  HDMI-A-1  1600x1200 60 Hz, QEMU Monitor, at 0, 0, primary"),
              std::string::npos)
        << r.out;
    std::vector<Block> b = Blocks(Config());
    ASSERT_EQ(b.size(), 2u) << read_file(Config());
    EXPECT_EQ(b[0].items.find("connector=HDMI-A-1"), 0u) << b[0].items;
    EXPECT_EQ(b[0].items.find("place=left-of"), std::string::npos) << b[0].items;
    EXPECT_EQ(b[0].items.find("place=right-of"), std::string::npos) << b[0].items;
    EXPECT_EQ(b[1].items.find("connector=eDP-1"), 0u) << b[1].items;
    EXPECT_NE(b[1].items.find("state=off"), std::string::npos) << b[1].items;
}

// With only the panel connected, the flow of one output and the writer's
// file of one block, byte for byte.
TEST_F(Outputs, OneConnectedOutputKeepsTheFlowAndTheFile) {
    std::string board = read_file(TEXT_TWO_OUTPUTS_BOARD);
    const std::string hdmi = "output HDMI-A-1\n";
    size_t at = board.find(hdmi);
    ASSERT_NE(at, std::string::npos);
    board.replace(at, hdmi.size(), "output HDMI-A-1 disconnected\n");
    board_ = work_ + "/one-output.board";
    write_file(board_, board);
    setenv("DPYTUNE_BOARD", board_.c_str(), 1);

    dpytest::Result r = Run({"--ignore-priv-check"}, "4\ncorvid\n2\n17 in\nno\nyes\nyes\n5\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Outputs"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(Config()), Expected({"Corvid Computing", "CC-Notebook", 1, 2048, 13, 10}));
}

// The same flow typed on a terminal.
TEST_F(Outputs, TypedOnATerminal) {
    if (!fs::exists("/usr/bin/tmux")) GTEST_SKIP() << "tmux is not installed";
    Tmux tmux(work_, 110, 50);
    ASSERT_TRUE(tmux.start(CommandLine({"--ignore-priv-check"})));
    std::istringstream answers(kTwoOutputs);
    const char *questions[] = {
        "Choice [1]: ", "Board (", "Switch eDP-1 on? [yes]: ", "Mode of eDP-1", "Where is eDP-1?",
        "Switch HDMI-A-1 on? [yes]: ", "Mode of HDMI-A-1", "Where is HDMI-A-1?",
        "Which output is the primary one?", "Monitor size (", "Test these settings now?", "Save these settings now?", "Save them anyway?"};
    for (const char *q : questions) {
        std::string a;
        std::getline(answers, a);
        ASSERT_TRUE(tmux.wait_for(q)) << q << "\n" << tmux.screen();
        tmux.type(a);
    }
    ASSERT_TRUE(tmux.wait_for("Your changes will not take effect until you logout."))
        << tmux.screen();
    std::string screen = tmux.screen();
    EXPECT_NE(screen.find("Together: 3520x1200 pixels."), std::string::npos) << screen;
    ASSERT_TRUE(tmux.wait_for("Choice [1]: ", 2));
    tmux.type("5");
    EXPECT_EQ(tmux.wait_exit(), 0);
    EXPECT_EQ(Blocks(Config()).size(), 2u);
}

}  // namespace
}  // namespace texttest
