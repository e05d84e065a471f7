// The layout beside the choice, on a copy of the sample X home: built from
// the installed file and the connected outputs, saved as one block per
// output, and read back whole; one output and the standard VGA keep the
// file of one block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "layout.h"
#include "setup.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string &path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

setup::ConnectedOutput Connected(const char *name, std::vector<setup::OutputMode> modes,
                                 int w_cm = 0, int h_cm = 0) {
    setup::ConnectedOutput c;
    c.name = name;
    c.monitor_name = std::string("Monitor on ") + name;
    c.width_cm = w_cm;
    c.height_cm = h_cm;
    c.modes = std::move(modes);
    return c;
}

class HeldLayout : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/dpytune-layout-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        home_ = tmpl;
        fs::copy(DPYTEST_SOURCE_XHOME, home_, fs::copy_options::recursive);
        setenv("QUORHOME", home_.c_str(), 1);
        init_envp();
        gptr = &gstate;
        count_ = r_vendorinfo(vendordata, nullptr);
        corvid_ = Entry("Corvid Computing");
        stdvga_ = Entry("Standard VGA");
        ASSERT_GE(corvid_, 0);
        ASSERT_GE(stdvga_, 0);
    }
    void TearDown() override {
        setup::set_connected_outputs({});
        setup::held_layout().outputs.clear();
        unlink(unique_quorconfig);
        fs::remove_all(home_);
    }
    int Entry(const char *vendor) {
        for (int i = 0; i < count_; i++)
            if (!strcmp(vendordata[i]->vendor, vendor)) return i;
        return -1;
    }
    void LoadModes(int v) {
        // The table is replaced (its old modes freed) by the next entry's.
        R_MODEINFO_forget();
        R_MODEINFO(vendordata, v, modedata, mode_count);
        ASSERT_GT(mode_count, 0);
    }
    int ModeOf(int w, int h, int depth, int rate) {
        for (int i = 0; i < mode_count; i++)
            if (modedata[i]->width == w && modedata[i]->height == h &&
                modedata[i]->fb_depth == depth && setup::mode_rate(modedata[i]) == rate)
                return i;
        return -1;
    }
    // The generated file installed as the configuration, and read.
    void InstallAndRead(const char *path) {
        ASSERT_NE(path, nullptr);
        fs::copy_file(path, home_ + "/defaults/Quorconfig", fs::copy_options::overwrite_existing);
        ASSERT_EQ(setup::read_configuration("defaults/Quorconfig"), 1);
    }
    std::string home_;
    int count_ = 0, corvid_ = -1, stdvga_ = -1;
};

const std::vector<setup::OutputMode> kPanel = {{1920, 1080, 60}, {1280, 720, 60}, {1024, 768, 60}};
const std::vector<setup::OutputMode> kExternal = {{1600, 1200, 60}, {1280, 1024, 60}, {1024, 768, 60}};

TEST_F(HeldLayout, OldFileGainsTheOtherOutputAndTheWholeLayoutComesBack) {
    LoadModes(corvid_);
    const int panel_mode = ModeOf(1024, 768, 16, 60);
    ASSERT_GE(panel_mode, 0);
    // A file of one block, as every file was before.
    InstallAndRead(make_configfile(vendordata, corvid_, modedata, panel_mode, 13, 10, 4096));
    setup::set_connected_outputs({Connected("eDP-1", kPanel), Connected("HDMI-A-1", kExternal, 41, 31)});
    setup::load_layout(modedata, mode_count);
    setup::Layout &l = setup::held_layout();
    ASSERT_EQ(l.outputs.size(), 2u);
    // The block without a name is the first connected output, the primary.
    EXPECT_EQ(l.outputs[0].name, "eDP-1");
    EXPECT_TRUE(l.outputs[0].primary);
    EXPECT_EQ(l.outputs[0].mode, (setup::OutputMode{1024, 768, 60}));
    EXPECT_EQ(l.outputs[0].monitor_width, 13);
    // The other: on, right of it, its preferred mode in the primary's depth,
    // its monitor's size in inches.
    const setup::Output &ext = l.outputs[1];
    EXPECT_EQ(ext.name, "HDMI-A-1");
    EXPECT_TRUE(ext.on);
    EXPECT_FALSE(ext.primary);
    EXPECT_EQ(ext.relation, setup::Relation::right_of);
    EXPECT_EQ(ext.relative_to, "eDP-1");
    EXPECT_EQ(ext.mode, (setup::OutputMode{1600, 1200, 60}));
    EXPECT_EQ(ext.depth, 16);
    EXPECT_EQ(std::make_pair(ext.monitor_width, ext.monitor_height), std::make_pair(16, 12));
    EXPECT_EQ(ext.monitor_name, "Monitor on HDMI-A-1");
    EXPECT_TRUE(setup::check_layout(l, {}).empty());

    // The external one becomes the primary, turned and above the panel.
    setup::make_primary(l, 1);
    l.outputs[1].rotation = setup::Rotation::left;
    l.outputs[1].relation = setup::Relation::position;
    l.outputs[1].relative_to.clear();
    l.outputs[1].x = l.outputs[1].y = 0;
    l.outputs[0].relation = setup::Relation::below;
    l.outputs[0].relative_to = "HDMI-A-1";
    ASSERT_TRUE(setup::writes_layout(vendordata, corvid_));
    char *path = setup::write_configuration(vendordata, modedata, corvid_, panel_mode, 13, 10, 4096);
    ASSERT_NE(path, nullptr);
    std::string text = Read(path);
    EXPECT_NE(text.find("DEFINE SCREEN 1\n"), std::string::npos);
    EXPECT_EQ(text.find("DEFINE SCREEN 2"), std::string::npos);
    // Screen 0 is the primary; the module's own connector= gives way.
    EXPECT_NE(text.find("info2vendorlib = \"connector=HDMI-A-1,rotate=left\""), std::string::npos)
        << text;
    EXPECT_NE(text.find("info2vendorlib = \"connector=eDP-1,place=below:HDMI-A-1\""),
              std::string::npos)
        << text;
    // The font order follows the primary upright: 1600 pixels on 16 inches
    // (100 dpi), where the panel alone would have had 75dpi first.
    const std::string fonts = text.substr(0, text.find("#"));
    EXPECT_LT(fonts.find("100dpi"), fonts.find("75dpi")) << fonts;
    setup::Layout saved = l;

    l.outputs.clear();
    InstallAndRead(path);
    EXPECT_EQ(setup::blocks_read(), 2);
    // The lists are matched against the primary's block.
    EXPECT_EQ(gstate.width, 1600);
    EXPECT_EQ(gstate.height, 1200);
    EXPECT_EQ(setup::configured_mode(modedata, mode_count), ModeOf(1600, 1200, 16, 60));
    setup::load_layout(modedata, mode_count);
    ASSERT_EQ(l.outputs.size(), 2u);
    for (int i = 0; i < 2; i++) {
        const setup::Output &a = saved.outputs[i], &b = l.outputs[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.on, b.on) << a.name;
        EXPECT_EQ(a.primary, b.primary) << a.name;
        EXPECT_EQ(a.mode, b.mode) << a.name;
        EXPECT_EQ(a.relation, b.relation) << a.name;
        EXPECT_EQ(a.relative_to, b.relative_to) << a.name;
        EXPECT_EQ(a.rotation, b.rotation) << a.name;
        EXPECT_EQ(a.monitor_width, b.monitor_width) << a.name;
        EXPECT_EQ(a.monitor_height, b.monitor_height) << a.name;
    }
}

