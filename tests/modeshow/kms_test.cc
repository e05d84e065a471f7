// The mode-setting module where no device is needed: the choice of mode
// from a connector's list (QEMU's bochs connector as the kernel lists it),
// the CRTCs for outputs lit together, the visuals of the depths it draws,
// a layout of several screen blocks, and the restore entry's contract.
#include <dlfcn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dm_interface.h"
#include "modepick.h"
#include "support.h"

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

// Each row asks pick_mode for a size and a rate and expects an index into kBochs, so inserting or
// reordering modes there shifts the numbers here. In the 1152x870 refusal the three sizes offered
// are all 128 columns away and 70, 90 and 102 rows away, in that order.
TEST(KmsModes, ChosenBySizeThenRefresh)
{
    struct Case {
        int w, h;
        // Zero means that no rate was asked for, so the size alone decides.
        double refresh;
        // An index of -1 means that no mode fits; a size match with no rate within reach is
        // refused as well, as 1024x768 at 75 shows.
        int index;
        // Stays empty when a mode is found. Otherwise it is the whole message, in which rates
        // appear rounded (74.99 as 75) and a size with two modes of the same rounded rate is named
        // once.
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
        kms::Pick p = kms::pick_mode(kBochs, c.w, c.h, c.refresh, "Virtual-1");
        EXPECT_EQ(p.index, c.index);
        EXPECT_EQ(p.why, c.why);
    }
    // With an empty list there is no nearest size to name, so the message ends in a remark of its
    // own instead.
    EXPECT_EQ(kms::pick_mode({}, 640, 480, 60, "HDMI-A-1").why, "HDMI-A-1 does not offer 640x480 at 60 Hz (it lists no modes)");
}

// A positive configured rate wins over the monitor name, so 72.5 beats the 60 in MULTISYNC_60.
// Otherwise the digits after the underscore count, and 0 stands for no wish.
TEST(KmsModes, RefreshFromTheConfigurationOrTheMonitorName)
{
    EXPECT_EQ(kms::wanted_refresh(72.5, "MULTISYNC_60"), 72.5);
    EXPECT_EQ(kms::wanted_refresh(0, "MULTISYNC_75"), 75);
    EXPECT_EQ(kms::wanted_refresh(0, "HIGH_RES_70Hz"), 70);
    EXPECT_EQ(kms::wanted_refresh(0, "STDVGA"), 0);
    EXPECT_EQ(kms::wanted_refresh(0, "VGA_"), 0);
    // A negative rate counts as not configured, and the name may be null; both together still give
    // 0.
    EXPECT_EQ(kms::wanted_refresh(-1, nullptr), 0);
}

