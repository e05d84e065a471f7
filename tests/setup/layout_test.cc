// The layout of several outputs: its rules as one table of cases (what is
// wrong, where every output ends up, the font order), and the screen blocks
// it is saved in and read back from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "layout.h"
#include "setup.h"

namespace {

using setup::Layout;
using setup::Output;
using setup::Relation;
using setup::Rotation;

// An output, built up in a line of the table.
struct O {
    // The record being built. Setters change it in place and return the builder, so later calls
    // win: at() after rel() would turn the output back into one placed by position.
    Output o;
    // Defaults chosen so that a table line states only what matters to it. The 10 inch height also
    // decides the expected fonts: 768 lines on 10 inches are 76.8 dpi and the table expects 75dpi,
    // 1080 lines are 108 dpi and it expects 100dpi.
    O(const char *name, int w, int h) {
        o.name = name;
        o.mode = {w, h, 60};
        o.depth = 24;
        o.monitor = "MULTISYNC";
        o.monitor_width = 13;
        o.monitor_height = 10;
    }
    O &at(int x, int y) { o.relation = Relation::position; o.x = x; o.y = y; return *this; }
    // Leaves x and y as they were. A relative output therefore may carry coordinates that mean
    // nothing, which is why Describe prints them as 0 unless the relation is a position.
    O &rel(Relation r, const char *to) { o.relation = r; o.relative_to = to; return *this; }
    O &right_of(const char *to) { return rel(Relation::right_of, to); }
    O &primary() { o.primary = true; return *this; }
    // Mode and relation stay set, so a case can show that they no longer count: OneOff switches
    // off a 1920x1080 output and one placed next to a name that does not exist, and expects a
    // 1024x768 screen and no problem.
    O &off() { o.on = false; return *this; }
    O &turned(Rotation r) { o.rotation = r; return *this; }
    // Both numbers are inches and belong to the monitor standing upright; the turned cases rely on
    // the code under test to swap them.
    O &monitor(int w, int h) { o.monitor_width = w; o.monitor_height = h; return *this; }
    // Fills the list the chosen mode is checked against. Cases that leave this call out expect no
    // complaint about an unlisted mode, whatever size they use.
    O &offers(std::vector<setup::OutputMode> m) { o.modes = std::move(m); return *this; }
    // The implicit conversion lets a chain of setters stand directly in a std::vector<Output>
    // list. It copies the record out, so nothing refers to the temporary builder once the table
    // line has been evaluated.
    operator Output() const { return o; }
};

// One line of the table. An empty problems list is a claim, that nothing is reported, whereas an
// empty placed list claims nothing and skips the placement check.
struct Case {
    const char *name;
    std::vector<Output> outputs;
    // Width, height and number of outputs, in that order; 0 sets no limit. With {0, 0, 2}, three
    // outputs taking 2624x768 are reported for their number alone.
    setup::BoardLimits limits;
    std::vector<const char *> problems;   // catalog ids, in the order reported
    // "NAME+X+Y WxH" of every output placed, then "= WxH" of the screen;
    // empty: not looked at.
    std::vector<std::string> placed;
    const char *fonts;                    // preferred font folder, or null for none
    // Found by googletest when it prints a parameter, so a failure shows the case's name rather
    // than the raw bytes of the struct.
    friend void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
};

// Conversion from a C string ends at the first NUL, which drops the message text behind the
// number. Comparing these strings compares ids by value; comparing the pointers would depend on
// where the literals lie.
std::string Id(const char *catmsg) { return catmsg; }   // the number before the NUL

// Flattens a placement into strings, so that one vector comparison covers order, positions, sizes
// and the screen. The screen's line is added even when no output is placed, hence the lone "= 0x0"
// of NothingOn.
std::vector<std::string> Placements(const Layout &l) {
    setup::Placed p = setup::place_outputs(l);
    std::vector<std::string> out;
    // The order is the layout's, not that in which positions become known: AChain expects A, C, B
    // although C can be placed only after B. Outputs that are off or have no usable reference do
    // not appear.
    for (const auto &o : p.outputs)
        out.push_back(o.name + "+" + std::to_string(o.x) + "+" + std::to_string(o.y) + " " +
                      std::to_string(o.width) + "x" + std::to_string(o.height));
    out.push_back("= " + std::to_string(p.width) + "x" + std::to_string(p.height));
    return out;
}

class Rules : public ::testing::TestWithParam<Case> {};

// Runs the three rules on one layout independently of each other. Placement and font order are
// also asked of layouts with problems, so both must cope with missing references, circles and
// outputs without a mode.
TEST_P(Rules, ProblemsPlacesAndFonts) {
    const Case &c = GetParam();
    Layout l;
    l.outputs = c.outputs;
    std::vector<setup::LayoutProblem> found = setup::check_layout(l, c.limits);
    std::vector<std::string> ids, want;
    for (const auto &p : found) {
        ids.push_back(Id(p.id));
        EXPECT_FALSE(p.text.empty());
        // A percent sign left in the text would mean that a format placeholder was not filled in.
        EXPECT_EQ(p.text.find('%'), std::string::npos) << p.text;
    }
    for (const char *p : c.problems) want.push_back(Id(p));
    // Compared as sequences, so a problem reported twice or in another order fails too. The lambda
    // that joins the full texts is called at once, but googletest evaluates the streamed part only
    // when the comparison fails.
    EXPECT_EQ(ids, want) << [&] {
        std::string all;
        for (const auto &p : found) all += p.text + "\n";
        return all;
    }();
    if (!c.placed.empty()) {
        EXPECT_EQ(Placements(l), c.placed);
    }
    // A null result means that no order is preferred. The table expects it when there is no
    // primary and when the monitor size is 0x0; a primary that is off still decides the order.
    const char *const *fonts = setup::font_order(l);
    if (c.fonts) {
        // Has to be fatal, because the next line reads the first entry of the list.
        ASSERT_NE(fonts, nullptr);
        EXPECT_STREQ(fonts[0], c.fonts);
    } else {
        EXPECT_EQ(fonts, nullptr);
    }
}

using R = Relation;
// Value-initialised, so the limits are zero and restrict nothing.
const setup::BoardLimits kAny{};

// Expected positions come after a shift that puts the top left corner at 0, 0. In AboveAndBelow, B
// stands 1024 above A, at y -1024; adding 1024 moves B to 0, A to 1024 and C to 1024 + 768 = 1792,
// and the screen ends at 1792 + 600 = 2392. In GoesRoundInACircle three outputs cannot be placed,
// yet two problems are expected. The lambda at the end makes the case name part of the test name,
// so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Rules,
    ::testing::Values(
        // ---- good layouts and where they put the outputs ----
        Case{"OneOutput", {O("eDP-1", 1920, 1080).at(0, 0).primary().monitor(12, 7)}, kAny, {},
             {"eDP-1+0+0 1920x1080", "= 1920x1080"}, "100dpi"},
        // As Xorg puts a 1024x768 and an 800x600 RightOf it: 1824x768.
        Case{"RightOf",
             {O("Virtual-1", 1024, 768).primary(), O("Virtual-2", 800, 600).right_of("Virtual-1")},
             kAny, {}, {"Virtual-1+0+0 1024x768", "Virtual-2+1024+0 800x600", "= 1824x768"},
             "75dpi"},
        // Left of the primary: the screen starts at the left one.
        Case{"LeftOfMovesTheOrigin",
             {O("HDMI-A-1", 1920, 1080).primary(), O("eDP-1", 1366, 768).rel(R::left_of, "HDMI-A-1")},
             kAny, {}, {"HDMI-A-1+1366+0 1920x1080", "eDP-1+0+0 1366x768", "= 3286x1080"},
             "100dpi"},
        Case{"AboveAndBelow",
             {O("A", 1024, 768).primary(), O("B", 1280, 1024).rel(R::above, "A"),
              O("C", 800, 600).rel(R::below, "A")},
             kAny, {}, {"A+0+1024 1024x768", "B+0+0 1280x1024", "C+0+1792 800x600", "= 1280x2392"},
             "75dpi"},
        Case{"SameAs", {O("A", 1024, 768).primary(), O("B", 1024, 768).rel(R::same_as, "A")}, kAny,
             {}, {"A+0+0 1024x768", "B+0+0 1024x768", "= 1024x768"}, "75dpi"},
        // Placed relative to an output that is itself placed relative to one.
        Case{"AChain",
             {O("A", 800, 600).primary(), O("C", 640, 480).right_of("B"), O("B", 1024, 768).right_of("A")},
             kAny, {}, {"A+0+0 800x600", "C+1824+0 640x480", "B+800+0 1024x768", "= 2464x768"},
             "75dpi"},
        // Turned on its side: width and height trade places.
        Case{"TurnedLeft",
             {O("A", 1920, 1080).primary(), O("B", 1280, 1024).right_of("A").turned(Rotation::left)},
             kAny, {}, {"A+0+0 1920x1080", "B+1920+0 1024x1280", "= 2944x1280"}, "100dpi"},
        Case{"Positions",
             {O("A", 1280, 1024).at(0, 0).primary(), O("B", 1280, 1024).at(1280, 200)}, kAny, {},
             {"A+0+0 1280x1024", "B+1280+200 1280x1024", "= 2560x1224"}, "100dpi"},
        // An output that is off takes no room and may be placed anywhere.
        Case{"OneOff",
             {O("A", 1024, 768).primary(), O("B", 1920, 1080).right_of("A").off(),
              O("C", 800, 600).right_of("Nowhere").off()},
             kAny, {}, {"A+0+0 1024x768", "= 1024x768"}, "75dpi"},
        Case{"FitsTheBoardExactly",
             {O("A", 1920, 1080).primary(), O("B", 1920, 1080).right_of("A")}, {3840, 1080, 2}, {},
             {}, "100dpi"},
        Case{"ModeTheOutputOffers",
             {O("A", 1280, 1024).primary().offers({{1280, 1024, 60}, {1024, 768, 75}})}, kAny, {},
             {}, "100dpi"},

        // ---- the font order follows the primary's monitor, upright ----
        // 1024 lines on 9 inches: 113 dpi; turned, 1280 on 16 inches: 80.
        Case{"FontsOfThePrimary",
             {O("A", 1280, 1024).primary().monitor(16, 9), O("B", 640, 480).right_of("A").monitor(4, 3)},
             kAny, {}, {}, "100dpi"},
        Case{"FontsOfATurnedPrimary",
             {O("A", 1280, 1024).primary().monitor(16, 9).turned(Rotation::right)}, kAny, {}, {},
             "75dpi"},
        Case{"FontsOfAnUpsideDownPrimary",
             {O("A", 1280, 1024).primary().monitor(16, 9).turned(Rotation::inverted)}, kAny, {}, {},
             "100dpi"},
        Case{"NoMonitorSizeNoFontOrder", {O("A", 1024, 768).primary().monitor(0, 0)}, kAny, {}, {},
             nullptr},

        // ---- what is wrong, in the user's words ----
        Case{"NothingOn", {O("A", 1024, 768).primary().off(), O("B", 800, 600).off()}, kAny,
             {TXT_LAY_NONE_ON, TXT_LAY_PRIMARY_OFF}, {"= 0x0"}, "75dpi"},
        Case{"NoPrimary", {O("A", 1024, 768), O("B", 800, 600).right_of("A")}, kAny,
             {TXT_LAY_NO_PRIMARY}, {}, nullptr},
        Case{"TwoPrimaries", {O("A", 1024, 768).primary(), O("B", 800, 600).right_of("A").primary()},
             kAny, {TXT_LAY_PRIMARIES}, {}, "75dpi"},
        Case{"PrimaryOff", {O("A", 1024, 768).primary().off(), O("B", 800, 600).at(0, 0)}, kAny,
             {TXT_LAY_PRIMARY_OFF}, {}, "75dpi"},
        Case{"NoMode", {O("A", 1024, 768).primary(), O("B", 0, 0).right_of("A")}, kAny,
             {TXT_LAY_NO_MODE}, {}, "75dpi"},
        Case{"ModeNotOffered",
             {O("A", 1600, 1200).primary().offers({{1280, 1024, 60}, {1024, 768, 75}})}, kAny,
             {TXT_LAY_MODE_UNLISTED}, {}, "100dpi"},
        Case{"RelativeToAnOutputNotConnected",
             {O("A", 1024, 768).primary(), O("B", 800, 600).right_of("DP-3")}, kAny,
             {TXT_LAY_UNKNOWN_REF}, {"A+0+0 1024x768", "= 1024x768"}, "75dpi"},
        Case{"RelativeToAnOutputOff",
             {O("A", 1024, 768).off(), O("B", 800, 600).right_of("A"), O("C", 640, 480).primary()},
             kAny, {TXT_LAY_OFF_REF}, {"C+0+0 640x480", "= 640x480"}, "75dpi"},
        Case{"RelativeToItself", {O("A", 1024, 768).primary(), O("B", 800, 600).right_of("B")}, kAny,
             {TXT_LAY_SELF_REF}, {}, "75dpi"},
        // A circle, and an output placed relative to one in it.
        Case{"GoesRoundInACircle",
             {O("A", 1024, 768).primary(), O("B", 800, 600).right_of("C"),
              O("C", 800, 600).rel(R::below, "B"), O("D", 640, 480).right_of("B")},
             kAny, {TXT_LAY_CYCLE, TXT_LAY_CHAIN}, {"A+0+0 1024x768", "= 1024x768"}, "75dpi"},
        Case{"NegativePosition", {O("A", 1024, 768).primary(), O("B", 800, 600).at(-10, 0)}, kAny,
             {TXT_LAY_NEGATIVE}, {}, "75dpi"},
        Case{"TooBigForTheBoard",
             {O("A", 1920, 1080).primary(), O("B", 1920, 1080).right_of("A")}, {2560, 2560, 0},
             {TXT_LAY_TOO_BIG}, {}, "100dpi"},
        Case{"TooTallForTheBoard",
             {O("A", 1920, 1080).primary(), O("B", 1920, 1080).rel(R::below, "A")}, {4096, 2048, 0},
             {TXT_LAY_TOO_BIG}, {}, "100dpi"},
        Case{"MoreOutputsOnThanTheBoardDrives",
             {O("A", 1024, 768).primary(), O("B", 800, 600).right_of("A"),
              O("C", 800, 600).right_of("B")},
             {0, 0, 2}, {TXT_LAY_TOO_MANY}, {}, "75dpi"},
        Case{"ListedTwice", {O("A", 1024, 768).primary(), O("A", 800, 600).at(1024, 0)}, kAny,
             {TXT_LAY_TWICE}, {}, "75dpi"}),
    [](const auto &info) { return std::string(info.param.name); });

