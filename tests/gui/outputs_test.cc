// The window's Outputs part under Xvfb, on the simulated notebook with two
// monitors connected (a panel on eDP-1, a monitor on HDMI-A-1): the
// drawing and the controls of the picked output, the mode list and size
// acting on it, the mnemonics, the rules before a test, the saved blocks
// read back by Reset, and Standard VGA with its one output.
#include "window_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include "layout.h"
#include "randr.h"

extern randr::Layout (*apply_layout_source)(void);

using namespace guitest;
namespace fs = std::filesystem;

namespace {

class OutputsPart : public WindowTest {
protected:
    // The sample's notebook entry, without its Xorg bridge, is the
    // configured board.
    int StartOnTwoOutputs() {
        ConfigureVendor("Corvid Computing", "modes/aurora.modes");
        std::string kms = XHomeFile("lib/display/kms.vinfo");
        std::string text = ReadFile(kms);
        size_t at = text.find("POSTINSTALL_CMD = ", text.find("\"Corvid Computing\""));
        text.replace(at, text.find('\n', at) - at, "POSTINSTALL_CMD = NONE");
        WriteFile(kms, text);
        return Start(StartOptions().Board("../../cardscan/boards/outputs-two"));
    }
    Widget W(const char *name) { return Child(infoptr->toplevel, name); }
    // The buttons of an option menu, in order.
    std::vector<Widget> MenuButtons(const char *menu) {
        Widget pulldown = nullptr;
        XtVaGetValues(W(menu), XmNsubMenuId, &pulldown, nullptr);
        WidgetList kids;
        Cardinal n = 0;
        XtVaGetValues(pulldown, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
        return std::vector<Widget>(kids, kids + n);
    }
    Widget MenuButton(const char *menu, const std::string &label) {
        for (Widget b : MenuButtons(menu))
            if (LabelText(b) == label) return b;
        return nullptr;
    }
    void Activate(Widget w) {
        ASSERT_NE(w, nullptr);
        XtCallCallbacks(w, XmNactivateCallback, nullptr);
        Pump();
    }
    int ModeOf(int w, int h, int depth, int rate) {
        for (int i = 0; i < infoptr->mode_count; i++)
            if (modedata[i]->width == w && modedata[i]->height == h &&
                modedata[i]->fb_depth == depth && setup::mode_rate(modedata[i]) == rate)
                return i;
        return -1;
    }
    // A look at the window for the one who works on it.
    void Screenshot(const char *name) {
        if (const char *dir = getenv("DPYTEST_SCREENSHOTS")) {
            std::string cmd = std::string("import -window root ") + dir + "/" + name + ".png";
            if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
        }
    }
    setup::Layout &Held() { return setup::held_layout(); }
};

void AltKey(KeySym key) {
    guitest::FocusWindow();
    guitest::AltKey(XtDisplay(infoptr->toplevel), key, app_context);
}

struct Block {
    int width, height;
    std::string items;
};
std::vector<Block> Blocks(const std::string &path) {
    std::vector<Block> out;
    FILE *f = fopen(path.c_str(), "r");
    if (!f) return out;
    // Into the window's own slots, as the mode test reads (a Reset reads
    // the installed file into them again).
    int n = r_configfile(f, siscreens, 0);
    fclose(f);
    for (int i = 0; i < n; i++)
        out.push_back({siscreens[i].config->display_width, siscreens[i].config->display_height,
                       siscreens[i].config->info2vendorlib ? siscreens[i].config->info2vendorlib : ""});
    return out;
}

}  // namespace

TEST_F(OutputsPart, PickedOutputsControlsSavedAsBlocksAndReadBackByReset) {
    ASSERT_EQ(StartOnTwoOutputs(), 1);
    CurrInfo &ci = *infoptr;
    ASSERT_NE(W("*outputs"), nullptr);
    ASSERT_EQ(Held().outputs.size(), 2u);
    EXPECT_EQ(Held().outputs[0].name, "eDP-1");
    EXPECT_TRUE(Held().outputs[0].primary);
    EXPECT_EQ(Held().outputs[1].relation, setup::Relation::right_of);
    // The selector lists both; the panel, the primary, is picked.
    ASSERT_EQ(MenuButtons("*output_menu").size(), 2u);
    EXPECT_EQ(LabelText(XmOptionButtonGadget(W("*output_menu"))), "eDP-1");
    EXPECT_TRUE(XtIsSensitive(W("*enabled")));
    EXPECT_TRUE(XmToggleButtonGetState(W("*primary")));
    EXPECT_EQ(LabelText(XmOptionButtonGadget(W("*place_menu"))), "At 0, 0");
    // No placing by itself.
    EXPECT_EQ(MenuButton("*place_menu", "Right of eDP-1") != nullptr &&
                  XtIsManaged(MenuButton("*place_menu", "Right of eDP-1")),
              false);

    // The monitor picked: the mode list shows its mode, a mode picked is its.
    Activate(MenuButton("*output_menu", "HDMI-A-1"));
    EXPECT_FALSE(XmToggleButtonGetState(W("*primary")));
    EXPECT_EQ(LabelText(XmOptionButtonGadget(W("*place_menu"))), "Right of eDP-1");
    const int big = ModeOf(1600, 1200, Held().outputs[1].depth, 60);
    ASSERT_GE(big, 0);
    const setup::OutputMode panel_mode = Held().outputs[0].mode;
    Pick(ci.mode_combo, big);
    Pump();
    EXPECT_EQ(Held().outputs[1].mode, (setup::OutputMode{1600, 1200, 60}));
    EXPECT_EQ(Held().outputs[0].mode, panel_mode);
    EXPECT_EQ(ci.edit.tested, 0);
    // Its monitor size: 21 inches.
    Pick(ci.inch_size_combo, 8);
    Pump();
    EXPECT_EQ(std::make_pair(Held().outputs[1].monitor_width, Held().outputs[1].monitor_height),
              std::make_pair(17, 12));
    // Primary, turned left.
    XmToggleButtonSetState(W("*primary"), True, True);
    Activate(MenuButton("*place_menu", "At 0, 0"));
    Activate(MenuButton("*angle_menu", "Turned left"));
    EXPECT_TRUE(Held().outputs[1].primary);
    EXPECT_FALSE(Held().outputs[0].primary);
    EXPECT_EQ(Held().outputs[1].rotation, setup::Rotation::left);
    // The mnemonics: Alt+B switches it off and on again.
    AltKey(XK_b);
    EXPECT_FALSE(Held().outputs[1].on);
    EXPECT_NE(LabelText(W("*outputs_status")).find("primary output HDMI-A-1 is switched off"),
              std::string::npos)
        << LabelText(W("*outputs_status"));
    AltKey(XK_b);
    EXPECT_TRUE(Held().outputs[1].on);

    // The panel picked again: its mode and size come back; below the monitor.
    Activate(MenuButton("*output_menu", "eDP-1"));
    EXPECT_EQ(modedata[ci.mode_index]->width, panel_mode.width);
    EXPECT_TRUE(XmToggleButtonGetState(W("*enabled")));
    EXPECT_FALSE(XmToggleButtonGetState(W("*primary")));
    Activate(MenuButton("*place_menu", "Below HDMI-A-1"));
    EXPECT_EQ(Held().outputs[0].relation, setup::Relation::below);
    Pump(300);
    Screenshot("outputs-two");
    EXPECT_NE(LabelText(W("*outputs_status")).find("Together 1200x"), std::string::npos)
        << LabelText(W("*outputs_status"));

    // Save: screen 0 the primary, each block its output's.
    ci.edit.tested = 1;
    DoSave(ci.toplevel, nullptr, nullptr);
    std::vector<Block> b = Blocks(XHomeFile("defaults/Quorconfig"));
    ASSERT_EQ(b.size(), 2u) << ReadFile(XHomeFile("defaults/Quorconfig"));
    EXPECT_EQ(std::make_pair(b[0].width, b[0].height), std::make_pair(1600, 1200));
    EXPECT_EQ(b[0].items, "connector=HDMI-A-1,rotate=left");
    EXPECT_EQ(b[1].items, "connector=eDP-1,place=below:HDMI-A-1");
    if (dialogs[DLG_LOGOUT]) XtUnmanageChild(dialogs[DLG_LOGOUT]);

    // Apply takes the layout with the running server's output names.
    ASSERT_NE(apply_layout_source, nullptr);
    randr::Layout live = apply_layout_source();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].name, "eDP-1");
    EXPECT_EQ(std::make_tuple(live[0].x, live[0].y, live[0].primary), std::make_tuple(0, 1600, false));
    EXPECT_EQ(live[1].name, "HDMI-1");
    EXPECT_EQ(std::make_tuple(live[1].width, live[1].height, live[1].rotation, live[1].primary),
              std::make_tuple(1600, 1200, 90, true));

    // Reset reads the whole layout back; the primary is picked.
    Held().outputs[1].rotation = setup::Rotation::normal;
    Activate(W("*reset"));
    ASSERT_EQ(Held().outputs.size(), 2u);
    EXPECT_EQ(Held().outputs[1].rotation, setup::Rotation::left);
    EXPECT_TRUE(Held().outputs[1].primary);
    EXPECT_EQ(Held().outputs[0].relation, setup::Relation::below);
    EXPECT_EQ(LabelText(XmOptionButtonGadget(W("*output_menu"))), "HDMI-A-1");
    EXPECT_EQ(modedata[ci.mode_index]->width, 1600);

    // Standard VGA: one output; the part says so and waits.
    Activate(W("*restore"));
    EXPECT_STREQ(vendordata[ci.vendor_index]->vendor, "Standard VGA");
    EXPECT_FALSE(XtIsSensitive(W("*enabled")));
    EXPECT_FALSE(setup::writes_layout(vendordata, ci.vendor_index));
    EXPECT_EQ(LabelText(W("*outputs_status")),
              "The standard VGA drives one output; the others are left as they are.");
}

