// The pictures and the colour set-up: testmode runs in this process on the
// simulated console with the software module, and the frames it writes are
// checked pixel by pixel where it matters.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include <string>
#include <vector>

#include "bitmap.h"
#include "console/console.h"
#include "mode_test.h"
#include "support.h"

namespace {

// Bits per colour component in a pixel value.
struct Bits {
    int r, g, b;
};
// How a depth is split between the components, as needed to turn a picture's colours back into
// pixel values. Depths 24 and 32 share the default of 8 bits each.
Bits bits_of(int depth)
{
    switch (depth) {
    case 4: return {1, 2, 1};
    case 8: return {3, 3, 2};
    case 15: return {5, 5, 5};
    case 16: return {5, 6, 5};
    default: return {8, 8, 8};
    }
}

// Runs the mode test inside this process and reads back what it left: the picture, the module's
// trace and the program's globals. Those globals outlive a test, so SetUp resets the ones that
// would change the next one.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("DPYTUNE_CONSOLE", "sim", 1);
        // A demo would paint boxes over the places whose pixels are checked.
        unsetenv("MODESHOW_DEMO");
        ASSERT_TRUE(dpy::sim_console().configure(""));
        modeshow_hold_seconds = 0;
        // A failed colour map query clears this flag for the rest of the process, so without the
        // reset one test would change the colours of those after it.
        is_getcolormap_avail = 1; // as at program start
    }

    // Runs one test without a hold; returns its status.
    int test(mstest::Screen s, const std::string &extra = "")
    {
        // Replaces the info2vendorlib the caller's screen came with, so module settings have to be
        // passed as extra.
        s.info2vendorlib = "png=" + png() + ",trace=" + trace() + (extra.empty() ? "" : "," + extra);
        std::string cfg = mstest::write_config(tmp.file("Quorconfig"), s);
        // With the old trace gone, the lines read afterwards belong to this run, even if the run
        // ends before the module writes one.
        unlink(trace().c_str());
        // Visual and depth are kept for pixel(), which cannot learn them from the picture. It
        // therefore answers for the latest run made through test().
        visual_ = s.visual;
        depth_ = s.depth;
        ModeTestOptions o = modeshow_default_options();
        o.hold_seconds = 0;
        return run_mode_test(cfg.c_str(), &o).status;
    }
    bool load(mstest::Picture *pic) { return mstest::read_png(png(), pic); }
    std::string png() const { return tmp.file("picture.png"); }
    std::string trace() const { return tmp.file("trace"); }
    std::vector<std::string> calls() const { return mstest::read_lines(trace()); }
    // The trace's set_colormap lines in the order they were made, so that tests can check the
    // order of loading by index.
    std::vector<std::string> colour_loads() const
    {
        std::vector<std::string> loads;
        for (const auto &l : calls())
            if (l.rfind("set_colormap", 0) == 0)
                loads.push_back(l);
        return loads;
    }
    static mstest::Screen screen(const std::string &visual, int depth)
    {
        mstest::Screen s;
        s.visual = visual;
        s.depth = depth;
        return s;
    }

public:
    // The pixel value behind a picture's colour.
    uint32_t pixel(const mstest::Picture &pic, int x, int y) const
    {
        // An indexed picture already holds pixel values; the others hold 8 bits a component and
        // are converted back below.
        uint32_t v = pic.at(x, y);
        if (pic.indexed)
            return v;
        Bits b = bits_of(depth_);
        uint32_t c[3] = {v >> 16 & 255, v >> 8 & 255, v & 255};
        int n[3] = {b.r, b.g, b.b};
        uint32_t comp[3];
        for (int k = 0; k < 3; ++k) {
            uint32_t levels = 1u << n[k];
            // The two branches undo two ways of spreading levels over 0 to 255. A DirectColor ramp
            // of 32 levels goes up in steps of 8 and ends at 248, and 248 * 32 / 256 = 31. The
            // others reach 255, and (255 * 31 + 127) / 255 = 31, where the 127 rounds to the
            // nearest level.
            comp[k] = visual_ == "DirectColor" ? c[k] * levels / 256 : (c[k] * (levels - 1) + 127) / 255;
        }
        // Blue takes the lowest bits, green the next and red the top.
        return comp[0] << (b.g + b.b) | comp[1] << b.b | comp[2];
    }

protected:

    mstest::TempDir tmp;
    std::string visual_;
    int depth_ = 8;
};

