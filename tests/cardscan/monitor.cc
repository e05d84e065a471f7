// Where the monitor's EDID comes from: the kernel's DRM connectors (a tree
// shaped as /sys/class/drm is) and the simulated board's edid lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Outputs.h"
#include "backend/backend.h"
#include "harness.h"
#include "helpers.h"

namespace {

namespace fs = std::filesystem;

class DrmTree : public ::testing::Test {
protected:
    // A connector directory with its status and edid files (none when the
    // text is null).
    void Connector(const std::string &name, const char *status, const std::string *edid)
    {
        fs::create_directories(tmp_ / name);
        if (status)
            dpytest::write_file(tmp_ / (name + "/status"), status);
        if (edid)
            dpytest::write_file(tmp_ / (name + "/edid"), *edid);
    }
    dpytest::TempDir tmp_;
    const std::string dir_ = tmp_.path();
};

std::string QemuEdid(size_t bytes = 256)
{
    std::string text = dpytest::read_file(std::string(DPY_EDID_DIR) + "/qemu-vga-1024x768.hex");
    std::vector<uint8_t> b;
    EXPECT_TRUE(monitor::parse_hex(text, &b));
    return std::string(b.begin(), b.begin() + std::min(bytes, b.size()));
}

// Cards in number order (card10 after card2), a card's connectors by name;
// a directory without a status file, or whose status is no file, is no
// connector; the EDID is read whole, as long as the kernel shows it.
TEST_F(DrmTree, ConnectorsInCardOrder)
{
    const std::string edid = QemuEdid(), empty, cut = QemuEdid(100);
    Connector("card10-DP-1", "connected\n", &edid);
    Connector("card2-HDMI-A-1", "connected\n", &empty);
    Connector("card2-DP-2", "disconnected\n", &edid);
    Connector("card2-Virtual-1", "connected\n", &cut);
    Connector("card2-VGA-1", "unknown\n", &edid);
    Connector("card2", nullptr, nullptr);          // the card itself
    Connector("renderD128", "connected\n", &edid);   // not a connector
    Connector("card3-LVDS-1", nullptr, &edid);       // no status: not a connector
    fs::create_directories(dir_ + "/card4-eDP-1/status");   // a directory, not a file
    std::vector<ProbeOutput> got = probe_outputs(dir_, dir_ + "/no-dev");
    std::vector<std::string> names;
    for (const ProbeOutput &o : got)
        names.push_back("card" + std::to_string(o.card) + "-" + o.name + " " +
                        output_status_name(o.status));
    EXPECT_EQ(names, (std::vector<std::string>{"card2-DP-2 disconnected", "card2-HDMI-A-1 connected",
                                               "card2-VGA-1 unknown", "card2-Virtual-1 connected",
                                               "card10-DP-1 connected"}));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[1].no_monitor, "no EDID");
    EXPECT_NE(got[3].no_monitor.find("too short"), std::string::npos) << got[3].no_monitor;
    EXPECT_TRUE(got[4].has_monitor);
    EXPECT_EQ(got[4].monitor.name, "QEMU Monitor");
    // The first connected output with a usable EDID: a disconnected or
    // unknown one does not count, whatever its EDID.
    EXPECT_EQ(first_monitor(got), &got[4]);
}

// Every connector, whatever its status, with its monitor or the reason
// there is none, and the kernel's modes as sysfs names them (no rates, no
// preferred flag) when the card's node cannot be opened.
TEST_F(DrmTree, EveryOutputWithMonitorAndModes)
{
    const std::string edid = QemuEdid(), cut = QemuEdid(100);
    Connector("card0-eDP-1", "connected\n", &edid);
    dpytest::write_file(tmp_ / "card0-eDP-1/modes", "1024x768\n800x600\n720x480i\nbogus\n");
    Connector("card0-DP-1", "disconnected\n", nullptr);
    dpytest::write_file(tmp_ / "card0-DP-1/modes", "");
    Connector("card0-HDMI-A-1", "unknown\n", &cut);
    Connector("card1-Virtual-2", "connected\n", nullptr);
    Connector("card0", nullptr, nullptr);
    Connector("card0-Writeback-1", nullptr, nullptr);  // no status: not shown
    std::vector<ProbeOutput> got = probe_outputs(dir_, dir_ + "/no-dev");
    ASSERT_EQ(got.size(), 4u);
    struct Want {
        int card;
        const char *name, *status;
        bool monitor;
        const char *why;
        size_t modes;
    } want[] = {
        {0, "DP-1", "disconnected", false, "no EDID", 0},
        {0, "HDMI-A-1", "unknown", false, "too short", 0},
        {0, "eDP-1", "connected", true, "", 3},
        {1, "Virtual-2", "connected", false, "no EDID", 0},
    };
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[i].card, want[i].card);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_STREQ(output_status_name(got[i].status), want[i].status);
        EXPECT_EQ(got[i].has_monitor, want[i].monitor);
        EXPECT_NE(got[i].no_monitor.find(want[i].why), std::string::npos) << got[i].no_monitor;
        EXPECT_EQ(got[i].modes.size(), want[i].modes);
    }
    EXPECT_EQ(got[2].monitor.name, "QEMU Monitor");
    EXPECT_EQ(got[2].source, "card0-eDP-1");
    const OutputMode &m = got[2].modes[2];
    EXPECT_EQ(m.width, 720);
    EXPECT_EQ(m.height, 480);
    EXPECT_TRUE(m.interlaced);
    EXPECT_EQ(m.refresh, 0);
    for (const OutputMode &mode : got[2].modes)
        EXPECT_FALSE(mode.preferred);
    EXPECT_EQ(first_monitor(got), &got[2]);
    // The monitor line's monitor is that first connected one.
    EXPECT_TRUE(probe_outputs(dir_ + "/missing").empty());
}

// The simulated board's EDID, whether or not the probe loaded the board;
// a board without one, or one that cannot be read, has no monitor.
TEST(Monitor, FromTheBoardFile)
{
    struct {
        const char *board;
        bool found;
        const char *name, *why;
    } cases[] = {
        {"monitor-qemu.board", true, "QEMU Monitor", ""},
        {"monitor-no-ports.board", true, "QEMU Monitor", ""},
        {"vga-plain.board", false, "", ""},
        {"monitor-bad-checksum.board", false, "", "EDID checksum wrong"},
        {"no-such.board", false, "", ""},
    };
    const char *saved = getenv("DPYTUNE_BOARD");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.board);
        setenv("DPYTUNE_BOARD", board(c.board).c_str(), 1);
        // Half of them as the window meets them: the probe has loaded the board.
        if (&c - cases < 3) {
            ASSERT_EQ(select_io_backend(), 0);
        }
        std::vector<ProbeOutput> outputs = probe_outputs();
        const ProbeOutput *o = first_monitor(outputs);
        EXPECT_EQ(o != nullptr, c.found);
        EXPECT_EQ(o ? o->monitor.name : "", c.name);
        if (o) {
            EXPECT_EQ(o->source, board(c.board));
        } else {
            std::string why = no_monitor_reason(outputs);
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
    if (saved)
        setenv("DPYTUNE_BOARD", saved, 1);
    else
        unsetenv("DPYTUNE_BOARD");
}

}  // namespace
