// Debian's Xorg obeys what dpytune-xorg writes: for each saved
// configuration of the table, and after the window's Save on a board whose
// post-install command is dpytune-xorg.  Xorg reports 96 dpi whatever the
// DisplaySize, so the monitor size is not checked here.
#include "harness.h"
#include "zephyr.h"

#include <X11/keysym.h>

namespace xorgtest {
namespace {

const std::string kProgram = DPYTEST_DPYTUNE_XORG;

void expect_server_obeys(const Saved &s, const std::string &snippet, const std::string &xhome,
                         const std::string &fonts = "")
{
    Xorg server({snippet});
    if (!server.ok())
        GTEST_SKIP() << server.why();
    Facts f = query(server.display());
    EXPECT_EQ(f.width, s.width);
    EXPECT_EQ(f.height, s.height);
    EXPECT_EQ(f.depth, s.depth);
    std::vector<std::string> want = expected_fonts(s, xhome, fonts);
    ASSERT_GE(f.font_path.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(f.font_path.begin(), f.font_path.begin() + want.size()),
              want);
}

class SavedConfiguration : public ::testing::TestWithParam<Saved> {};

TEST_P(SavedConfiguration, XorgStartsInIt)
{
    const Saved &s = GetParam();
    ZephyrHome home;
    std::string config = home.generate("saved", s.mode, s.width_in, s.height_in, 4096);
    ASSERT_FALSE(config.empty());
    std::string snippet = home / "50-dpytune.conf";
    dpytest::Result r = dpytest::run_program(kProgram, {"-o", snippet, config}, home.xhome());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    expect_server_obeys(s, snippet, home.xhome());
}

INSTANTIATE_TEST_SUITE_P(Table, SavedConfiguration, ::testing::ValuesIn(kSaved),
                         [](const auto &info) { return std::string(info.param.name); });

// The whole way: the window saves a choice on a board whose post-install
// command is dpytune-xorg; the snippet it leaves makes Xorg start in it.
class XorgSave : public e2e::Session {};

TEST_F(XorgSave, SaveLeavesTheSnippetXorgStartsIn)
{
    // The window runs the command through the shell before it installs
    // the file it generated: the shell's parent is the window.
    const std::string snippet = work_ + "/xorg/50-dpytune.conf";
    fs::create_directories(work_ + "/xorg");
    lay_zephyr(xhome_, "\"" + kProgram + " -o " + snippet + " /tmp/QUORCONFIG.$PPID\"", false);
    pid_t pid = Start();
    Window main = Main();
    ASSERT_TRUE(main);
    e2e::Screen &s = *screen_;
    // All Choices; 4 MB; the Zephyr board (the only "Z"); its third mode,
    // 1280x1024 in 24 bits.
    s.Alt('v');
    s.Key('a');
    s.Alt('d');
    // From the configured 2 MB, which the board's unknown memory leaves
    // selected.
    for (int i = 0; i < 2; i++) s.Key(XK_Right);
    s.Key(XK_space);
    s.Alt('n');
    s.Key(XK_Down);
    s.Key('z');
    s.Key(XK_space);
    s.Alt('o');
    for (int i = 0; i < 3; i++) s.Key(XK_Down);
    s.Key(XK_space);
    e2e::keys::Save(s);
    Window untested = s.WaitDialog(e2e::kSave);
    ASSERT_TRUE(untested) << "no untested-save question";
    s.Focus(untested);
    s.Key(XK_Return);
    Window logout = s.WaitDialog(e2e::kSave, {untested});
    ASSERT_TRUE(logout) << "no logout notice: " << Err(pid);
    s.Focus(logout);
    s.Key(XK_Return);
    s.Focus(main);
    e2e::keys::Cancel(s);
    EXPECT_EQ(WaitExit(pid, 5000), 0) << Err(pid);
    EXPECT_NE(Out(pid).find("dpytune-xorg: wrote " + snippet + ": 1280x1024 at depth 24"),
              std::string::npos)
        << Out(pid);
    ASSERT_TRUE(e2e::Exists(snippet));
    EXPECT_NE(e2e::ReadFile(Config()).find("display_size = 1280x1024"), std::string::npos)
        << "the window saved another choice";
    // On the sample configuration's 13x10 inches, 1024 lines are 102 dpi:
    // the 100dpi fonts first, of the system's folders the sample names.
    expect_server_obeys({"saved", 2, 13, 10, 1280, 1024, 24, "100dpi"}, snippet, xhome_,
                        "/usr/share/fonts/X11");
}

} // namespace
} // namespace xorgtest