// The plan must give every output a different CRTC or none at all. Keeping the CRTCs in use is
// preferred, but it gives way when that would leave another output without one.
TEST(KmsCrtcs, EachOutputGetsOneOfItsOwn)
{
    struct Case {
        const char *what;
        // One bit mask per output, where bit i stands for CRTC i: 0x3 allows CRTCs 0 and 1, 0x2
        // only CRTC 1, and 0x0 none.
        std::vector<uint32_t> possible;
        // The CRTC index each output is driven by now, or -1. It is only a preference: an index
        // whose bit is missing from the output's mask is passed over.
        std::vector<int> current;
        std::vector<int> crtc; // empty: not every output gets one
        // The largest number of outputs that can be lit together. It is filled in on failure too:
        // three outputs sharing the mask 0x3 give 2 with an empty plan.
        int most;
    } cases[] = {
        {"one output, one CRTC", {0x1}, {-1}, {0}, 1},
        {"each its own, as virtio-gpu has them", {0x1, 0x2}, {0, 1}, {0, 1}, 2},
        {"the ones they drive now are kept", {0x3, 0x3}, {1, 0}, {1, 0}, 2},
        {"none driven: the first free ones", {0x7, 0x7, 0x7}, {-1, -1, -1}, {0, 1, 2}, 3},
        // The first output's current CRTC is the only one the second can use.
        {"one gives its CRTC up for another", {0x3, 0x1}, {0, -1}, {1, 0}, 2},
        {"two outputs, one CRTC between them", {0x1, 0x1}, {0, -1}, {}, 1},
        {"three outputs, two CRTCs", {0x3, 0x3, 0x3}, {0, 1, -1}, {}, 2},
        {"an output no CRTC can drive", {0x1, 0x0}, {0, -1}, {}, 1},
        {"a current CRTC it cannot use is ignored", {0x2}, {0}, {1}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kms::CrtcPlan p = kms::assign_crtcs(c.possible, c.current);
        EXPECT_EQ(p.crtc, c.crtc);
        EXPECT_EQ(p.most, c.most);
    }
}

// The module in this process, on memory instead of a device.
class KmsModule : public ::testing::Test {
protected:
    // Loads the module and wires the slot to the fixture's own records. Their addresses stay the
    // same for the whole test, so start() only has to reset the contents.
    void SetUp() override
    {
        handle = dlopen("libdpykms.so", RTLD_NOW);
        ASSERT_NE(handle, nullptr) << dlerror();
        init = reinterpret_cast<DM_InitFunc>(dlsym(handle, "DM_InitFunction"));
        // Looked up by the name the interface header defines, so that module and caller cannot
        // drift apart.
        restore = reinterpret_cast<DM_RestoreFunc>(dlsym(handle, DM_RESTORE_SYMBOL));
        ASSERT_NE(init, nullptr);
        ASSERT_NE(restore, nullptr);
        slot.config = &cfg;
        slot.flags = &flags;
        slot.funcs = &funcs;
    }
    // Googletest runs this even when an assertion in SetUp failed, so the handle may still be null
    // here.
    void TearDown() override
    {
        if (handle)
            dlclose(handle);
    }
    // Sets one screen up and returns what the module's entry returned. Flags and function table
    // are emptied first, so whatever a test finds in them afterwards was put there by this very
    // call.
    int start(int w, int h, int depth, std::string settings)
    {
        // A fresh record also drops the vendor_string of the run before, which would otherwise
        // pass for this run's answer.
        cfg = ScreenConfig{};
        cfg.display_width = w;
        cfg.display_height = h;
        cfg.fb_depth = depth;
        info = settings;
        // The module receives a pointer into the member string, not into the parameter, because
        // the parameter is gone once this function returns.
        cfg.info2vendorlib = info.data();
        flags = SIFlags{};
        funcs = SIFunctions{};
        // No device is opened for these tests, so -1 takes the place of the descriptor.
        return init(-1, &slot);
    }

    void *handle = nullptr;
    DM_InitFunc init = nullptr;
    DM_RestoreFunc restore = nullptr;
    ScreenConfig cfg{};
    SIFlags flags{};
    SIFunctions funcs{};
    SIScreen slot{};
    // Storage behind cfg.info2vendorlib; changing it between two starts would pull the text away
    // from under the configuration.
    std::string info;
};

// The masks follow from the bits per component: at depth 15 red is 31 << 10 = 0x7C00 and green 31
// << 5 = 0x03E0. Depth 32 has the same masks as 24, since only 24 of its bits carry colour.
TEST_F(KmsModule, VisualOfEachDepth)
{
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
        // The module leaves its reason for a refusal in vendor_string, which is why that is
        // printed on failure.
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
        // Loading a colour succeeds at every depth, with or without a palette; only the reading
        // back below tells the two kinds apart.
        EXPECT_EQ(funcs.set_colormap(0, 0, &e, 1), SI_SUCCEED);
        SIColor back{7, 0, 0, 0, 0};
        EXPECT_EQ(funcs.get_colormap(0, 0, &back, 1), c.depth == 8 ? SI_SUCCEED : SI_FAIL);
        if (c.depth == 8) {
            EXPECT_EQ(std::vector<int>({back.red, back.green, back.blue}), std::vector<int>({0x1200, 0x3400, 0x5600}));
        }
        // The screen is ended before the next depth starts, so each round sets the module up anew.
        EXPECT_EQ(funcs.end_screen(), SI_SUCCEED);
    }
}