// The texts name the outputs and the numbers.
TEST(LayoutTexts, SayWhatIsWrongInTheUsersWords) {
    Layout l;
    // One output per kind of mistake, plus DP-2 to make the screen too wide. DP-1 starts at -5 and
    // DP-2 ends at 1920 + 1920 = 3840, so the width is 3845; eDP-1 has no valid reference and adds
    // nothing. DP-1 reaches down to 7 + 600 = 607, less than the 1080 of the others.
    l.outputs = {O("HDMI-A-1", 1920, 1080).primary(), O("eDP-1", 1366, 768).right_of("DP-3"),
                 O("DP-1", 800, 600).at(-5, 7), O("DP-2", 1920, 1080).right_of("HDMI-A-1")};
    std::vector<std::string> texts;
    // The height of 1080 is within 2000, so the width alone breaks the limit. Problems of single
    // outputs come first, in layout order, and the one about the whole screen last.
    for (const auto &p : setup::check_layout(l, {3000, 2000, 0})) texts.push_back(p.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "eDP-1 is placed relative to DP-3, which is not connected. Place it relative "
                  "to a connected output, or at a position.",
                  "The position of DP-1 (-5, 7) is negative. A position starts at 0, 0 in the top "
                  "left corner.",
                  "Together the outputs take 3845x1080 pixels, but the board can show at most "
                  "3000x2000. Choose smaller modes, or let outputs show the same picture."}));
}