TEST_F(HeldLayout, OneOutputAndTheStandardVgaWriteTodaysFile) {
    LoadModes(corvid_);
    const int mode = ModeOf(1280, 720, 16, 60);
    ASSERT_GE(mode, 0);
    char *path = make_configfile(vendordata, corvid_, modedata, mode, 13, 10, 4096);
    ASSERT_NE(path, nullptr);
    const std::string today = Read(path);
    InstallAndRead(path);

    // One output connected: no layout, the file of one block.
    setup::set_connected_outputs({Connected("eDP-1", kPanel)});
    setup::load_layout(modedata, mode_count);
    EXPECT_TRUE(setup::held_layout().outputs.empty());
    EXPECT_FALSE(setup::writes_layout(vendordata, corvid_));
    EXPECT_EQ(Read(setup::write_configuration(vendordata, modedata, corvid_, mode, 13, 10, 4096)), today);

    // The standard VGA drives one screen whatever is connected.
    setup::set_connected_outputs({Connected("eDP-1", kPanel), Connected("HDMI-A-1", kExternal)});
    setup::load_layout(modedata, mode_count);
    EXPECT_EQ(setup::held_layout().outputs.size(), 2u);
    EXPECT_TRUE(setup::writes_layout(vendordata, corvid_));
    EXPECT_FALSE(setup::writes_layout(vendordata, stdvga_));
    LoadModes(stdvga_);
    std::string vga = Read(make_configfile(vendordata, stdvga_, modedata, 0, 13, 10, 4096));
    EXPECT_EQ(Read(setup::write_configuration(vendordata, modedata, stdvga_, 0, 13, 10, 4096)), vga);
}

// Another board's table: each output takes the mode most like its own, or
// one it offers.
TEST_F(HeldLayout, AnotherBoardsModes) {
    LoadModes(corvid_);
    InstallAndRead(make_configfile(vendordata, corvid_, modedata, ModeOf(1024, 768, 16, 60), 13, 10, 4096));
    setup::set_connected_outputs({Connected("eDP-1", kPanel), Connected("HDMI-A-1", kExternal)});
    setup::load_layout(modedata, mode_count);
    setup::Layout &l = setup::held_layout();
    ASSERT_EQ(l.outputs.size(), 2u);
    int kestrel = Entry("Kestrel Imaging");
    ASSERT_GE(kestrel, 0);
    LoadModes(kestrel);
    setup::adopt_modes(modedata, mode_count, 0);
    for (const setup::Output &o : l.outputs) {
        int i = setup::find_mode(o, modedata, mode_count);
        ASSERT_GE(i, 0) << o.name;
        EXPECT_TRUE(setup::offers(o, o.mode) || setup::find_mode(o, modedata, mode_count) >= 0)
            << o.name;
    }
    EXPECT_EQ(l.outputs[0].mode.width, 1024);   // the panel keeps its size
}

}  // namespace