// The banner: a black box, the glyphs of the text in white.
void expect_banner(const mstest::Picture &pic, const Pictures &t, const std::string &text, int box_rows)
{
    const int W = pic.width, H = pic.height;
    // Glyphs are 32 pixels wide and the box is centred. 18 characters on 640x480 give tw = 576, x0
    // = 32 and top = 208.
    const int len = static_cast<int>(text.size()), tw = 32 * len, x0 = W / 2 - tw / 2, top = H / 2 - 32;
    int wrong = 0;
    for (int y = top; y < top + box_rows; ++y)
        for (int x = x0; x < x0 + tw; ++x) {
            // The glyph row is counted from 16 rows below the top of the box, so it is negative
            // above the text and 32 or more below it; both stretches must be black.
            int i = (x - x0) / 32, gx = (x - x0) % 32, gy = y - (H / 2 - 16);
            bool on = false;
            if (gy >= 0 && gy < 32) {
                // The position in this string is the glyph's number in bdata. A character that is
                // not there gives -1 and is treated as the blank, number 15.
                int g = static_cast<int>(std::string("0123456789@Hixz ").find(text[static_cast<size_t>(i)]));
                if (g < 0)
                    g = 15;
                // A glyph is 128 bytes, 32 rows of 4, with the lowest bit of a byte leftmost. Row
                // 2, column 9 of glyph 6 is bit 1 of byte 6 * 128 + 2 * 4 + 1 = 777.
                on = bdata[static_cast<size_t>(g * 128 + gy * 4 + gx / 8)] >> (gx % 8) & 1;
            }
            uint32_t want = on ? static_cast<uint32_t>(whitePixel) : static_cast<uint32_t>(blackPixel);
            // Wrong pixels are all counted, but only the first five are printed, as a shifted
            // banner would otherwise give thousands of lines.
            if (t.pixel(pic, x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "banner pixel " << x << "," << y << " is " << t.pixel(pic, x, y) << ", want "
                              << want;
        }
    EXPECT_EQ(wrong, 0) << "banner \"" << text << "\"";
}

// One row of the pattern table; the name becomes part of the test's name.
struct Config {
    const char *name;
    const char *visual;
    int depth;
    const char *settings; // extra module settings
    const char *banner;
};

// Googletest finds this by the argument's type, so it has to stay in the same namespace as Config.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const Config &c, std::ostream *os)
{
    *os << c.name;
}

class PatternTable : public Pictures, public ::testing::WithParamInterface<Config> {};

// Runs the whole test once for each configuration and checks chosen points of the same drawing.
// Expected values are pixel values, so one set of points serves palette and true colour screens
// alike.
TEST_P(PatternTable, FrameGridLinesAndBanner)
{
    const Config &c = GetParam();
    ASSERT_EQ(test(screen(c.visual, c.depth), c.settings), 1);
    mstest::Picture pic;
    ASSERT_TRUE(load(&pic));
    auto px = [&](int x, int y) { return pixel(pic, x, y); };
    // The program's colour set-up fills these globals during the run, so they are read only after
    // test() has returned.
    const uint32_t white = static_cast<uint32_t>(whitePixel), black = static_cast<uint32_t>(blackPixel);
    // Under version 0 rectangles are given by two corners that both count, which makes the banner
    // box 65 rows high instead of 64.
    const bool old = std::string(c.settings).find("version=0") != std::string::npos;

    // White border of 10 pixels, black field inside.
    for (auto [x, y] : {std::pair{3, 100}, {100, 3}, {636, 300}, {5, 476}, {0, 479}})
        EXPECT_EQ(px(x, y), white) << x << "," << y;
    // These points lie in the narrow strip between the edge of the black field at 10 and the frame
    // at 15, or its counterpart between 625 and 630 on the right.
    for (auto [x, y] : {std::pair{12, 100}, {100, 12}, {627, 300}, {300, 12}})
        EXPECT_EQ(px(x, y), black) << x << "," << y;
    // The frame's right and bottom edges; the exclusive-or grid erased its
    // left and top edges except where grid lines cross.
    EXPECT_EQ(px(625, 100), white);
    EXPECT_EQ(px(100, 465), white);
    EXPECT_EQ(px(15, 100), 0u);
    EXPECT_EQ(px(100, 15), 0u);
    // Grid lines start at 15 and come every 32 pixels, so two of them cross at 15,47. The frame's
    // white is inverted twice there and comes out white again.
    EXPECT_EQ(px(15, 47), white);
    EXPECT_EQ(px(15, 15), white);
    // A grid line over the colour area inverts it against white.
    EXPECT_EQ(px(47, 100), px(60, 100) ^ white);
    // Row 47 is a grid line for both points, but only column 47 is one as well. The crossing
    // therefore shows the plain colour and its neighbour the inverted one.
    EXPECT_EQ(px(47, 47), px(60, 47) ^ white) << "two grid lines cancel out";
    // Diagonals and centre lines.
    for (auto [x, y] : {std::pair{80, 60}, {560, 60}, {12, 240}, {320, 100}, {320, 400}, {626, 240}})
        EXPECT_EQ(px(x, y), white) << x << "," << y;
    // The banner is expected to cover all that was drawn before it: within its box no grid,
    // diagonal or centre line may show through.
    expect_banner(pic, *this, c.banner, old ? 65 : 64);
}

// The name function gives each case its suffix; names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PatternTable,
    ::testing::Values(Config{"pseudo8", "PseudoColor", 8, "", " 640x480x8 @60 Hz "},
                      Config{"pseudo8_old", "PseudoColor", 8, "version=0", " 640x480x8 @60 Hz "},
                      Config{"pseudo4", "PseudoColor", 4, "", " 640x480x4 @60 Hz "},
                      Config{"static8", "StaticColor", 8, "", " 640x480x8 @60 Hz "},
                      Config{"static4", "StaticColor", 4, "", " 640x480x4 @60 Hz "},
                      Config{"static8_nocmap", "StaticColor", 8, "getcmap=0", " 640x480x8 @60 Hz "},
                      Config{"true4", "TrueColor", 4, "", " 640x480x4 @60 Hz "},
                      Config{"true8", "TrueColor", 8, "", " 640x480x8 @60 Hz "},
                      Config{"true15", "TrueColor", 15, "", " 640x480x15 @60 Hz "},
                      Config{"true16", "TrueColor", 16, "", " 640x480x16 @60 Hz "},
                      Config{"true24", "TrueColor", 24, "", " 640x480x24 @60 Hz "},
                      Config{"true24_old", "TrueColor", 24, "version=0", " 640x480x24 @60 Hz "},
                      Config{"true32", "TrueColor", 32, "", " 640x480x32 @60 Hz "},
                      Config{"direct16", "DirectColor", 16, "", " 640x480x16 @60 Hz "},
                      Config{"direct24", "DirectColor", 24, "", " 640x480x24 @60 Hz "},
                      Config{"direct32_old", "DirectColor", 32, "version=0", " 640x480x32 @60 Hz "}),
    [](const auto &info) { return std::string(info.param.name); });

// The options come in, the outcome goes out; the older globals are the
// wrapper's only.
TEST_F(Pictures, OptionsInOutcomeOut)
{
    modeshow_confirm = 1;
    // Should run_mode_test take its times from the globals, the 10 second limit below would catch
    // it.
    modeshow_confirm_seconds = modeshow_hold_seconds = 30; // would hold the test up
    // 7 is neither of the results 0 and 1, so any write to the global would show.
    modeshow_confirmed = 7;
    mstest::Screen s = screen("PseudoColor", 8);
    s.info2vendorlib = "png=" + png();
    std::string cfg = mstest::write_config(tmp.file("Quorconfig"), s);
    // Each of the first two rows carries a 30 that must not delay the run. Of the wanted outcome
    // only status and confirmed are compared; the times are checked by how they relate.
    struct Case {
        const char *what;
        std::string file;
        ModeTestOptions options;
        ModeTestOutcome want;
    } cases[] = {
        {"plain hold", cfg, {0, 0, 30}, {1, 1, 0, 0}},
        {"question, no answer", cfg, {1, 30, 0}, {1, 0, 0, 0}},
        {"no file", tmp.file("none"), {0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        double t = mstest::seconds();
        ModeTestOutcome r = run_mode_test(c.file.c_str(), &c.options);
        EXPECT_LT(mstest::seconds() - t, 10);
        EXPECT_EQ(r.status, c.want.status);
        EXPECT_EQ(r.confirmed, c.want.confirmed);
        // Drawing time is reported exactly when the test was drawn; a missing file leaves it at 0.
        EXPECT_EQ(r.draw_seconds > 0, c.want.status == 1);
        // The module's start is counted within the drawing time.
        EXPECT_LE(r.init_seconds, r.draw_seconds);
        EXPECT_EQ(modeshow_confirmed, 7);
    }
    // The wrapper: the globals' options, the confirmation into the global.
    modeshow_confirm = 0;
    modeshow_hold_seconds = 0;
    EXPECT_EQ(testmode(cfg.data()), 1);
    EXPECT_EQ(modeshow_confirmed, 1);
    // SetUp does not reset this one, so it is put back here for the tests that follow.
    modeshow_confirm_seconds = 15;
}

// A broad pass over all 24 pairs of visual and depth, comparing points within one picture, so it
// does not depend on how each pair numbers its colours.
TEST_F(Pictures, EveryVisualAndDepthDrawsTheTest)
{
    for (const char *visual : {"StaticColor", "PseudoColor", "TrueColor", "DirectColor"})
        for (int depth : {4, 8, 15, 16, 24, 32}) {
            SCOPED_TRACE(testing::Message() << visual << " " << depth);
            mstest::Screen s = screen(visual, depth);
            s.info2vendorlib = "png=" + png();
            std::string cfg = mstest::write_config(tmp.file("Quorconfig"), s);
            ASSERT_EQ(testmode(cfg.data()), 1);
            mstest::Picture pic;
            ASSERT_TRUE(load(&pic));
            ASSERT_EQ(pic.width, 640);
            // Border and diagonal in the same white, the field black.
            EXPECT_EQ(pic.at(3, 100), pic.at(80, 60));
            EXPECT_EQ(pic.at(12, 100), pic.indexed ? 0u : 0x000000u);
            EXPECT_NE(pic.at(3, 100), pic.at(12, 100));
            if (!pic.indexed) {
                // 0x80 is the lowest full blue to be expected: at DirectColor depth 4 blue has one
                // bit, and the upper of its two levels is 256 / 2 = 128.
                EXPECT_GE(pic.at(3, 100) & 0xFF, 0x80u) << "white is bright";
            }
        }
}

// The colour area is cut into stripes 8 rows high whose index grows with the distance from the
// top. Stripe 10 at depth 8 has index 80 * 255 / 610 = 33, at depth 4 it is 80 * 15 / 610 = 1.
TEST_F(Pictures, PaletteStripes)
{
    for (int depth : {4, 8}) {
        SCOPED_TRACE(depth);
        mstest::Screen s;
        s.depth = depth;
        ASSERT_EQ(test(s), 1);
        mstest::Picture pic;
        ASSERT_TRUE(load(&pic));
        // Samples the middle row of each stripe at column 624, between the last upright grid line
        // at 623 and the frame at 625. Those rows also miss the level grid lines, which lie at
        // multiples of 32 from row 15.
        for (int j = 0; 15 + 8 * j + 4 < 465; ++j)
            EXPECT_EQ(pixel(pic, 624, 15 + 8 * j + 4), static_cast<uint32_t>(8 * j * ((1 << depth) - 1) / 610))
                << "stripe " << j;
    }
}

// The rows come in pairs on either side of a band's edge, 165 and 166, then 316 and 317, so a
// shift by a single row is noticed.
TEST_F(Pictures, StaticColorBands)
{
    mstest::Screen s;
    s.visual = "StaticColor";
    ASSERT_EQ(test(s), 1);
    mstest::Picture pic;
    ASSERT_TRUE(load(&pic));
    // h = 150: white 15..165, red 166..316, green 317..465.
    for (auto [y, want] : {std::pair{100, whitePixel}, {165, whitePixel}, {166, redPixel}, {316, redPixel},
                           {317, greenPixel}, {400, greenPixel}})
        EXPECT_EQ(pixel(pic, 624, y), static_cast<uint32_t>(want)) << y;
}

TEST_F(Pictures, GradedBandsWithEightBitComponents)
{
    // band 150, stripe 1, levels 74, step 3: 150 stripes a band, one line
    // apart, climbing 0, 3, 6, ... and staying at 255 from the 86th on.
    for (const char *visual : {"TrueColor", "DirectColor"}) {
        SCOPED_TRACE(visual);
        ASSERT_EQ(test(screen(visual, 24)), 1);
        mstest::Picture pic;
        ASSERT_TRUE(load(&pic));
        // Row 15 belongs to the frame and the grid, so the ramp is read from row 16 on.
        for (int y = 16; y < 465; ++y) {
            if ((y - 15) % 32 == 0 || y == 240)
                continue; // grid and centre line
            // Row 170 lies in band 1 with k = 5, so the expected red is 15, or 0x0F0000. Band 0 is
            // grey, 1 red and 2 green.
            int band = (y - 15) / 150, k = (y - 15) % 150;
            // k = 85 gives exactly 255; from 86 on the product would leave the 8 bits and is held.
            uint32_t v = k * 3 > 255 ? 255 : static_cast<uint32_t>(k * 3);
            uint32_t want = band == 0 ? (v << 16 | v << 8 | v) : band == 1 ? v << 16 : v << 8;
            ASSERT_EQ(pic.at(624, y), want) << "y " << y;
        }
    }
}

// With fewer levels the exact steps differ from depth to depth, so only the shape is checked: no
// ramp falls, and red and green bands contain no other component.
TEST_F(Pictures, GradedBandsAtOtherDepthsClimbInTheirOwnComponent)
{
    for (int depth : {4, 8, 15, 16}) {
        SCOPED_TRACE(depth);
        ASSERT_EQ(test(screen("TrueColor", depth)), 1);
        mstest::Picture pic;
        ASSERT_TRUE(load(&pic));
        uint32_t prev[3] = {0, 0, 0}, most[3][3] = {};
        for (int y = 16; y < 465; ++y) {
            if ((y - 15) % 32 == 0 || y == 240)
                continue;
            int band = (y - 15) / 150;
            // The reset runs on each of a band's first eight rows, so row 8 is the first one
            // compared with the row before it.
            if ((y - 15) % 150 < 8) // stripes overlap into the next band
                prev[0] = prev[1] = prev[2] = 0;
            uint32_t v = pic.at(624, y), c[3] = {v >> 16 & 255, v >> 8 & 255, v & 255};
            if (band == 0)
                EXPECT_TRUE(c[0] >= prev[0] && c[1] >= prev[1] && c[2] >= prev[2]) << y;
            else if (band == 1)
                EXPECT_TRUE(c[1] == 0 && c[2] == 0 && c[0] >= prev[0]) << y;
            else
                EXPECT_TRUE(c[0] == 0 && c[2] == 0 && c[1] >= prev[1]) << y;
            for (int k = 0; k < 3; ++k) {
                prev[k] = c[k];
                // The highest value of each component in each band. It is needed because an
                // all-black picture would pass every comparison above.
                most[band][k] = std::max(most[band][k], c[k]);
            }
        }
        EXPECT_TRUE(most[0][0] && most[0][1] && most[0][2]) << "the grey ramp climbed";
        EXPECT_NE(most[1][0], 0u) << "the red ramp climbed";
        EXPECT_NE(most[2][1], 0u) << "the green ramp climbed";
    }
}

// A configured rate comes before the monitor name. Only digits right after the last underscore
// count, so SVGA_72_ yields no rate and the banner ends after the size.
TEST_F(Pictures, BannerTextFollowsTheRefreshRate)
{
    struct Case {
        double refresh;
        const char *monitor, *text;
    } cases[] = {
        {87, "MULTISYNC_60", " 640x480x8 @87i Hz "},
        {59.94, "MULTISYNC_60", " 640x480x8 @59 Hz "}, // truncated
        {85, "MULTISYNC_60", " 640x480x8 @85 Hz "},
        {0, "SVGA_72", " 640x480x8 @72 Hz "},
        {0, "SVGA_60_72", " 640x480x8 @72 Hz "}, // after the last "_"
        {0, "SVGA_72Hz", " 640x480x8 @72 Hz "},  // its leading digits
        {0, "SVGA_i", " 640x480x8 "},
        {0, "SVGA_72_", " 640x480x8 "},
        {0, "MULTISYNC", " 640x480x8 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        mstest::Screen s;
        s.refresh = c.refresh;
        s.monitor = c.monitor;
        ASSERT_EQ(test(s), 1);
        mstest::Picture pic;
        ASSERT_TRUE(load(&pic));
        // The box shrinks with the text: the 11 characters of " 640x480x8 " make it 352 pixels
        // wide, starting at column 144.
        expect_banner(pic, *this, c.text, 64);
    }
    // A rate beyond an int is held to the largest one, wider than the
    // screen (the module clips).
    mstest::Screen s;
    s.refresh = 1e12;
    ASSERT_EQ(test(s, "png=none"), 1);
    // One call for each character, blanks included, also for those off the screen: 27 glyphs of 32
    // pixels need 864 columns where there are 640.
    EXPECT_EQ(mstest::count_prefix(calls(), "draw_bitmap"), 27) << "\" 640x480x8 @2147483647i Hz \"";
}

// Reads the font table directly, without drawing. Glyph numbers follow the order of the character
// string used in the trace text.
TEST(BannerFont, GlyphsStayInTheirPartOfTheCell)
{
    // Columns 0-21 and rows 3-28 at most, so characters set 32 apart keep
    // a gap; every character visible and told apart, the blank empty.
    std::vector<std::string> seen;
    for (int g = 0; g < 16; ++g) {
        SCOPED_TRACE(std::string("glyph ") + "0123456789@Hixz "[g]);
        std::string bits;
        int set = 0, outside = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The same byte and bit order as in expect_banner; the two must change together.
                bool on = bdata[static_cast<size_t>(g * 128 + y * 4 + x / 8)] >> (x % 8) & 1;
                bits += on ? '#' : '.';
                set += on;
                outside += on && (x > 21 || y < 3 || y > 28);
            }
        EXPECT_EQ(outside, 0);
        if (g == 15) {
            EXPECT_EQ(set, 0);
        } else {
            EXPECT_GT(set, 60);
            // Compares the whole 32x32 pattern with each earlier glyph, so two characters that
            // look alike are caught whichever comes first.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), bits), 0) << "same as another glyph";
        }
        seen.push_back(bits);
    }
}

// Takes one capability away at a time. The part that needs it must be missing, with no call made
// for it, while the other parts are still drawn.
TEST_F(Pictures, MissingCapabilitiesDrawNothingOfThatKind)
{
    mstest::Screen s;
    mstest::Picture pic;

    ASSERT_EQ(test(s, "caps=fill+line+copy"), 1);
    ASSERT_TRUE(load(&pic));
    // This point lies inside the banner box but beside the grid line at 47. Without bitmaps the
    // box is left out too, although it is only a filled rectangle, and the stripe of index 200 *
    // 255 / 610 = 83 stays visible.
    EXPECT_EQ(pixel(pic, 48, 220), static_cast<uint32_t>(200 * 255 / 610)) << "no banner box";
    EXPECT_EQ(mstest::count_prefix(calls(), "draw_bitmap"), 0);

    ASSERT_EQ(test(s, "caps=line+bitmap+copy"), 1);
    ASSERT_TRUE(load(&pic));
    EXPECT_EQ(pixel(pic, 3, 100), 0u) << "no border";
    EXPECT_EQ(pixel(pic, 80, 60), static_cast<uint32_t>(whitePixel)) << "lines still drawn";
    EXPECT_EQ(mstest::count_prefix(calls(), "fill_rects"), 0);

    ASSERT_EQ(test(s, "caps=fill+bitmap+copy"), 1);
    ASSERT_TRUE(load(&pic));
    // The stripe below shows here instead: row 60 is in stripe 5, with index 40 * 255 / 610 = 16.
    EXPECT_NE(pixel(pic, 80, 60), static_cast<uint32_t>(whitePixel)) << "no diagonal";
    EXPECT_EQ(pixel(pic, 3, 100), static_cast<uint32_t>(whitePixel));
    EXPECT_EQ(mstest::count_prefix(calls(), "polyline"), 0);
}

TEST_F(Pictures, DemoBoxes)
{
    // Must be set before the run, which takes it from the environment of this process. If the
    // assertion below leaves early, the next SetUp clears it.
    setenv("MODESHOW_DEMO", "16", 1);
    mstest::Screen s;
    ASSERT_EQ(test(s), 1);
    unsetenv("MODESHOW_DEMO");
    mstest::Picture pic;
    ASSERT_TRUE(load(&pic));
    const uint32_t white = static_cast<uint32_t>(whitePixel), black = static_cast<uint32_t>(blackPixel);
    // Block box (40,30)-(280,210): black, with the block from the middle of
    // the screen moved 16 steps to (88,46); its copy of the centre lines.
    EXPECT_EQ(pixel(pic, 270, 200), black);
    // The centre lines at x 320 and y 240 lie 20 columns and 15 rows into the block, so in the
    // copy at (88,46) they come to x 108 and y 61. Each step moves it 3 right and 1 down from the
    // box's corner at (40,30).
    EXPECT_EQ(pixel(pic, 108, 50), white);
    EXPECT_EQ(pixel(pic, 100, 61), white);
    // Lines box (360,30)-(600,210): mostly black, some lines.
    int dark = 0, total = 0;
    for (int y = 31; y < 207; ++y)
        for (int x = 361; x < 600; ++x, ++total)
            dark += pixel(pic, x, y) == black;
    // The lines change with each step, so the check is a share and not fixed points: more than 70
    // % black, but not all of it.
    EXPECT_GT(dark, total * 7 / 10);
    EXPECT_LT(dark, total);
    // Scroll box (40,270)-(280,450): white.
    EXPECT_EQ(pixel(pic, 270, 300), white);
    EXPECT_EQ(pixel(pic, 45, 275), white);
    EXPECT_EQ(pixel(pic, 275, 449), white);
}

// ---- colour set-up ----

struct Colours {
    const char *name, *visual;
    int depth;
    const char *settings;
    int32_t colors, black, white, red, green, blue;
    int loads; // set_colormap calls
};

void PrintTo(const Colours &c, std::ostream *os)
{
    *os << c.name;
}

class ColourTable : public Pictures, public ::testing::WithParamInterface<Colours> {};

// Every palette entry is loaded by a call of its own, so the trace lines can be counted: 16 or 256
// for a palette, 32 + 64 + 32 = 128 for the components of DirectColor at depth 16.
TEST_P(ColourTable, PixelsAndLoadedColours)
{
    const Colours &c = GetParam();
    // The comma is added only when there are settings, so that no empty one is passed.
    ASSERT_EQ(test(screen(c.visual, c.depth), std::string("png=none") + (*c.settings ? "," : "") + c.settings), 1);
    EXPECT_EQ(colors, c.colors);
    EXPECT_EQ(blackPixel, c.black);
    EXPECT_EQ(whitePixel, c.white);
    EXPECT_EQ(redPixel, c.red);
    EXPECT_EQ(greenPixel, c.green);
    EXPECT_EQ(bluePixel, c.blue);
    EXPECT_EQ(mstest::count_prefix(calls(), "set_colormap"), c.loads);
}

// A palette the program loads itself is four equal ramps, and each named colour is the last entry
// of its ramp: 63, 127, 191 and 255 for 256 entries. static8 takes its values from the module's
// map instead, and falls back to the ramps when the map cannot be read.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ColourTable,
    ::testing::Values(Colours{"pseudo4", "PseudoColor", 4, "", 16, 0, 3, 7, 11, 15, 16},
                      Colours{"pseudo8", "PseudoColor", 8, "", 256, 0, 63, 127, 191, 255, 256},
                      Colours{"true24", "TrueColor", 24, "", 16777216, 0, 0xFFFFFF, 0xFF0000, 0xFF00, 0xFF, 0},
                      Colours{"true32", "TrueColor", 32, "", 16777216, 0, 0xFFFFFF, 0xFF0000, 0xFF00, 0xFF, 0},
                      Colours{"true16", "TrueColor", 16, "", 65536, 0, 0xFFFF, 0xF800, 0x7E0, 0x1F, 0},
                      Colours{"direct16", "DirectColor", 16, "", 65536, 0, 0xFFFF, 0xF800, 0x7E0, 0x1F, 128},
                      Colours{"static8", "StaticColor", 8, "", 256, 0, 1, 0xE0, 0x1C, 0x03, 0},
                      Colours{"static4", "StaticColor", 4, "", 16, 0, 1, 10, 11, 12, 0},
                      Colours{"static8_nocmap", "StaticColor", 8, "getcmap=0", 256, 0, 63, 127, 191, 255, 256}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Pictures, OwnPaletteRamps)
{
    mstest::Screen s;
    s.depth = 4;
    ASSERT_EQ(test(s, "png=none"), 1);
    std::vector<std::string> loads = colour_loads();
    // Stops here if the number is wrong, as the indexing below would run past the end.
    ASSERT_EQ(loads.size(), 16u);
    // Grey, red, green and blue ramps of four steps 64 apart.
    EXPECT_EQ(loads[0], "set_colormap 0 0 0:7:0,0,0");
    EXPECT_EQ(loads[4], "set_colormap 0 0 1:7:4000,4000,4000");
    EXPECT_EQ(loads[8], "set_colormap 0 0 2:7:8000,8000,8000");
    // Loading goes level by level through the four ramps. Call 13 = 4 * 3 + 1 is level 3 of the
    // red ramp, which is pixel 4 + 3 = 7, at 3 * 0x4000 = c000.
    EXPECT_EQ(loads[13], "set_colormap 0 0 7:7:c000,0,0");
    EXPECT_EQ(loads[14], "set_colormap 0 0 11:7:0,c000,0");
    EXPECT_EQ(loads[15], "set_colormap 0 0 15:7:0,0,c000");
}

// Each component has its own ramp, loaded with a flag for that component alone: 1, 2 and 4 instead
// of the 7 of a shared palette. The ramps follow each other as 32 red, 64 green and 32 blue.
TEST_F(Pictures, DirectColorRampsPerComponent)
{
    ASSERT_EQ(test(screen("DirectColor", 16), "png=none"), 1);
    std::vector<std::string> loads = colour_loads();
    ASSERT_EQ(loads.size(), 128u);
    EXPECT_EQ(loads[1], "set_colormap 0 0 1:1:800,0,0");       // red, 32 levels
    EXPECT_EQ(loads[31], "set_colormap 0 0 31:1:f800,0,0");
    // The step is 65536 divided by the levels, 0x400 for green's 64, so level 63 is 63 * 0x400 =
    // fc00.
    EXPECT_EQ(loads[32 + 63], "set_colormap 0 0 63:2:0,fc00,0"); // green, 64 levels
    EXPECT_EQ(loads[127], "set_colormap 0 0 31:4:0,0,f800");
}

// Three runs in one process with no SetUp in between, which is what lets the flag carry over.
TEST_F(Pictures, FailedColourMapQueryIsRememberedForLaterTests)
{
    mstest::Screen s;
    s.visual = "StaticColor";
    ASSERT_EQ(test(s, "png=none,getcmap=0"), 1);
    EXPECT_EQ(is_getcolormap_avail, 0);
    // A TrueColor module later in the run still gets the program's ramps.
    s.visual = "TrueColor";
    s.depth = 16;
    ASSERT_EQ(test(s, "png=none"), 1);
    EXPECT_EQ(is_getcolormap_avail, 0);
    // 65536 colours make four ramps of 16384, so white is 16383 and not the 0xFFFF this screen has
    // otherwise.
    EXPECT_EQ(whitePixel, 16383);
    EXPECT_EQ(mstest::count_prefix(calls(), "set_colormap"), 65536);
    // And a StaticColor module that can report its map does not reset it.
    s.visual = "StaticColor";
    s.depth = 8;
    ASSERT_EQ(test(s, "png=none"), 1);
    EXPECT_EQ(is_getcolormap_avail, 0);
    // The program's ramps again, with white at 63; by the module's own map it would be 1.
    EXPECT_EQ(whitePixel, 63);
}

TEST_F(Pictures, GraphicsStateClipAndRectangleLayouts)
{
    mstest::Screen s;
    ASSERT_EQ(test(s, "png=none"), 1);
    std::vector<std::string> t = calls();
    // Looks for a whole line. It refers to t itself, so it also searches the second trace once t
    // has been replaced below.
    auto has = [&](const std::string &line) { return std::find(t.begin(), t.end(), line) != t.end(); };
    // The mask has one bit for each field that follows: 0x1cb is bits 0, 1, 3, 6, 7 and 8. The two
    // later calls change a single field each.
    EXPECT_TRUE(has("set_state 0 0x1cb 0=-1 1=3 3=1 6=1 7=63 8=0"));
    EXPECT_TRUE(has("set_state 0 0x2 1=6"));
    EXPECT_TRUE(has("set_state 0 0x80 7=63"));
    for (const char *clip : {"bitmap", "fill", "line", "copy", "text"})
        EXPECT_TRUE(has(std::string("set_clip ") + clip + " 0,0 640,480")) << clip;
    EXPECT_TRUE(has("fill_rects 10,10 621x461"));
    EXPECT_TRUE(has("fill_rects 32,208 576x64")) << "banner box";
    EXPECT_TRUE(has("polyline 15,15 15,465"));
    // 18 glyphs from x 32 at y 224.
    EXPECT_TRUE(has("draw_bitmap 32,224 32x32"));
    // The last of the 18 glyphs starts at 32 + 17 * 32 = 576; a call at 608 would be a nineteenth.
    EXPECT_TRUE(has("draw_bitmap 576,224 32x32"));
    EXPECT_FALSE(has("draw_bitmap 608,224 32x32"));

    ASSERT_EQ(test(s, "png=none,version=0,caps=fill+line+bitmap+copy"), 1);
    t = calls();
    // The old form names corners where the new one gives a size: 10 + 621 - 1 = 630 for the field,
    // with the corner counted in. For the banner the corner is 32 + 576 = 608, which makes the old
    // box one column and one row larger.
    EXPECT_TRUE(has("fill_rects old 10,10 630,470"));
    EXPECT_TRUE(has("fill_rects old 32,208 608,272")) << "banner box";
    EXPECT_TRUE(has("polyline old 15,15 15,465"));
    // This run leaves clip out of its capabilities, so clipping must not be called.
    EXPECT_EQ(mstest::count_prefix(t, "set_clip"), 0);
}

// A value is basic when its one bits form a single unbroken run. 0x7FFE has one run, 0x0110 and
// 0xA000 have two, and 0 has none.
TEST(BasicColours, IsBasicColor)
{
    struct {
        uint16_t v;
        int basic;
    } cases[] = {{0, 0},      {0xFFFF, 1}, {0xFF00, 1}, {0x00FF, 1}, {0x8000, 1},
                 {0x0001, 1}, {0x0F0F, 0}, {0x0110, 0}, {0x7FFE, 1}, {0xA000, 0}};
    // Compared as truth values, since any nonzero result means yes.
    for (auto c : cases)
        EXPECT_EQ(is_basic_color(c.v) != 0, c.basic != 0) << std::hex << c.v;
}

TEST(BasicColours, LookUpPicksLaterMatchesAndSpares)
{
    // Taking signed values lets -1 stand for 0xFFFF, a component at full strength.
    auto e = [](int16_t r, int16_t g, int16_t b) {
        SIColor c{};
        c.red = static_cast<uint16_t>(r);
        c.green = static_cast<uint16_t>(g);
        c.blue = static_cast<uint16_t>(b);
        return c;
    };
    // 0, 1 skipped; 2 dark red; 3 a mix (spare); 4 bright red replaces 2;
    // 5 green with two runs (not basic); 6 grey (spare); 7 black (skipped).
    std::vector<SIColor> m = {e(0, 0, 0),           e(-1, -1, -1),        e(0x4000, 0, 0),
                              e(0x4000, 0x4000, 0), e(-1, 0, 0),          e(0, 0x0F0F, 0),
                              e(0x1000, 0x1000, 0x1000), e(0, 0, 0)};
    look_up_basic_colors(m.data(), static_cast<int>(m.size()));
    EXPECT_EQ(redPixel, 4);
    // No entry is a basic green or blue, so these two take the spares in the order they were
    // found. Entry 5 is not among them, or blue would be 5.
    EXPECT_EQ(greenPixel, 3); // first spare
    EXPECT_EQ(bluePixel, 6);  // second spare
    std::vector<SIColor> none = {e(0, 0, 0), e(-1, -1, -1)};
    look_up_basic_colors(none.data(), 2);
    // Black and white are skipped and leave no spare, so all three fall back to 0 and do not keep
    // the 4, 3 and 6 from above.
    EXPECT_EQ(redPixel, 0);
    EXPECT_EQ(greenPixel, 0);
    EXPECT_EQ(bluePixel, 0);
}

} // namespace