// Several screen blocks, as the mode test hands them over: the slots one
// after the other, the first one's flags saying how many.
class KmsLayout : public KmsModule {
protected:
    struct Block {
        int w, h, depth;
        std::string settings;
    };
    // Hides the one-screen start of the base class. There must be at least one block, because the
    // first slot's flags carry the count. A negative screens means as many as there are blocks;
    // other values are passed on as they are.
    int start(const std::vector<Block> &blocks, int screens = -1)
    {
        const size_t n = blocks.size();
        // All arrays get their final size before addresses are taken in the loop. Growing one
        // later would move its elements and leave the slots pointing at freed memory.
        cfgs.assign(n, ScreenConfig{});
        infos.resize(n);
        flagss.assign(n, SIFlags{});
        funcss.assign(n, SIFunctions{});
        slots.assign(n, SIScreen{});
        for (size_t i = 0; i < n; ++i) {
            cfgs[i].display_width = blocks[i].w;
            cfgs[i].display_height = blocks[i].h;
            cfgs[i].fb_depth = blocks[i].depth;
            infos[i] = blocks[i].settings;
            // The pointer leads into the string held in infos, so infos must stay untouched until
            // the next start.
            cfgs[i].info2vendorlib = infos[i].data();
            slots[i] = SIScreen{&cfgs[i], &flagss[i], &funcss[i], {}};
        }
        flagss[0].screens = screens < 0 ? static_cast<int>(n) : screens;
        return init(-1, slots.data());
    }
    // The module answers for the whole layout in the first block's vendor_string: a summary on
    // success, the reason on refusal. The null check is needed because a std::string must not be
    // built from a null pointer.
    std::string why() const { return cfgs[0].vendor_string ? cfgs[0].vendor_string : ""; }

    std::vector<ScreenConfig> cfgs;
    std::vector<std::string> infos;
    std::vector<SIFlags> flagss;
    std::vector<SIFunctions> funcss;
    std::vector<SIScreen> slots;
};

// Three blocks, the last switched off. Only the first names scanout=memory, and it holds for the
// whole layout.
TEST_F(KmsLayout, EveryOutputThatIsOnGetsItsOwnScreen)
{
    ASSERT_EQ(start({{1024, 768, 32, "scanout=memory,connector=Virtual-1"},
                     {800, 600, 16, "connector=Virtual-2,place=right-of:Virtual-1,rotate=left"},
                     {640, 480, 32, "connector=HDMI-A-1,state=off"}}),
              SI_SUCCEED)
        << why();
    EXPECT_EQ(why(), "dpykms memory 1024x768, 800x600");
    struct Want {
        int w, h, depth;
        const char *name;
    } want[] = {{1024, 768, 32, "Virtual-1"}, {800, 600, 16, "Virtual-2"}};
    // Only the two lit outputs are walked; the third is checked on its own below.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(flagss[i].width, want[i].w);
        EXPECT_EQ(flagss[i].height, want[i].h);
        ASSERT_NE(flagss[i].visual, nullptr);
        EXPECT_EQ(flagss[i].visual->depth, want[i].depth);
        EXPECT_STREQ(flagss[i].output_name, want[i].name);
        EXPECT_EQ(flagss[i].module_version, 0x101) << "the first block's version, on every output";
        ASSERT_NE(funcss[i].fill_rects, nullptr);
        ASSERT_NE(funcss[i].end_screen, nullptr);
    }
    // Each output has a table and a visual of its own.
    EXPECT_NE(funcss[0].fill_rects, funcss[1].fill_rects);
    // With a shared visual the second output's depth of 16 would overwrite the first one's 32.
    EXPECT_NE(flagss[0].visual, flagss[1].visual);
    // start() left the width at 0, so a 0 here means the module never filled this slot in.
    EXPECT_EQ(flagss[2].width, 0) << "the output switched off is not lit";
    EXPECT_EQ(funcss[2].fill_rects, nullptr);
    // One end_screen ends them all.
    EXPECT_EQ(funcss[0].end_screen(), SI_SUCCEED);
    SIRect r{0, 0, 10, 10};
    // The call went through the first table only, yet drawing through the second must be refused
    // as well.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(reinterpret_cast<SIFillRectsFunc>(funcss[i].fill_rects)(0, 0, 1, &r), SI_FAIL);
}

