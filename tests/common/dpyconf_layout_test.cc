// dpyconf with several outputs: write makes one block per --output (the
// first the primary, the entry's own settings beside each output's), read
// shows every block; a wrong --output is refused with the usage.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "helpers.h"

using namespace dpytest;
using nlohmann::json;

namespace {

// The tests look up entry and mode indexes through dpyconf itself, so reordering the sample
// database does not break them.
class DpyconfLayout : public testing::Test {
  protected:
    void SetUp() override
    {
        fs::copy(DPY_SOURCE_XHOME, home.path(), fs::copy_options::recursive);
    }
    Result dpyconf(const std::vector<std::string> &args)
    {
        return run_program(DPYCONF_PATH, args, home.path(), "");
    }
    // Index of the sample's notebook entry (its own connector=eDP-1).
    int Corvid()
    {
        // Gives -1 if the entry is missing, so callers check the result before turning it into an
        // argument.
        json d = json::parse(dpyconf({"--json", "vendors"}).out);
        for (size_t i = 0; i < d["entries"].size(); i++)
            if (d["entries"][i]["vendor"] == "Corvid Computing")
                return (int)i;
        return -1;
    }
    // Index of the entry's first mode of this size.
    int Mode(int v, int w, int h)
    {
        json d = json::parse(dpyconf({"--json", "modes", std::to_string(v)}).out);
        for (size_t i = 0; i < d["modes"].size(); i++)
            if (d["modes"][i]["width"] == w && d["modes"][i]["height"] == h)
                return (int)i;
        return -1;
    }
    TempDir home;
};

TEST_F(DpyconfLayout, WriteOneBlockPerOutputAndReadEveryBlock)
{
    int v = Corvid();
    ASSERT_GE(v, 0);
    const std::string big = std::to_string(Mode(v, 1600, 1200)),
                      small = std::to_string(Mode(v, 1024, 768));
    // An --output value holds connector, mode index, monitor width and height, then optional
    // settings. The positional mode 0 and the 13x10 size do not decide the first block: its width
    // of 17 below comes from the first --output.
    Result w = dpyconf({"--json", "write", std::to_string(v), "0", "13", "10", "2048",
                        "--output", "HDMI-A-1," + big + ",17,12,rotate=left",
                        "--output", "eDP-1," + small + ",13,10,place=below:HDMI-A-1"});
    ASSERT_EQ(w.status, 0) << w.err;
    std::string path = json::parse(w.out)["path"];
    Result r = dpyconf({"--json", "read", path});
    // Removed before the status is checked, so a failing read leaves no file in /tmp.
    unlink(path.c_str());
    ASSERT_EQ(r.status, 0) << r.err;
    json d = json::parse(r.out);
    EXPECT_EQ(d["count"], 2);
    ASSERT_EQ(d["screens"].size(), 2u);
    // "config" repeats the first screen, so a caller that knows one screen still finds the
    // primary.
    EXPECT_EQ(d["screens"][0], d["config"]);
    EXPECT_EQ(d["screens"][0]["screen_number"], 0);
    // The output's connector takes the place of the entry's own connector=eDP-1 instead of
    // standing beside it.
    EXPECT_EQ(d["screens"][0]["info2vendorlib"], "connector=HDMI-A-1,rotate=left");
    EXPECT_EQ(d["screens"][0]["monitor_width"], 17.0);
    EXPECT_EQ(d["screens"][1]["screen_number"], 1);
    EXPECT_EQ(d["screens"][1]["info2vendorlib"], "connector=eDP-1,place=below:HDMI-A-1");
    EXPECT_EQ(d["screens"][1]["memory"], 2048);
    EXPECT_EQ(d["screens"][0]["display_width"], 1600);
    EXPECT_EQ(d["screens"][1]["display_width"], 1024);
}

TEST_F(DpyconfLayout, TextShowsEveryBlockAndWrongOutputsAreRefused)
{
    int v = Corvid();
    ASSERT_GE(v, 0);
    Result w = dpyconf({"write", std::to_string(v), "0", "13", "10", "2048", "--output",
                        "Virtual-1,0,13,10", "--output", "Virtual-2,1,13,10,state=off"});
    ASSERT_EQ(w.status, 0) << w.err;
    // The path is the last thing printed; the text from its start still includes the newline that
    // pop_back takes off.
    std::string path = w.out.substr(w.out.rfind("/tmp/QUORCONFIG."));
    path.pop_back();
    Result r = dpyconf({"read", path});
    unlink(path.c_str());
    // In the text form the first block is headed "config:" and later ones are headed by their
    // screen number.
    EXPECT_NE(r.out.find("\nconfig:\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nscreen 1:\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("connector=Virtual-2,state=off"), std::string::npos) << r.out;

    // The three values lack the monitor height, use a setting that is not known, and leave the
    // connector empty.
    for (const char *bad : {"Virtual-1,0,13", "Virtual-1,0,13,10,colour=red", ",0,13,10"}) {
        Result e = dpyconf({"write", std::to_string(v), "0", "13", "10", "2048", "--output", bad});
        EXPECT_EQ(e.status, 2) << bad;
        EXPECT_NE(e.err.find("usage: dpyconf"), std::string::npos) << bad;
    }
}

} // namespace