// ---- the screen blocks ----

// Blocks as the reader fills them: the mode and monitor of each output
// and the block's info2vendorlib.
struct Blocks {
    // The records hold raw pointers into infos and into the layout given to the constructor, and
    // pointers refers to the records. The layout must therefore outlive this object, and a copy of
    // it would still point into the original.
    std::vector<ScreenConfig> records;
    std::vector<std::string> infos;
    std::vector<const ScreenConfig *> pointers;
    Blocks(const Layout &l, const std::string &module_keys) {
        // Indexes into l.outputs in the order the blocks are written, the primary first.
        std::vector<int> order = setup::block_order(l);
        // Sized once before any address is taken; growing the vector later would move the records
        // and leave pointers dangling.
        records.resize(order.size());
        // A loop of its own, because adding a string may move the earlier ones, and a short string
        // keeps its characters inside the object. The c_str() calls below are valid only once the
        // vector has stopped growing.
        for (size_t b = 0; b < order.size(); b++) infos.push_back(setup::block_items(l, order[b], module_keys));
        for (size_t b = 0; b < order.size(); b++) {
            const Output &o = l.outputs[order[b]];
            ScreenConfig &sc = records[b];
            sc = ScreenConfig{};
            // A block has no fields here for name, relation, rotation or on and off. Those travel
            // in the info2vendorlib text, and which output is the primary is told by the block
            // order.
            sc.display_width = sc.virtual_width = o.mode.width;
            sc.display_height = sc.virtual_height = o.mode.height;
            sc.refresh_rate = o.mode.refresh;
            sc.fb_depth = o.depth;
            sc.monitor = const_cast<char *>(o.monitor.c_str());
            sc.monitor_width = o.monitor_width;
            sc.monitor_height = o.monitor_height;
            sc.info2vendorlib = const_cast<char *>(infos[b].c_str());
            pointers.push_back(&sc);
        }
    }
};