// The second block has no size, no depth and a setting that makes no sense; success and a width
// still at 0 show that it was left alone.
TEST_F(KmsLayout, OneBlockUnlessTheCallerSaysMore)
{
    // A caller that knows one output leaves screens at 0: the blocks after
    // the first are not looked at.
    ASSERT_EQ(start({{640, 480, 32, "scanout=memory"}, {0, 0, 0, "not=read"}}, 0), SI_SUCCEED) << why();
    EXPECT_EQ(why(), "dpykms memory 640x480");
    // No connector= was given, so there is no name to report.
    EXPECT_EQ(flagss[0].output_name, nullptr);
    EXPECT_EQ(flagss[1].width, 0);
    EXPECT_EQ(funcss[0].end_screen(), SI_SUCCEED);
}

// Apart from the last row, each layout is broken in one way, and the first screen's vendor_string
// must say which. The message names a screen by its number or, where known, by its connector.
TEST_F(KmsLayout, LayoutsItCannotShowAreRefused)
{
    struct Case {
        std::vector<Block> blocks;
        std::string why;
    } cases[] = {
        {{{1024, 768, 32, "scanout=memory,state=off"}, {800, 600, 32, "connector=Virtual-2"}},
         "dpykms: screen 0, the primary output, cannot be off"},
        {{{1024, 768, 32, "scanout=memory,connector=Virtual-1"}, {800, 600, 32, "connector=Virtual-1"}},
         "dpykms: two screens name Virtual-1"},
        {{{1024, 768, 32, "scanout=memory"}, {800, 600, 32, "connector=Virtual-2,rotate=sideways"}},
         "dpykms: screen 1: unknown rotation sideways"},
        {{{1024, 768, 32, "scanout=memory"}, {800, 600, 32, "state=dim"}},
         "dpykms: screen 1: unknown state dim (on or off)"},
        {{{1024, 768, 32, "scanout=memory"}, {800, 600, 12, "connector=Virtual-2"}},
         "dpykms: Virtual-2: cannot show 12 bits (8, 15, 16, 24 or 32)"},
        {{{1024, 768, 32, "scanout=memory,device=/dev/dri/card0"}, {800, 600, 32, "device=/dev/dri/card1"}},
         "dpykms: screen 1 is on /dev/dri/card1, not on /dev/dri/card0"},
        // Switched off, its mode does not matter.
        {{{1024, 768, 32, "scanout=memory"}, {0, 0, 12, "connector=Virtual-2,state=off"}}, "dpykms memory 1024x768"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const int ok = start(c.blocks);
        EXPECT_EQ(why(), c.why);
        // The colon after the name tells the two outcomes apart: "dpykms: ..." is a refusal,
        // "dpykms memory ..." a success. Searching backwards from position 0 is a test for the
        // prefix.
        EXPECT_EQ(ok, c.why.rfind("dpykms:", 0) == 0 ? SI_FAIL : SI_SUCCEED);
        if (ok == SI_FAIL) {
            // A refusal concerns the whole layout, so even blocks that are fine by themselves must
            // stay dark.
            for (const SIFlags &f : flagss)
                EXPECT_EQ(f.width, 0) << "nothing lit";
        } else {
            EXPECT_EQ(funcss[0].end_screen(), SI_SUCCEED);
        }
    }
    // A slot without its records.
    ASSERT_EQ(start({{640, 480, 32, "scanout=memory"}, {640, 480, 32, ""}}), SI_SUCCEED);
    funcss[0].end_screen();
    // The other records are kept from the start above, so the first slot still announces two
    // screens and the second is looked at.
    slots[1].funcs = nullptr;
    EXPECT_EQ(init(-1, slots.data()), SI_FAIL);
    EXPECT_EQ(why(), "dpykms: screen 1 has no configuration");
}

// memory= names a file standing for the board's memory: the outputs'
// buffers lie one after the other in it (each from a page boundary), each
// cleared of the old picture, and the drawing lands in the file.  A file
// it may not write into, or too small, is refused.
TEST_F(KmsLayout, DrawsIntoTheMemoryFileItIsNamed)
{
    mstest::TempDir dir;
    const std::string vram = dir.file("vram");
    // len bytes of an old picture, with the given mode
    auto old_picture = [](const std::string &path, size_t len, mode_t mode) {
        // 0xAB is neither of the byte values 0 and 1 that clearing and drawing leave behind, so
        // bytes nobody touched can be recognised.
        dpytest::write_file(path, std::string(len, '\xAB'));
        // The mode is set after the file is made, because the umask would strip bits from a mode
        // given at creation and 0666 would not arrive whole.
        chmod(path.c_str(), mode);
    };
    // Two pages of 4096 bytes: the first buffer takes 0 to 2048, the second starts at the next
    // page and takes 4 rows of 64 bytes, 4096 to 4352.
    old_picture(vram, 8192, 0600);
    // 64x8x32: 8 rows of 256 bytes; 16x4x16: 4 rows of 32 bytes, pitch 64.
    ASSERT_EQ(start({{64, 8, 32, "scanout=memory,memory=" + vram}, {16, 4, 16, ""}}), SI_SUCCEED) << why();
    SIRect r{0, 0, 64, 8};
    EXPECT_EQ(reinterpret_cast<SIFillRectsFunc>(funcss[0].fill_rects)(0, 0, 1, &r), SI_SUCCEED);
    r = SIRect{0, 0, 16, 4};
    EXPECT_EQ(reinterpret_cast<SIFillRectsFunc>(funcss[1].fill_rects)(0, 0, 1, &r), SI_SUCCEED);
    // Read while the screen is still up, so the drawing must already be in the file before
    // end_screen.
    const std::string b = dpytest::read_file(vram);
    ASSERT_EQ(b.size(), 8192u);
    // A half-open range of bytes, made unsigned so that 0xAB compares as 171 whatever the sign of
    // char. The size check before it keeps both ends inside the file.
    auto span = [&](size_t from, size_t to) { return std::vector<unsigned char>(b.begin() + from, b.begin() + to); };
    std::vector<unsigned char> first, second;
    for (int i = 0; i < 64 * 8; ++i)
        first.insert(first.end(), {1, 0, 0, 0}); // the default foreground
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x)
            second.insert(second.end(), {1, 0});
        // 16 pixels of 2 bytes fill 32 of the row's 64 bytes; the other 32 must be 0, not 0xAB.
        second.insert(second.end(), 32, 0); // the rest of the pitch, cleared
    }
    EXPECT_EQ(span(0, 2048), first);
    EXPECT_EQ(span(2048, 4096), std::vector<unsigned char>(2048, 0xAB)) << "between the buffers: untouched";
    EXPECT_EQ(span(4096, 4352), second);
    EXPECT_EQ(span(4352, 8192), std::vector<unsigned char>(8192 - 4352, 0xAB));
    EXPECT_EQ(funcss[0].end_screen(), SI_SUCCEED);

    const std::string small = dir.file("small"), open_to_all = dir.file("open"), linked = dir.file("link");
    // 4196 bytes reach past the start of the second buffer but not to its end at 4352.
    old_picture(small, 4096 + 100, 0600);
    old_picture(open_to_all, 8192, 0666);
    // The link leads to a file that was accepted above, so the link itself is the only ground for
    // refusal.
    ASSERT_EQ(symlink(vram.c_str(), linked.c_str()), 0);
    struct Case {
        std::string settings, why;
    } cases[] = {
        {"scanout=memory,memory=" + small, "dpykms: cannot draw into " + small +
                                               ": it holds 4196 bytes, the buffers need 4352"},
        {"scanout=memory,memory=" + open_to_all, "dpykms: cannot draw into " + open_to_all + ": it is world-writable"},
        {"scanout=memory,memory=" + linked, "dpykms: cannot draw into " + linked + ": it is a symbolic link"},
        {"scanout=memory,memory=" + dir.file("none"),
         "dpykms: cannot draw into " + dir.file("none") + ": No such file or directory"},
        {"memory=" + vram, "dpykms: screen 0: memory= is the memory drawn into with scanout=memory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings);
        EXPECT_EQ(start({{64, 8, 32, c.settings}, {16, 4, 16, ""}}), SI_FAIL);
        EXPECT_EQ(why(), c.why);
    }
    // Clearing the buffers would already have turned the 0xAB bytes to 0, so the checks have to
    // come before any write.
    EXPECT_EQ(dpytest::read_file(small), std::string(4196, '\xAB')) << "a refused file is not written";
}

