// The modules' frame-buffer drawing: plane mask and raster operations,
// overlapping copies in every direction, bitmaps, clipping.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "raster.h"

namespace {

// Draws into small frames held in memory and compares the stored pixels with hand-worked values,
// with a snapshot taken before drawing, or with the same picture drawn another way. A
// raster::State carries colours, raster operation and plane mask into a drawing call, and a clip
// bounds what it may store. Tests change one State step by step, so the order of assignments and
// calls matters. One test draws nothing and checks saved states and argument conversions; the last
// counts stored bytes instead of looking at pixels.
constexpr int kW = 24, kH = 20;

struct Frame {
    std::vector<uint8_t> px = std::vector<uint8_t>(kW * kH);
    // Built on px's storage, so px has to stay declared before it: members are initialized in
    // declaration order.
    raster::Surface<uint8_t> s{px.data(), kW, kH, kW, 8};
    raster::Clip all = s.screen();
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * kW + x]; }
    void numbered()
    {
        // Neighbours differ by 7 across and by 24 * 7 = 168 down, so a copy that is off by one
        // pixel or row shows. Values repeat only after 256 pixels.
        for (int i = 0; i < kW * kH; ++i)
            px[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 1);
    }
};

TEST(Raster, PlaneMaskAndRasterOperations)
{
    Frame f;
    raster::State st;
    st.fg = 0xF0;
    f.s.fill(0, 0, kW, kH, st, f.all);
    st.fg = 0x3C;
    st.rop = SI_GX_XOR;
    // Covers 2 to 5 both ways, so x = 6 is the first column outside.
    f.s.fill(2, 2, 4, 4, st, f.all);
    EXPECT_EQ(f.at(3, 3), 0xF0 ^ 0x3C);
    EXPECT_EQ(f.at(6, 3), 0xF0) << "outside the rectangle";
    st.rop = SI_GX_COPY;
    // The mask keeps the high four bits of 0xF0 and takes the low four of 0xAA, which gives 0xFA.
    st.planemask = 0x0F;
    st.fg = 0xAA;
    f.s.fill(10, 10, 2, 2, st, f.all);
    EXPECT_EQ(f.at(10, 10), 0xFA) << "only the low planes change";
    st.planemask = ~0u;
    st.rop = SI_GX_XOR;
    st.fg = 0xFF;
    // The first pass turns 0xF0 into 0x0F, the second turns it back.
    f.s.line(0, 15, 23, 15, st, f.all);
    f.s.line(0, 15, 23, 15, st, f.all);
    EXPECT_EQ(f.at(12, 15), 0xF0) << "a line drawn twice with xor leaves nothing";
}

TEST(Raster, OverlappingCopiesInEveryDirection)
{
    // Upper left corners of a 10 by 8 block before and after. Every shift is under 10 across and
    // under 8 down, so source and target always overlap.
    struct Move {
        int sx, sy, dx, dy;
    } moves[] = {{2, 2, 5, 3}, {5, 3, 2, 2}, {2, 5, 3, 2}, {4, 2, 1, 6}, {3, 3, 3, 7}, {3, 7, 3, 3}, {1, 1, 4, 1}};
    for (const Move &m : moves) {
        SCOPED_TRACE(testing::Message() << m.sx << "," << m.sy << " -> " << m.dx << "," << m.dy);
        Frame f;
        f.numbered();
        // The snapshot has its own px, while its s was built on f's buffer; read it through at()
        // only.
        Frame before = f;
        raster::State st;
        f.s.copy(m.sx, m.sy, m.dx, m.dy, 10, 8, st, f.all);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                bool inside = x >= m.dx && x < m.dx + 10 && y >= m.dy && y < m.dy + 8;
                // Maps a target pixel back to its source: for 2,2 -> 5,3 the pixel 5,3 wants the
                // old 2,2. Reading the snapshot exposes source pixels overwritten before they were
                // copied.
                uint8_t want = inside ? before.at(x - m.dx + m.sx, y - m.dy + m.sy) : before.at(x, y);
                ASSERT_EQ(f.at(x, y), want) << x << "," << y;
            }
    }
}

TEST(Raster, CopyLeavesPixelsWithoutSourceAlone)
{
    Frame f;
    f.numbered();
    Frame before = f;
    raster::State st;
    // Source columns -3 to -1 do not exist, so target columns 0 to 2 keep their pixels; column 3
    // gets source column 0 and column 5 gets column 2.
    f.s.copy(-3, 0, 0, 0, 6, 2, st, f.all); // the left half of the source is off the screen
    EXPECT_EQ(f.at(0, 0), before.at(0, 0));
    EXPECT_EQ(f.at(3, 0), before.at(0, 0));
    EXPECT_EQ(f.at(5, 1), before.at(2, 1));
}