// What a block says of an output, for comparing layouts.
std::string Describe(const Output &o) {
    // Long enough for the names used here; snprintf would cut a longer description rather than
    // write past the end.
    char buf[256];
    snprintf(buf, sizeof buf, "%s %s %dx%d@%g d%d %s %dx%din %s:%s +%d+%d%s %s",
             o.name.c_str(), o.on ? "on" : "off", o.mode.width, o.mode.height, o.mode.refresh,
             o.depth, o.monitor.c_str(), o.monitor_width, o.monitor_height,
             o.relation == Relation::position ? "at" : setup::relation_word(o.relation),
             o.relative_to.c_str(), o.relation == Relation::position ? o.x : 0,
             o.relation == Relation::position ? o.y : 0, o.primary ? " primary" : "",
             setup::rotation_word(o.rotation));
    return buf;
}

// Keyed by name because saving reorders the outputs: PrimaryRightOfAnother has A, B in its layout
// and B, A in its blocks. Comparing the output vectors directly would fail on a correct round
// trip. Were a name to occur twice, the later output would replace the earlier.
std::map<std::string, std::string> ByName(const Layout &l) {
    std::map<std::string, std::string> out;
    for (const Output &o : l.outputs) out[o.name] = Describe(o);
    return out;
}

struct BlockCase {
    const char *name;
    std::vector<Output> outputs;
    std::vector<std::string> items;   // info2vendorlib of each block, in block order
    friend void PrintTo(const BlockCase &c, std::ostream *os) { *os << c.name; }
};