// The mode test on a file of two blocks: both outputs lit, the whole test
// drawn on each, one end_screen, the terminal given back.
TEST(KmsLayoutRun, TheTestDrawsOnEveryOutput)
{
    mstest::TempDir tmp;
    const std::string trace = tmp.file("trace"), log = tmp.file("console.log");
    mstest::Screen first;
    first.vendor_lib = "libdpykms.so";
    first.visual = "TrueColor";
    first.depth = 32;
    first.width = 1024;
    first.height = 768;
    first.info2vendorlib = "scanout=memory,connector=Virtual-1,trace=" + trace;
    // The copy keeps the library and the visual; the trace and the scanout are named in the first
    // block only, and the settings are replaced below.
    mstest::Screen second = first;
    second.width = 800;
    second.height = 600;
    second.depth = 16;
    second.info2vendorlib = "connector=Virtual-2,place=right-of:Virtual-1";
    const std::string cfg = mstest::write_config(tmp.file("Quorconfig"), first);
    // write_config writes a file with a screen 0, so the second screen goes to a file of its own
    // and its block is then added to the first file under number 1.
    std::vector<std::string> more = mstest::read_lines(mstest::write_config(tmp.file("second"), second));
    FILE *f = fopen(cfg.c_str(), "a");
    ASSERT_NE(f, nullptr);
    // Stays set once the block's header has been met, so the lines before it, which the first file
    // already has, are not added twice.
    bool in_block = false;
    for (const std::string &line : more) {
        in_block = in_block || line == "DEFINE SCREEN 0";
        if (in_block)
            fprintf(f, "%s\n", line == "DEFINE SCREEN 0" ? "DEFINE SCREEN 1" : line.c_str());
    }
    // Closing writes out the buffered lines; before that the mode test could read half a block.
    fclose(f);
    mstest::Result r = mstest::run_modeshow({"--console", "sim", "--hold", "1", "--confirm", cfg},
                                            {{"DPYTUNE_SIM_CONSOLE", "log=" + log},
                                             {"LD_LIBRARY_PATH", MODULE_DIR},
                                             {"MODESHOW_DEMO", "40"},
                                             {"DPYTUNE_CONSOLE", ""}});
    EXPECT_EQ(r.status, 3) << r.err << r.out; // drawn to the end, nobody answered
    EXPECT_EQ(r.err, "");
    // Both outputs are lit before either is drawn on, and end_screen appears once for the two.
    EXPECT_EQ(mstest::read_lines(trace),
              (std::vector<std::string>{"memory Virtual-1 1024x768", "memory Virtual-2 800x600", "drawing on Virtual-1",
                                        "drawing on Virtual-2", "end_screen"}));
    std::vector<std::string> console = mstest::read_lines(log);
    // Guards back() below, which must not be called on an empty vector.
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back(), "close /dev/tty2");
    EXPECT_NE(std::find(console.begin(), console.end(), "KDSETMODE 0"), console.end()) << "back in text mode";
    EXPECT_NE(std::find(console.begin(), console.end(), mstest::kAutoMode), console.end());
}