TEST(Raster, BitmapsAreLeastSignificantBitFirst)
{
    const unsigned char bits[2 * 4] = {0x05, 0x80, 0, 0, 0xFF, 0, 0, 0}; // rows of 32 bits
    SIBitmap bm{1, 1, 16, 2, 0, 0, bits, 0};
    for (bool opaque : {false, true}) {
        SCOPED_TRACE(opaque);
        Frame f;
        raster::State st;
        st.fg = 9;
        st.bg = 4;
        // 0x77 is only for the background fill; it differs from both fg and bg, so an untouched
        // pixel can be told from a painted one.
        st.fg = 0x77;
        f.s.fill(0, 0, kW, kH, st, f.all);
        st.fg = 9;
        f.s.bitmap(&bm, 0, 0, 3, 5, 16, 2, opaque, st, f.all);
        // A clear bit paints bg when opaque and leaves the fill alone when transparent.
        uint8_t off = opaque ? 4 : 0x77;
        EXPECT_EQ(f.at(3, 5), 9);  // bit 0 of byte 0
        EXPECT_EQ(f.at(4, 5), off);
        EXPECT_EQ(f.at(5, 5), 9);  // bit 2
        EXPECT_EQ(f.at(3 + 15, 5), 9); // bit 7 of byte 1
        EXPECT_EQ(f.at(3 + 7, 6), 9);
        EXPECT_EQ(f.at(3 + 8, 6), off);
        // Pixel 16 lies in the padding of the 32-bit row, which even the opaque mode must not
        // paint.
        EXPECT_EQ(f.at(3 + 16, 5), 0x77) << "beyond the bitmap's width";
    }
}

TEST(Raster, ClipLimitsEveryPrimitive)
{
    Frame f;
    raster::State st;
    st.fg = 1;
    // Both corners belong to the clip: 4 to 9 is six pixels each way.
    raster::Clip c{4, 4, 9, 9};
    f.s.fill(0, 0, kW, kH, st, c);
    st.fg = 2;
    f.s.line(0, 0, 19, 19, st, c);
    const unsigned char ones[4 * 20] = {0xFF, 0xFF, 0xFF, 0xFF};
    SIBitmap bm{1, 1, 32, 1, 0, 0, ones, 0};
    // The bitmap's row 12 and the copy's target, which starts at 12,12, lie wholly outside the
    // clip, so neither may store anything.
    f.s.bitmap(&bm, 0, 0, 0, 12, 32, 1, true, st, c);
    f.s.copy(4, 4, 12, 12, 6, 6, st, c);
    int outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (!(x >= 4 && x <= 9 && y >= 4 && y <= 9))
                outside += f.at(x, y) != 0;
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(f.at(4, 4), 2) << "the diagonal inside the clip";
    EXPECT_EQ(f.at(9, 4), 1);
    // Lines far off the screen are clipped, not drawn over memory.
    f.s.line(-30000, -30000, 30000, 30000, st, f.all);
    // Clipping must keep the slope: the long diagonal still passes through 12,12, which the
    // clipped drawing above left at 0.
    EXPECT_EQ(f.at(12, 12), 2);
}

TEST(Raster, StatesAndArgumentLayouts)
{
    raster::States gs;
    SIAttrs a{};
    // All four attributes get values, but the mask passed to set names only two, so the plane mask
    // and background must not reach the state.
    a.attr[SI_ATTR_PLANEMASK] = 0x0F;
    a.attr[SI_ATTR_MODE] = SI_GX_XOR;
    a.attr[SI_ATTR_FG] = 5;
    a.attr[SI_ATTR_BG] = 6;
    EXPECT_EQ(gs.set(1, 1u << SI_ATTR_FG | 1u << SI_ATTR_MODE, &a), SI_SUCCEED);
    EXPECT_EQ(gs.cur.fg, 1u) << "nothing changes before select_state";
    EXPECT_EQ(gs.select(1), SI_SUCCEED);
    EXPECT_EQ(gs.cur.fg, 5u);
    EXPECT_EQ(gs.cur.rop, SI_GX_XOR);
    EXPECT_EQ(gs.cur.planemask, ~0u) << "attributes outside the mask are kept";
    EXPECT_EQ(gs.cur.bg, 0u);
    EXPECT_EQ(gs.set(4, 1, &a), SI_FAIL);
    EXPECT_EQ(gs.select(-1), SI_FAIL);

    // The last two numbers are an inclusive corner, hence the one added: 639 - 10 + 1 = 630 and
    // 479 - 20 + 1 = 460.
    SIRect r = raster::rect_of_corners(SIRect{10, 20, 639, 479});
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.w, 630);
    EXPECT_EQ(r.h, 460);

    // In mode 2 the offsets add up: 101,202 plus 3,4 is 104,206, and plus -1,10 is 103,216.
    const SIPoint p[3] = {{1, 2}, {3, 4}, {-1, 10}};
    struct Case {
        int mode;
        SIPoint want[3];
    } cases[] = {{1, {{101, 202}, {103, 204}, {99, 210}}}, // from the origin
                 {2, {{101, 202}, {104, 206}, {103, 216}}}}; // from the point before
    for (const Case &c : cases) {
        std::vector<SIPoint> got = raster::absolute_points(100, 200, 3, p, c.mode);
        // Has to stop the test on a wrong size, since the loop indexes three elements.
        ASSERT_EQ(got.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i].x, c.want[i].x) << "mode " << c.mode << " point " << i;
            EXPECT_EQ(got[i].y, c.want[i].y) << "mode " << c.mode << " point " << i;
        }
    }
    EXPECT_TRUE(raster::absolute_points(0, 0, -1, p, 1).empty());
}