class ScreenBlocks : public ::testing::TestWithParam<BlockCase> {};

// Saved, then read back: the whole layout again, and the module's own keys.
TEST_P(ScreenBlocks, WrittenAndReadBack) {
    const BlockCase &c = GetParam();
    Layout l;
    l.outputs = c.outputs;
    // Holds rotate=left on purpose, a key that the layout uses as well. It must be dropped on
    // saving, or it would turn every output; png and depth belong to the module and are kept in
    // their order.
    const std::string module_keys = "png=/tmp/x.png,rotate=left,depth=16";
    Blocks b(l, module_keys);
    // Checks the written text itself, since a writer and a reader that share a mistake would still
    // agree with each other.
    EXPECT_EQ(b.infos, c.items);
    std::vector<setup::LayoutProblem> problems;
    std::string keys;
    Layout back = setup::layout_from_blocks(b.pointers.data(), (int)b.pointers.size(), &problems,
                                            &keys);
    // The streamed problems[0] is evaluated only if the expectation fails, and then the vector has
    // an element.
    EXPECT_TRUE(problems.empty()) << problems[0].text;
    EXPECT_EQ(keys, "png=/tmp/x.png,depth=16");
    EXPECT_EQ(ByName(back), ByName(l));
    // Block order is the one record of the primary, so the first output read back has to be it.
    EXPECT_TRUE(back.outputs[0].primary);
}

// What remains of the module's keys after rotate is dropped. The trailing comma joins them to the
// connector item that follows.
const char kKeys[] = "png=/tmp/x.png,depth=16,";

