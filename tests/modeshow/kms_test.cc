// The mode-setting module where no device is needed: the choice of mode
// from a connector's list (QEMU's bochs connector as the kernel lists it),
// the visuals of the depths it draws, and the restore entry's contract.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dm_interface.h"
#include "modepick.h"

namespace {

// QEMU 7.2's std VGA under the bochs driver: connector Virtual-1, modes
// in the kernel's order with the refresh their timings give.
const std::vector<kms::Mode> kBochs = {
    {1280, 800, 107300e3 / (1728.0 * 828), true},  {1920, 1080, 148500e3 / (2200.0 * 1125), false},
    {1920, 1080, 148500e3 / (2640.0 * 1125), false}, {1600, 1200, 162000e3 / (2160.0 * 1250), false},
    {1680, 1050, 146250e3 / (2240.0 * 1089), false}, {1400, 1050, 121750e3 / (1864.0 * 1089), false},
    {1280, 1024, 108000e3 / (1688.0 * 1066), false}, {1440, 900, 106500e3 / (1904.0 * 934), false},
    {1280, 960, 108000e3 / (1800.0 * 1000), false},  {1360, 768, 85500e3 / (1792.0 * 795), false},
    {1280, 768, 79500e3 / (1664.0 * 798), false},    {1024, 768, 65000e3 / (1344.0 * 806), false},
    {800, 600, 40000e3 / (1056.0 * 628), false},     {640, 480, 25200e3 / (800.0 * 525), false},
    {640, 480, 25175e3 / (800.0 * 525), false},
};

TEST(KmsModes, ChosenBySizeThenRefresh)
{
    // The size must match exactly. Refresh 0 takes the preferred mode of that size, or the first
    // listed when none is preferred; another refresh takes the nearest one within 1 Hz. The index
    // counts into kBochs, so reordering that list changes the numbers here, and -1 comes with a
    // reason in why.
    struct Case {
        int w, h;
        double refresh;
        int index;
        std::string why;
    } cases[] = {
        {1024, 768, 60, 11, ""},
        {1024, 768, 59.2, 11, ""},         // 60.004 Hz is within 1 Hz
        {800, 600, 0, 12, ""},             // no refresh asked: the only one
        {1280, 800, 0, 0, ""},             // the preferred mode
        {1280, 800, 75, 0, ""},            // 74.99 Hz
        {1920, 1080, 0, 1, ""},            // not preferred: the first listed
        {1920, 1080, 50, 2, ""},
        {640, 480, 60, 13, ""},            // 60.00 Hz nearer than 59.94
        {640, 480, 59.94, 14, ""},
        {1024, 768, 75, -1, "Virtual-1 offers 1024x768 at 60 Hz, not at 75 Hz"},
        {1920, 1080, 75, -1, "Virtual-1 offers 1920x1080 at 60, 50 Hz, not at 75 Hz"},
        {1152, 870, 75, -1,
         "Virtual-1 does not offer 1152x870 at 75 Hz; nearest sizes: 1280x800 (75 Hz), 1280x960 (60 Hz), "
         "1280x768 (60 Hz)"},
        {1152, 864, 0, -1,
         "Virtual-1 does not offer 1152x864; nearest sizes: 1280x800 (75 Hz), 1280x768 (60 Hz), 1024x768 (60 Hz)"},
        {320, 200, 60, -1,
         "Virtual-1 does not offer 320x200 at 60 Hz; nearest sizes: 640x480 (60 Hz), 800x600 (60 Hz), "
         "1024x768 (60 Hz)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.refresh));
        // The nearest sizes are not ranked by area: from 1152x870, 1280x768 is 19200 pixels away
        // and 1280x800 is 21760, yet 1280x800 comes first. A size with two modes, such as 640x480,
        // is named once, and rates are rounded to whole hertz.
        kms::Pick p = kms::pick_mode(kBochs, c.w, c.h, c.refresh, "Virtual-1");
        EXPECT_EQ(p.index, c.index);
        EXPECT_EQ(p.why, c.why);
    }
    // An empty list has no nearest sizes to offer, so the reason ends differently.
    EXPECT_EQ(kms::pick_mode({}, 640, 480, 60, "HDMI-A-1").why, "HDMI-A-1 does not offer 640x480 at 60 Hz (it lists no modes)");
}

// A positive configured rate wins over the name: 72.5 beats the 60 of MULTISYNC_60. Otherwise the
// digits behind the underscore count, 70 in HIGH_RES_70Hz. A name without them, or no name, gives
// 0, which pick_mode takes as no refresh asked.
TEST(KmsModes, RefreshFromTheConfigurationOrTheMonitorName)
{
    EXPECT_EQ(kms::wanted_refresh(72.5, "MULTISYNC_60"), 72.5);
    EXPECT_EQ(kms::wanted_refresh(0, "MULTISYNC_75"), 75);
    EXPECT_EQ(kms::wanted_refresh(0, "HIGH_RES_70Hz"), 70);
    EXPECT_EQ(kms::wanted_refresh(0, "STDVGA"), 0);
    EXPECT_EQ(kms::wanted_refresh(0, "VGA_"), 0);
    EXPECT_EQ(kms::wanted_refresh(-1, nullptr), 0);
}

// The module in this process, on memory instead of a device.
class KmsModule : public ::testing::Test {
protected:
    // slot holds pointers into the fixture, so what the module writes through it shows up in flags
    // and funcs. A failed ASSERT here skips the test body but not TearDown, which therefore has to
    // check handle.
    void SetUp() override
    {
        handle = dlopen("libdpykms.so", RTLD_NOW);
        ASSERT_NE(handle, nullptr) << dlerror();
        init = reinterpret_cast<DM_InitFunc>(dlsym(handle, "DM_InitFunction"));
        restore = reinterpret_cast<DM_RestoreFunc>(dlsym(handle, DM_RESTORE_SYMBOL));
        ASSERT_NE(init, nullptr);
        ASSERT_NE(restore, nullptr);
        slot.config = &cfg;
        slot.flags = &flags;
        slot.funcs = &funcs;
    }
    void TearDown() override
    {
        if (handle)
            dlclose(handle);
    }
    // Clears the structures so that nothing left from an earlier start can satisfy a check. The
    // settings are copied into the member info because info2vendorlib is a bare pointer that must
    // stay valid after this returns. The -1 passes no descriptor, as drawing goes to memory.
    int start(int w, int h, int depth, std::string settings)
    {
        cfg = ScreenConfig{};
        cfg.display_width = w;
        cfg.display_height = h;
        cfg.fb_depth = depth;
        info = settings;
        cfg.info2vendorlib = info.data();
        flags = SIFlags{};
        funcs = SIFunctions{};
        return init(-1, &slot);
    }

    void *handle = nullptr;
    DM_InitFunc init = nullptr;
    DM_RestoreFunc restore = nullptr;
    ScreenConfig cfg{};
    SIFlags flags{};
    SIFunctions funcs{};
    SIScreen slot{};
    std::string info;
};

TEST_F(KmsModule, VisualOfEachDepth)
{
    // The masks stack from blue upwards, so a shift is the sum of the widths below it: at depth 16
    // green starts at 5 and red at 5 + 6 = 11. Depth 32 has the same 24 colour bits as depth 24,
    // and the palette depth has no masks.
    struct Case {
        int depth, cls, red, green, blue, red_shift, green_shift;
    } cases[] = {
        {8, SI_PseudoColor, 0, 0, 0, 0, 0},
        {15, SI_TrueColor, 0x7C00, 0x03E0, 0x001F, 10, 5},
        {16, SI_TrueColor, 0xF800, 0x07E0, 0x001F, 11, 5},
        {24, SI_TrueColor, 0xFF0000, 0x00FF00, 0x0000FF, 16, 8},
        {32, SI_TrueColor, 0xFF0000, 0x00FF00, 0x0000FF, 16, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        ASSERT_EQ(start(800, 600, c.depth, "scanout=memory"), SI_SUCCEED) << cfg.vendor_string;
        EXPECT_STREQ(cfg.vendor_string, "dpykms memory 800x600");
        EXPECT_EQ(flags.width, 800);
        EXPECT_EQ(flags.height, 600);
        EXPECT_EQ(flags.module_version, 0x101);
        ASSERT_NE(flags.visual, nullptr);
        const SIVisual &v = *flags.visual;
        EXPECT_EQ(v.c_class, c.cls);
        EXPECT_EQ(v.depth, c.depth);
        EXPECT_EQ(v.red_mask, c.red);
        EXPECT_EQ(v.green_mask, c.green);
        EXPECT_EQ(v.blue_mask, c.blue);
        EXPECT_EQ(v.red_shift, c.red_shift);
        EXPECT_EQ(v.green_shift, c.green_shift);
        EXPECT_EQ(v.blue_shift, 0);
        // A palette depth reads back what was loaded; the others have none.
        SIColor e{7, 0, 0x1200, 0x3400, 0x5600};
        // Loading reports success at each depth, even where reading back then fails.
        EXPECT_EQ(funcs.set_colormap(0, 0, &e, 1), SI_SUCCEED);
        SIColor back{7, 0, 0, 0, 0};
        EXPECT_EQ(funcs.get_colormap(0, 0, &back, 1), c.depth == 8 ? SI_SUCCEED : SI_FAIL);
        if (c.depth == 8) {
            EXPECT_EQ(std::vector<int>({back.red, back.green, back.blue}), std::vector<int>({0x1200, 0x3400, 0x5600}));
        }
        EXPECT_EQ(funcs.end_screen(), SI_SUCCEED);
    }
}

TEST_F(KmsModule, RestoreIsSafeAtAnyTime)
{
    restore(); // nothing set up yet
    ASSERT_EQ(start(640, 480, 32, "scanout=memory"), SI_SUCCEED);
    SIRect r{0, 0, 640, 480};
    // The pointer is kept beyond end_screen so that it can be called once more below. The code
    // behind it stays mapped until TearDown closes the handle.
    auto fill = reinterpret_cast<SIFillRectsFunc>(funcs.fill_rects);
    EXPECT_EQ(fill(0, 0, 1, &r), SI_SUCCEED);
    // The second call finds the restoring already done, and end_screen must still succeed after
    // both.
    restore();
    restore();
    EXPECT_EQ(funcs.end_screen(), SI_SUCCEED);
    restore();
    EXPECT_EQ(fill(0, 0, 1, &r), SI_FAIL) << "no drawing after end_screen";
    // And the next test starts afresh.
    ASSERT_EQ(start(1024, 768, 16, "scanout=memory,version=0"), SI_SUCCEED);
    EXPECT_EQ(flags.module_version, 0);
    EXPECT_EQ(funcs.end_screen(), SI_SUCCEED);
}

} // namespace
