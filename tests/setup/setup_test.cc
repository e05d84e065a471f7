// The rules below the front ends, without a window or a terminal: monitor
// sizes, the mode list's texts, the memory rule and its warning, the
// chipset rule and its warning.
#include <gtest/gtest.h>

#include <cstring>

#include "setup.h"

namespace {

// Builds a mode entry that borrows its strings, so the arguments must outlive it; literals do. The
// casts only satisfy the struct's non-const members. A null rate stands for a mode without a
// stated refresh rate.
ModeEntry Mode(const char *model, int w, int h, const char *monitor, int depth,
               const char *rate) {
    return ModeEntry{const_cast<char *>(model), w, h, const_cast<char *>(monitor), depth,
                     const_cast<char *>("PseudoColor"), const_cast<char *>("linear"),
                     const_cast<char *>(rate)};
}

TEST(MonitorSize, ListedSizesConversionsAndLimits) {
    // The same list row in both units: 11 inches is 27.94 cm and is held as 28, 8 inches is 20.32
    // cm and is held as 20.
    setup::MonitorSize in14 = setup::listed_size(2, UNIT_INCH), cm14 = setup::listed_size(2, UNIT_CM);
    EXPECT_EQ(std::make_pair(in14.width, in14.height), std::make_pair(11, 8));
    EXPECT_EQ(std::make_pair(cm14.width, cm14.height), std::make_pair(28, 20));
    EXPECT_STREQ(setup::size_label(7, UNIT_INCH), "20");
    EXPECT_STREQ(setup::size_label(7, UNIT_CM), "50");
    EXPECT_STREQ(setup::size_label(SIZE_OTHER, UNIT_CM), "Other");
    EXPECT_EQ(setup::to_cm(11), 28);      // 27.94 + 0.5
    EXPECT_EQ(setup::to_inches(28), 11);  // 11.02 + 0.5
    // Values outside the range move to the nearest limit, and 50 inches passes unchanged. The two
    // ranges agree: 4 to 118 inches is about 10 to 300 cm.
    struct { int unit, typed, held; } limits[] = {
        {UNIT_INCH, 200, 118}, {UNIT_INCH, 2, 4}, {UNIT_CM, 400, 300}, {UNIT_CM, 5, 10},
        {UNIT_INCH, 50, 50}};
    for (auto &l : limits) EXPECT_EQ(setup::clamp_size(l.unit, l.typed), l.held) << l.typed;
}

TEST(MonitorSize, ConfiguredSizeFindsItsListPosition) {
    // A fractional size can still find its row, as 12.4 by 9.4 does, while 14 by 9 matches no row
    // and gives SIZE_OTHER.
    struct { double w, h; int pos; } cases[] = {
        {16, 12, 7}, {10, 8, 2}, {13, 10, 5}, {12.4, 9.4, 3}, {14, 9, SIZE_OTHER}, {9, 7, 0}};
    for (auto &c : cases) EXPECT_EQ(setup::size_choice_of(c.w, c.h), c.pos) << c.w << "x" << c.h;
    EXPECT_EQ(setup::configured_size(12, UNIT_CM), 30);   // 30.48, truncated
    // This case tells truncation from rounding, which would give 13; 30.48 above comes to 30
    // either way.
    EXPECT_EQ(setup::configured_size(12.9, UNIT_INCH), 12);
}

TEST(MonitorSize, TheFileHoldsWholeInches) {
    // Typed centimetres are rounded to inches: 33 cm is 12.99 and gives 13, 30 cm is 11.81 and
    // gives 12, where truncation would give 12 and 11.
    struct { setup::MonitorSize size; int w, h; } cases[] = {
        {setup::listed_size(5, UNIT_CM), 13, 10},   // 43 cm: the 17-inch monitor
        {{SIZE_OTHER, UNIT_CM, 33, 30}, 13, 12},
        {{SIZE_OTHER, UNIT_INCH, 15, 11}, 15, 11},
        {{0, UNIT_INCH, 99, 99}, 9, 7}};            // a listed size ignores the typed one
    for (auto &c : cases) {
        int w = 0, h = 0;
        setup::file_size(c.size, &w, &h);
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.size.choice;
    }
}

TEST(ModeList, TextsColumnsAndTheConfiguredMode) {
    ModeEntry a = Mode("FALCON", 1024, 768, "MULTISYNC", 8, "60");
    ModeEntry b = Mode("FALCON", 1024, 768, "MULTISYNC", 8, "72");
    ModeEntry c = Mode("FALCON-1600", 1600, 1200, "HIGHRES", 32, nullptr);
    ModeEntry *modes[] = {&a, &b, &c};
    EXPECT_EQ(setup::monitor_text(&b), "MULTISYNC, 72Hz");
    EXPECT_EQ(setup::monitor_text(&c), "HIGHRES");
    int base[3];
    setup::mode_title_widths(base);
    // The base widths come from the titles alone, and a longer entry widens its column. Two blanks
    // separate the columns, so FALCON is padded to 11 and the resolution starts at offset 13. The
    // header has one more blank in front.
    setup::ModeLines ml = setup::mode_lines(modes, 3, base);
    EXPECT_TRUE(ml.widened);
    EXPECT_EQ(ml.widths[0], 11);   // "FALCON-1600"
    EXPECT_EQ(ml.widths[1], 10);   // "Resolution"
    EXPECT_EQ(ml.widths[2], 15);   // "MULTISYNC, 60Hz"
    ASSERT_EQ(ml.lines.size(), 3u);
    EXPECT_EQ(ml.lines[1], "FALCON       1024x768    MULTISYNC, 72Hz  256");
    // Depth 32 is shown as 2 to the power 24 colours, not 2 to the power 32.
    EXPECT_EQ(ml.lines[2], "FALCON-1600  1600x1200   HIGHRES          16777216");
    EXPECT_EQ(setup::mode_header(ml.widths), " Model        Resolution  Monitor          Colors");
    EXPECT_EQ(setup::mode_placeholder(base), "---    ---         ---      ---");

    // The configured mode: model, monitor, size, depth and rate all equal.
    ScreenConfig sc{};
    sc.refresh_rate = 72;
    SIScreen *saved = pSIScreen;
    SIScreen slot{};
    slot.config = &sc;
    // The lookup reads its configuration through the globals pSIScreen and gptr, which point at
    // locals from here on. Both must be restored before the test returns, so the checks in between
    // are EXPECTs: a failing ASSERT would leave early and let the pointers dangle.
    pSIScreen = &slot;
    CurrConfig cfg{nullptr, const_cast<char *>("MULTISYNC"), nullptr,
                   const_cast<char *>("FALCON"), 1024, 768, 8};
    CurrConfig *saved_cfg = gptr;
    gptr = &cfg;
    // Entries 0 and 1 differ only in their rate, so index 1 shows that the 72 is compared.
    EXPECT_EQ(setup::configured_mode(modes, 3), 1);
    sc.refresh_rate = 75;
    EXPECT_EQ(setup::configured_mode(modes, 3), 0) << "no such mode: the first";
    gptr = saved_cfg;
    pSIScreen = saved;
}

TEST(VideoMemory, TheRuleAndItsWarnings) {
    ModeEntry vga = Mode("M", 640, 480, "VGA", 8, nullptr);
    ModeEntry xga = Mode("M", 1024, 768, "XGA", 8, nullptr);
    ModeEntry wide = Mode("M", 1600, 1200, "HI", 32, nullptr);
    // One byte per pixel at depth 8: 1024 x 768 = 786432 bytes, which is the 0.75 megabytes in the
    // warning below. It exceeds 512 KB (524288 bytes) but fits in 1024 KB.
    EXPECT_EQ(setup::mem_needed(&xga), 786432);
    EXPECT_EQ(setup::check_memory(&vga, 512), 0);
    EXPECT_EQ(setup::check_memory(&xga, 512), 1);
    EXPECT_EQ(setup::check_memory(&xga, 1024), 0);
    EXPECT_EQ(setup::check_memory(&wide, 512), 4) << "wider than 1280: never reported";
    EXPECT_EQ(setup::check_memory(&vga, 0), 1) << "nothing stated";
    std::string short_of = setup::memory_warning(&xga, 512);
    EXPECT_EQ(short_of.substr(0, short_of.find("This")),
              "Displaying 256 colors at the resolution you selected requires\n"
              "0.75 megabytes of video memory. ");
    EXPECT_NE(short_of.find("have indicated is available."), std::string::npos);
    EXPECT_NE(setup::memory_warning(&xga, 0).find("Please verify you have enough"),
              std::string::npos);
    EXPECT_EQ(setup::mem_row(3072), 3);
    EXPECT_EQ(setup::mem_row(256), -1);
    // Whole megabytes are shown and the remainder is dropped, so 1536 KB reads as 1. Below one
    // megabyte 512 has its own text, while 768 counts as undetected.
    EXPECT_EQ(setup::detected_memory(1536), "1 Megabytes");
    EXPECT_EQ(setup::detected_memory(512), "1/2 Megabytes");
    EXPECT_EQ(setup::detected_memory(768), "Unable to detect memory size");
    // Only a null name means that nothing was detected; an empty one is still put in front of the
    // word.
    EXPECT_EQ(setup::detected_chip(""), " chipset");
    EXPECT_EQ(setup::detected_chip(nullptr), "Cannot detect type of video card installed.");
}

TEST(Chipset, DetectedChoicesAndTheWarning) {
    VendorEntry s3801{}, vga{}, v864{};
    s3801.chipset = const_cast<char *>("S3801");
    vga.chipset = const_cast<char *>("STDVGA");
    v864.chipset = const_cast<char *>("Vision864");
    VendorEntry *vendors[] = {&s3801, &vga, &v864, nullptr};
    // The match is more than a text comparison, since S3801 does not occur in the detected name
    // and still suits it.
    EXPECT_TRUE(setup::suits_chip(vendors, 0, "S3 86C928, G-step"));
    EXPECT_TRUE(setup::suits_chip(vendors, 1, nullptr)) << "the standard VGA suits anything";
    EXPECT_FALSE(setup::suits_chip(vendors, 2, "S3 Vision964"));
    EXPECT_FALSE(setup::suits_chip(vendors, 0, nullptr));
    std::string w = setup::chipset_warning(&v864, "S3 Vision964");
    // Cuts the warning at its second newline, so just the first two lines are compared.
    EXPECT_EQ(w.substr(0, w.find('\n', w.find('\n') + 1)),
              "You selected the Vision864 chipset but auto-detection\n"
              "indicates you have a S3 Vision964 chipset.");
    EXPECT_NE(setup::chipset_warning(&v864, nullptr).find("wasn't able to detect the chipset."),
              std::string::npos);
    EXPECT_EQ(w.substr(w.rfind('\n') + 1), "Do you wish to continue with the test?");
}

}  // namespace