// The lines without clip or raster operation to ask take a path of their
// own: it draws the pixels the general one does, in every direction.
TEST(Raster, LinesTheSameOnEveryPath)
{
    // Steep, shallow, level and upright lines, some also with their ends swapped, and a single
    // point.
    struct Line {
        int x1, y1, x2, y2;
    } lines[] = {{0, 0, 23, 19}, {23, 19, 0, 0}, {0, 19, 23, 0}, {5, 2, 7, 18}, {7, 18, 5, 2}, {3, 9, 20, 11},
                 {20, 11, 3, 9}, {4, 4, 4, 15}, {2, 6, 21, 6},  {9, 9, 9, 9},  {22, 1, 1, 3}, {1, 17, 2, 0}};
    for (const Line &l : lines) {
        SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << " -> " << l.x2 << "," << l.y2);
        Frame copy, xored, general;
        raster::State st;
        st.fg = 0x5A;
        copy.s.line(l.x1, l.y1, l.x2, l.y2, st, copy.all);
        st.rop = SI_GX_XOR;
        // On a zeroed frame xor gives the plain colour only if a pixel is drawn once; a second hit
        // would turn it back to 0.
        xored.s.line(l.x1, l.y1, l.x2, l.y2, st, xored.all);
        st.rop = 7; // or: on black the same picture, through the general path
        general.s.line(l.x1, l.y1, l.x2, l.y2, st, general.all);
        EXPECT_EQ(copy.px, general.px);
        EXPECT_EQ(xored.px, general.px);
        EXPECT_EQ(copy.s.bytes_written(), general.s.bytes_written());
    }
}

// What the benchmark measures against: the bytes each primitive stores,
// clipped ones not counted.
TEST(Raster, BytesWrittenAreCounted)
{
    // Four bytes a pixel, hence the last factor 4 in the expected counts.
    std::vector<uint32_t> px(kW * kH);
    raster::Surface<uint32_t> s{px.data(), kW, kH, kW, 24};
    raster::State st;
    const raster::Clip all = s.screen();
    const uint8_t glyph[4 * 2] = {0x0F, 0, 0, 0, 0x01, 0, 0, 0}; // 4 and 1 pixels set
    SIBitmap bm{1, 1, 8, 2, 0, 0, glyph, 0};
    // The fill at 20,18 keeps 4 columns and 2 rows on the screen, so 32 bytes. The transparent
    // bitmap stores its 5 set pixels, the opaque one all 16.
    struct Step {
        const char *what;
        std::function<void()> draw;
        uint64_t bytes;
    } steps[] = {
        {"fill", [&] { s.fill(2, 3, 5, 4, st, all); }, 5 * 4 * 4},
        {"fill, half off the screen", [&] { s.fill(20, 18, 10, 10, st, all); }, 4 * 2 * 4},
        {"fill, clipped", [&] { s.fill(0, 0, 10, 10, st, raster::Clip{0, 0, 1, 1}); }, 2 * 2 * 4},
        {"line", [&] { s.line(0, 0, 9, 3, st, all); }, 10 * 4},
        {"line, clipped", [&] { s.line(0, 5, 23, 5, st, raster::Clip{0, 0, 9, 19}); }, 10 * 4},
        {"copy", [&] { s.copy(0, 0, 8, 8, 6, 3, st, all); }, 6 * 3 * 4},
        {"bitmap, transparent", [&] { s.bitmap(&bm, 0, 0, 0, 0, 8, 2, false, st, all); }, 5 * 4},
        {"bitmap, opaque", [&] { s.bitmap(&bm, 0, 0, 0, 0, 8, 2, true, st, all); }, 16 * 4},
    };
    for (const Step &c : steps) {
        SCOPED_TRACE(c.what);
        // The counter runs on over all steps on this surface, so each step is judged by the
        // difference.
        uint64_t before = s.bytes_written();
        c.draw();
        EXPECT_EQ(s.bytes_written() - before, c.bytes);
    }
}

} // namespace