// Walks restore through each state: before any set-up, while lit, twice in a row, and after
// end_screen.
TEST_F(KmsModule, RestoreIsSafeAtAnyTime)
{
    restore(); // nothing set up yet
    ASSERT_EQ(start(640, 480, 32, "scanout=memory"), SI_SUCCEED);
    SIRect r{0, 0, 640, 480};
    auto fill = reinterpret_cast<SIFillRectsFunc>(funcs.fill_rects);
    EXPECT_EQ(fill(0, 0, 1, &r), SI_SUCCEED);
    restore();
    restore();
    // A restore does not take the place of end_screen, which still has to succeed afterwards.
    EXPECT_EQ(funcs.end_screen(), SI_SUCCEED);
    restore();
    // The saved function pointer can still be called, because the library stays loaded until
    // TearDown; the module itself has to refuse.
    EXPECT_EQ(fill(0, 0, 1, &r), SI_FAIL) << "no drawing after end_screen";
    // And the next test starts afresh.
    ASSERT_EQ(start(1024, 768, 16, "scanout=memory,version=0"), SI_SUCCEED);
    // version= in the settings replaces the 0x101 reported otherwise.
    EXPECT_EQ(flags.module_version, 0);
    EXPECT_EQ(funcs.end_screen(), SI_SUCCEED);
}

} // namespace