// The position entry reads "At 0, 0" for an output placed relative to
// another, so picking it puts the output there, not back where an earlier
// position had it.
TEST_F(OutputsPart, PositionEntryPlacesWhereItSays) {
    ASSERT_EQ(StartOnTwoOutputs(), 1);
    Activate(MenuButton("*output_menu", "HDMI-A-1"));
    setup::Output &hdmi = Held().outputs[1];
    hdmi.x = 1920;   // a position it stood at before it was placed right of
    hdmi.y = 40;
    ASSERT_EQ(hdmi.relation, setup::Relation::right_of);
    Activate(MenuButton("*place_menu", "At 0, 0"));
    EXPECT_EQ(hdmi.relation, setup::Relation::position);
    EXPECT_EQ(std::make_pair(hdmi.x, hdmi.y), std::make_pair(0, 0));
}

TEST_F(OutputsPart, ALayoutTheRulesRefuseStopsTheTestWithItsReasons) {
    ASSERT_EQ(StartOnTwoOutputs(), 1);
    // Both switched off.
    XmToggleButtonSetState(W("*enabled"), False, True);
    Activate(MenuButton("*output_menu", "HDMI-A-1"));
    XmToggleButtonSetState(W("*enabled"), False, True);
    Activate(W("*test"));
    Widget dlg = W("*outputs_dialog");
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(XtIsManaged(dlg));
    std::string msg = MessageText(dlg);
    EXPECT_NE(msg.find("No output is switched on. Switch on at least one."), std::string::npos)
        << msg;
    // No test dialog was posted.
    EXPECT_TRUE(!dialogs[DLG_TEST] || !XtIsManaged(dialogs[DLG_TEST]));
}

TEST_F(OutputsPart, OneConnectedOutputHasNoOutputsPart) {
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(W("*outputs"), nullptr);
    EXPECT_TRUE(setup::held_layout().outputs.empty());
}
