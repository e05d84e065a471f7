// Debian's Xorg (dummy driver) starts in every mode of every shipped mode
// file once Save has written it and dpytune-xorg has made the snippet; and
// in the layout of several outputs, as xrandr reports it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "zephyr.h"

#include <map>
#include <set>
#include <sstream>

namespace xorgtest {
namespace {

using json = nlohmann::json;
using dpytest::Result;

const std::string kProgram = DPYTEST_DPYTUNE_XORG;

// A copy of the shipped X home with Debian's font folders under it.
class ShippedHome : public dpytest::TempDir {
public:
    ShippedHome()
    {
        fs::copy(DPYTEST_SOURCE_XHOME, path(), fs::copy_options::recursive);
        chmod(path().c_str(), 0755);
        fs::create_directories(*this / "lib/fonts");
        for (const char *d : {"misc", "75dpi", "100dpi"})
            fs::create_directory_symlink(std::string("/usr/share/fonts/X11/") + d,
                                         *this / (std::string("lib/fonts/") + d));
    }
    json dpyconf(const std::vector<std::string> &args) const
    {
        std::vector<std::string> all = {"--json"};
        all.insert(all.end(), args.begin(), args.end());
        Result r = dpytest::run_program(DPYTEST_DPYCONF, all, path());
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }
};

std::vector<std::string> shipped_mode_files()
{
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(std::string(DPYTEST_SOURCE_XHOME) +
                                                "/lib/display/modes"))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class ShippedModeFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedModeFile, XorgStartsInEveryMode)
{
    ShippedHome home;
    const std::string file = "modes/" + GetParam();
    json vendors = home.dpyconf({"vendors"});
    int index = -1;
    for (size_t i = 0; i < vendors["entries"].size() && index < 0; i++)
        if (vendors["entries"][i]["configfile"] == file)
            index = static_cast<int>(i);
    if (index < 0)
        GTEST_SKIP() << "no entry of the shipped database names " << file;
    json modes = home.dpyconf({"modes", std::to_string(index)})["modes"];
    ASSERT_GT(modes.size(), 0u);
    std::set<std::string> started;   // snippets Xorg was started on already
    for (size_t m = 0; m < modes.size(); m++) {
        const json &mode = modes[m];
        const int w = mode["width"], h = mode["height"], depth = mode["fb_depth"];
        SCOPED_TRACE(file + " mode " + std::to_string(m) + ": " + std::to_string(w) + "x" +
                     std::to_string(h) + " depth " + std::to_string(depth) + " " +
                     mode["monitor"].get<std::string>());
        // Save's generation, as the window makes it for a 17" monitor.
        std::string made = home.dpyconf({"write", std::to_string(index), std::to_string(m),
                                         "13", "10", "65536"})["path"];
        std::string config = home / "saved";
        dpytest::write_file(config, dpytest::read_file(made));
        unlink(made.c_str());
        std::string snippet = home / "50-dpytune.conf";
        Result r = dpytest::run_program(kProgram, {"-o", snippet, config}, home.path());
        if (depth < 8) {
            // Xorg's drivers of today have no 4-bit modes: refused, with why.
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "dpytune-xorg: cannot use " + config + ": fb_depth " +
                                 std::to_string(depth) +
                                 " is no depth Xorg's drivers take (8, 15, 16, 24, 30 or 32)\n");
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        std::string text = dpytest::read_file(snippet);
        if (!started.insert(text).second)
            continue;   // the same snippet as an earlier mode's
        Xorg server({snippet});
        if (!server.ok())
            GTEST_SKIP() << server.why();
        Facts f = query(server.display());
        EXPECT_EQ(f.width, w);
        EXPECT_EQ(f.height, h);
        EXPECT_EQ(f.depth, depth == 32 ? 24 : depth);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedModeFile, ::testing::ValuesIn(shipped_mode_files()),
                         [](const auto &info) {
                             std::string n = info.param.substr(0, info.param.find('.'));
                             for (char &c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// One output as xrandr shows it.
struct Head {
    bool primary = false;
    int width = 0, height = 0, x = 0, y = 0;   // 0x0 when it is not lit
    bool operator==(const Head &o) const
    {
        return primary == o.primary && width == o.width && height == o.height && x == o.x &&
               y == o.y;
    }
};

void PrintTo(const Head &h, std::ostream *os)
{
    *os << h.width << "x" << h.height << "+" << h.x << "+" << h.y << (h.primary ? " primary" : "");
}

// The connected outputs of xrandr's report, by name.
std::map<std::string, Head> heads(const std::string &display)
{
    std::map<std::string, Head> out;
    std::istringstream in(dpytest::output_of("xrandr -display " + display + " 2>/dev/null"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name, state, word;
        words >> name >> state;
        if (state != "connected")
            continue;
        Head h;
        while (words >> word) {
            if (word == "primary")
                h.primary = true;
            else if (sscanf(word.c_str(), "%dx%d+%d+%d", &h.width, &h.height, &h.x, &h.y) == 4)
                break;
        }
        out[name] = h;
    }
    return out;
}

// The layout as stored, through the bridge, into Xorg: xrandr shows each
// output where and in the mode the configuration put it, the primary
// marked.  (The dummy driver's other outputs, DUMMY2 to DUMMY15, stay dark.
// Two parts of a layout it cannot show: it has no rotation, and an output
// Xorg is told to ignore makes it crash at start, so the snippet's Rotate
// and Ignore lines are checked as text, by dpytune-xorg's own tests.)
TEST(XorgLayout, XrandrShowsTheLayoutWritten)
{
    ZephyrHome home;
    const std::string saved = dpytest::read_file(home.generate("saved", 1, 13, 10, 4096));
    ASSERT_FALSE(saved.empty());
    struct Case {
        const char *name;
        std::vector<Block> blocks;
        std::map<std::string, Head> want;
    } cases[] = {
        {"the second right of the first, without a place",
         {{1024, 768, 16, "png=none,connector=DUMMY0"}, {800, 600, 16, "connector=DUMMY1"}},
         {{"DUMMY0", {true, 1024, 768, 0, 0}}, {"DUMMY1", {false, 800, 600, 1024, 0}}}},
        {"left of the primary",
         {{800, 600, 16, "connector=DUMMY0"},
          {1024, 768, 16, "connector=DUMMY1,place=left-of:DUMMY0"}},
         {{"DUMMY0", {true, 800, 600, 1024, 0}}, {"DUMMY1", {false, 1024, 768, 0, 0}}}},
        {"below, and a third above the first",
         {{800, 600, 16, "connector=DUMMY0"},
          {640, 480, 16, "connector=DUMMY1,place=below:DUMMY0"},
          {640, 480, 16, "connector=DUMMY2,place=above:DUMMY0"}},
         {{"DUMMY0", {true, 800, 600, 0, 480}},
          {"DUMMY1", {false, 640, 480, 0, 1080}},
          {"DUMMY2", {false, 640, 480, 0, 0}}}},
        {"absolute positions",
         {{640, 480, 16, "connector=DUMMY0,place=+800+0"},
          {800, 600, 16, "connector=DUMMY1,place=+0+0"}},
         {{"DUMMY0", {true, 640, 480, 800, 0}}, {"DUMMY1", {false, 800, 600, 0, 0}}}},
        {"the same picture on both",
         {{800, 600, 16, "connector=DUMMY0"},
          {800, 600, 16, "connector=DUMMY1,place=same-as:DUMMY0"}},
         {{"DUMMY0", {true, 800, 600, 0, 0}}, {"DUMMY1", {false, 800, 600, 0, 0}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string config = home / "layout";
        dpytest::write_file(config, layout_config(saved, c.blocks));
        std::string snippet = home / "50-dpytune.conf";
        Result r = dpytest::run_program(kProgram, {"-d", "dummy", "-o", snippet, config},
                                        home.xhome());
        ASSERT_EQ(r.status, 0) << r.err;
        Xorg server({snippet});
        if (!server.ok())
            GTEST_SKIP() << server.why();
        EXPECT_EQ(heads(server.display()), c.want) << dpytest::read_file(snippet);
    }
}

} // namespace
} // namespace xorgtest