// Defaults are left out of the text: an unturned output has no rotate item, one that is on has no
// state. In AChainInAnotherOrder both later blocks must name their place, because C follows A but
// is right of B, and B follows C but is right of A.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ScreenBlocks,
    ::testing::Values(
        // The block after another is right of it without saying so.
        BlockCase{"TwoSideBySide",
                  {O("Virtual-1", 1024, 768).primary(), O("Virtual-2", 800, 600).right_of("Virtual-1")},
                  {std::string(kKeys) + "connector=Virtual-1",
                   std::string(kKeys) + "connector=Virtual-2"}},
        BlockCase{"EveryItem",
                  {O("eDP-1", 1366, 768).rel(Relation::left_of, "HDMI-A-1").turned(Rotation::right).off(),
                   O("HDMI-A-1", 1920, 1080).primary().monitor(21, 12),
                   O("DP-1", 1920, 1080).rel(Relation::same_as, "HDMI-A-1").turned(Rotation::inverted),
                   O("DP-2", 1280, 1024).at(3286, 0)},
                  {std::string(kKeys) + "connector=HDMI-A-1",
                   std::string(kKeys) + "connector=eDP-1,place=left-of:HDMI-A-1,rotate=right,state=off",
                   std::string(kKeys) + "connector=DP-1,place=same-as:HDMI-A-1,rotate=inverted",
                   std::string(kKeys) + "connector=DP-2,place=+3286+0"}},
        // The primary is screen 0 wherever it is placed.
        BlockCase{"PrimaryRightOfAnother",
                  {O("A", 1024, 768).at(0, 0), O("B", 1280, 1024).right_of("A").primary()},
                  {std::string(kKeys) + "connector=B,place=right-of:A",
                   std::string(kKeys) + "connector=A,place=+0+0"}},
        BlockCase{"AChainInAnotherOrder",
                  {O("A", 800, 600).primary(), O("C", 640, 480).right_of("B"), O("B", 1024, 768).right_of("A")},
                  {std::string(kKeys) + "connector=A", std::string(kKeys) + "connector=C,place=right-of:B",
                   std::string(kKeys) + "connector=B,place=right-of:A"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Leaves the refresh rate, monitor name and monitor size zero or null, so the reader is also tried
// on a block without them. The info pointer is stored as given and may be null.
ScreenConfig Block(const char *info) {
    ScreenConfig sc{};
    sc.display_width = 1024;
    sc.display_height = 768;
    sc.fb_depth = 8;
    sc.info2vendorlib = const_cast<char *>(info);
    return sc;
}

// A file written before there were several outputs: one block, no
// connector: one output, the first connected, the primary at 0, 0.
TEST(ScreenBlocksRead, AnOldFileIsOneOutput) {
    // The cast gives the null entry the same type as the two literals; a bare nullptr would leave
    // the list without a common element type.
    for (const char *info : {"png=/tmp/x.png", "", static_cast<const char *>(nullptr)}) {
        ScreenConfig sc = Block(info);
        const ScreenConfig *blocks[] = {&sc};
        std::vector<setup::LayoutProblem> problems;
        // Starts with other content to show that the reader replaces the string, also when the
        // block has no info at all and the result is empty.
        std::string keys = "stale";
        Layout l = setup::layout_from_blocks(blocks, 1, &problems, &keys);
        ASSERT_EQ(l.outputs.size(), 1u);
        // The text starts with a space because the output has no name, and the double space after
        // d8 is the empty monitor name.
        EXPECT_EQ(Describe(l.outputs[0]), " on 1024x768@0 d8  0x0in at: +0+0 primary normal");
        EXPECT_EQ(keys, info ? info : "");
        EXPECT_TRUE(problems.empty());
        EXPECT_TRUE(setup::check_layout(l, {}).empty());
    }
}

// Settings the layout does not know are named and left out; the rest of
// the block is read.
TEST(ScreenBlocksRead, SettingsNotUnderstood) {
    // Block 0 is correct, the others hold five bad settings. In block 2, +-1+0 has a sign where
    // digits belong and +12 lacks the second coordinate; both are reported although they use the
    // same key.
    ScreenConfig a = Block("connector=A"),
                 b = Block("connector=B,rotate=sideways,place=over:A,state=dim"),
                 c = Block("connector=C,place=+-1+0,place=+12");
    const ScreenConfig *blocks[] = {&a, &b, &c};
    std::vector<setup::LayoutProblem> problems;
    // Called without the string for the module's keys, which is optional.
    Layout l = setup::layout_from_blocks(blocks, 3, &problems);
    std::vector<std::string> texts;
    for (const auto &p : problems) texts.push_back(p.text);
    const std::string start = "of the configuration has a setting that is not understood and is left out: ";
    EXPECT_EQ(texts, (std::vector<std::string>{"Screen 1 " + start + "rotate=sideways",
                                               "Screen 1 " + start + "place=over:A",
                                               "Screen 1 " + start + "state=dim",
                                               "Screen 2 " + start + "place=+-1+0",
                                               "Screen 2 " + start + "place=+12"}));
    ASSERT_EQ(l.outputs.size(), 3u);
    // With its place dropped, B falls back to what a block without one means, right of the block
    // before it. The rotation and state not understood become normal and on.
    EXPECT_EQ(Describe(l.outputs[1]), "B on 1024x768@0 d8  0x0in right-of:A +0+0 normal");
    EXPECT_EQ(Describe(l.outputs[2]), "C on 1024x768@0 d8  0x0in right-of:B +0+0 normal");
}

}  // namespace
