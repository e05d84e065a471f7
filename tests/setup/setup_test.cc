// The rules below the front ends, without a window or a terminal: monitor
// sizes, the mode list's texts, the memory rule and its warning, the
// chipset rule and its warning, the board lists, the edit state, the
// privilege decision and the reading of numbers.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "numbers.h"
#include "setup.h"

namespace {

// The entry keeps the pointers it is given, so the strings must outlive it; the tests pass
// literals. A null rate stands for a mode that states none.
ModeEntry Mode(const char *model, int w, int h, const char *monitor, int depth,
               const char *rate) {
    return ModeEntry{const_cast<char *>(model), w, h, const_cast<char *>(monitor), depth,
                     const_cast<char *>("PseudoColor"), const_cast<char *>("linear"),
                     const_cast<char *>(rate)};
}

TEST(MonitorSize, ListedSizesConversionsAndLimits) {
    // Sizes are chosen by position in a list, not by inches: position 2 is 11x8 inches or 28x20
    // cm, and position 7 is labelled 20 or 50 depending on the unit.
    setup::MonitorSize in14 = setup::listed_size(2, UNIT_INCH), cm14 = setup::listed_size(2, UNIT_CM);
    EXPECT_EQ(std::make_pair(in14.width, in14.height), std::make_pair(11, 8));
    EXPECT_EQ(std::make_pair(cm14.width, cm14.height), std::make_pair(28, 20));
    EXPECT_STREQ(setup::size_label(7, UNIT_INCH), "20");
    EXPECT_STREQ(setup::size_label(7, UNIT_CM), "50");
    EXPECT_STREQ(setup::size_label(SIZE_OTHER, UNIT_CM), "Other");
    EXPECT_EQ(setup::to_cm(11), 28);      // 27.94 + 0.5
    EXPECT_EQ(setup::to_inches(28), 11);  // 11.02 + 0.5
    // Typed sizes are held between 4 and 118 inches or 10 and 300 cm. The last row, 50 inches,
    // lies within the range and must come back unchanged.
    struct { int unit, typed, held; } limits[] = {
        {UNIT_INCH, 200, 118}, {UNIT_INCH, 2, 4}, {UNIT_CM, 400, 300}, {UNIT_CM, 5, 10},
        {UNIT_INCH, 50, 50}};
    for (auto &l : limits) EXPECT_EQ(setup::clamp_size(l.unit, l.typed), l.held) << l.typed;
}

TEST(MonitorSize, ConfiguredSizeFindsItsListPosition) {
    // A fraction does not prevent a match, as 12.4x9.4 finds position 3. Both sides count, though:
    // 14x9 fits no listed pair and becomes the "Other" choice.
    struct { double w, h; int pos; } cases[] = {
        {16, 12, 7}, {10, 8, 2}, {13, 10, 5}, {12.4, 9.4, 3}, {14, 9, SIZE_OTHER}, {9, 7, 0}};
    for (auto &c : cases) EXPECT_EQ(setup::size_choice_of(c.w, c.h), c.pos) << c.w << "x" << c.h;
    // Cut off here, whereas to_cm rounds to the nearest; using one in place of the other would
    // shift sizes by a centimetre or an inch.
    EXPECT_EQ(setup::configured_size(12, UNIT_CM), 30);   // 30.48, truncated
    EXPECT_EQ(setup::configured_size(12.9, UNIT_INCH), 12);
}

TEST(MonitorSize, TheFileHoldsWholeInches) {
    // Sizes typed in cm are rounded to whole inches: 33 / 2.54 = 12.99 gives 13, and 30 / 2.54 =
    // 11.81 gives 12.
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
    // The first two modes differ in their rate alone, which the search for the configured mode
    // below depends on. The third has no rate and the longest model name.
    ModeEntry a = Mode("FALCON", 1024, 768, "MULTISYNC", 8, "60");
    ModeEntry b = Mode("FALCON", 1024, 768, "MULTISYNC", 8, "72");
    ModeEntry c = Mode("FALCON-1600", 1600, 1200, "HIGHRES", 32, nullptr);
    ModeEntry *modes[] = {&a, &b, &c};
    EXPECT_EQ(setup::monitor_text(&b), "MULTISYNC, 72Hz");
    EXPECT_EQ(setup::monitor_text(&c), "HIGHRES");
    int base[3];
    // Starts from the widths that the titles need; mode_lines then widens a column where an entry
    // is longer, and says so in widened.
    setup::mode_title_widths(base);
    setup::ModeLines ml = setup::mode_lines(modes, 3, base);
    EXPECT_TRUE(ml.widened);
    EXPECT_EQ(ml.widths[0], 11);   // "FALCON-1600"
    EXPECT_EQ(ml.widths[1], 10);   // "Resolution"
    EXPECT_EQ(ml.widths[2], 15);   // "MULTISYNC, 60Hz"
    // Fatal, because the lines are indexed next.
    ASSERT_EQ(ml.lines.size(), 3u);
    // Columns are padded to their width plus two spaces: FALCON has 6 characters and gets 7 spaces
    // to fill 11 + 2. The last column shows colors, not bits, and a depth of 32 counts as 2^24 =
    // 16777216.
    EXPECT_EQ(ml.lines[1], "FALCON       1024x768    MULTISYNC, 72Hz  256");
    EXPECT_EQ(ml.lines[2], "FALCON-1600  1600x1200   HIGHRES          16777216");
    EXPECT_EQ(setup::mode_header(ml.widths), " Model        Resolution  Monitor          Colors");
    EXPECT_EQ(setup::mode_placeholder(base), "---    ---         ---      ---");

    // The configured mode: model, monitor, size, depth and rate all equal.
    ScreenConfig sc{};
    sc.refresh_rate = 72;
    // The shared layer reads these globals, so they are pointed at local objects and put back by
    // hand. The checks in between are EXPECTs, which do not return; a failing ASSERT would leave
    // the globals pointing at a dead stack frame.
    SIScreen *saved = pSIScreen;
    SIScreen slot{};
    slot.config = &sc;
    pSIScreen = &slot;
    // Filled by position, so the values depend on the order of the fields in CurrConfig. The rate
    // is not here; it comes from the slot's record.
    CurrConfig cfg{nullptr, const_cast<char *>("MULTISYNC"), nullptr,
                   const_cast<char *>("FALCON"), 1024, 768, 8};
    CurrConfig *saved_cfg = gptr;
    gptr = &cfg;
    EXPECT_EQ(setup::configured_mode(modes, 3), 1);
    sc.refresh_rate = 75;
    // The fallback is also a valid index, so a caller cannot tell from 0 whether the first mode
    // was configured or none matched.
    EXPECT_EQ(setup::configured_mode(modes, 3), 0) << "no such mode: the first";
    gptr = saved_cfg;
    pSIScreen = saved;
}

TEST(VideoMemory, TheRuleAndItsWarnings) {
    ModeEntry vga = Mode("M", 640, 480, "VGA", 8, nullptr);
    ModeEntry xga = Mode("M", 1024, 768, "XGA", 8, nullptr);
    ModeEntry wide = Mode("M", 1600, 1200, "HI", 32, nullptr);
    // Bytes: 1024 x 768 at one byte a pixel. The memory given to check_memory is in kilobytes, so
    // this mode needs 768 of them, too many for 512 and within 1024.
    EXPECT_EQ(setup::mem_needed(&xga), 786432);
    EXPECT_EQ(setup::check_memory(&vga, 512), 0);
    EXPECT_EQ(setup::check_memory(&xga, 512), 1);
    EXPECT_EQ(setup::check_memory(&xga, 1024), 0);
    // At four bytes a pixel, 1600x1200 takes 7680000 bytes or 7500 KB, more than 4096 and less
    // than 8192. A result of 1 means that a warning is due.
    EXPECT_EQ(setup::check_memory(&wide, 4096), 1) << "a mode wider than 1280 is checked too";
    EXPECT_EQ(setup::check_memory(&wide, 8192), 0);
    // With 0 the amount is unknown, which warns even for the smallest mode; memory_warning then
    // asks the user to verify instead of naming a shortage.
    EXPECT_EQ(setup::check_memory(&vga, 0), 1) << "nothing stated";
    std::string short_of = setup::memory_warning(&xga, 512);
    // Compares only up to the second sentence. The 0.75 is 786432 bytes divided by 1048576.
    EXPECT_EQ(short_of.substr(0, short_of.find("This")),
              "Displaying 256 colors at the resolution you selected requires\n"
              "0.75 megabytes of video memory. ");
    EXPECT_NE(short_of.find("have indicated is available."), std::string::npos);
    EXPECT_NE(setup::memory_warning(&xga, 0).find("Please verify you have enough"),
              std::string::npos);
    // The row in the list 512, 1024, 2048, 3072, 4096, counted from 0; -1 for an amount that is
    // not in it.
    EXPECT_EQ(setup::mem_row(3072), 3);
    EXPECT_EQ(setup::mem_row(256), -1);
    // Whole megabytes, cut off: 1536 KB shows as 1. Below one megabyte 512 has a text of its own,
    // while 768 is treated as not detected.
    EXPECT_EQ(setup::detected_memory(1536), "1 Megabytes");
    EXPECT_EQ(setup::detected_memory(512), "1/2 Megabytes");
    EXPECT_EQ(setup::detected_memory(768), "Unable to detect memory size");
    // An empty name and a null one differ: the first is a detected chip without a name, the second
    // means that nothing was detected.
    EXPECT_EQ(setup::detected_chip(""), " chipset");
    EXPECT_EQ(setup::detected_chip(nullptr), "Cannot detect type of video card installed.");
}

TEST(Chipset, DetectedChoicesAndTheWarning) {
    VendorEntry s3801{}, vga{}, v864{};
    s3801.chipset = const_cast<char *>("S3801");
    vga.chipset = const_cast<char *>("STDVGA");
    v864.chipset = const_cast<char *>("Vision864");
    // The list ends with a null pointer, as the vendor list functions expect; the index passed
    // with it selects the entry to judge.
    VendorEntry *vendors[] = {&s3801, &vga, &v864, nullptr};
    // The entry's name need not occur in the detected text: S3801 suits an 86C928. Similar names
    // are not enough either, as Vision864 does not suit a Vision964.
    EXPECT_TRUE(setup::suits_chip(vendors, 0, "S3 86C928, G-step"));
    EXPECT_TRUE(setup::suits_chip(vendors, 1, nullptr)) << "the standard VGA suits anything";
    EXPECT_FALSE(setup::suits_chip(vendors, 2, "S3 Vision964"));
    EXPECT_FALSE(setup::suits_chip(vendors, 0, nullptr));
    std::string w = setup::chipset_warning(&v864, "S3 Vision964");
    // The inner find gives the first line break and the outer one the second, so the comparison
    // covers the first two lines.
    EXPECT_EQ(w.substr(0, w.find('\n', w.find('\n') + 1)),
              "You selected the Vision864 chipset but auto-detection\n"
              "indicates you have a S3 Vision964 chipset.");
    EXPECT_NE(setup::chipset_warning(&v864, nullptr).find("wasn't able to detect the chipset."),
              std::string::npos);
    EXPECT_EQ(w.substr(w.rfind('\n') + 1), "Do you wish to continue with the test?");
}

// Points the shared layer at a configuration read: the slot's record and
// gstate's fields; put back when it goes.
class Configured {
public:
    // Keeps the pointers without copying, so the strings must live as long as the object. The old
    // globals are saved before the new ones are set; the other way round, the destructor would
    // restore pointers to its own members.
    Configured(const char *chipset, const char *vendor, const char *configfile) {
        sc_.chipset = const_cast<char *>(chipset);
        slot_.config = &sc_;
        cfg_.vendor = const_cast<char *>(vendor);
        cfg_.configfile = const_cast<char *>(configfile);
        saved_slot_ = pSIScreen;
        saved_cfg_ = gptr;
        pSIScreen = &slot_;
        gptr = &cfg_;
    }
    // Runs on every way out of the scope, so a test may use ASSERT while an object of this class
    // is alive. Nested objects unwind in reverse order, each restoring what it found.
    ~Configured() {
        pSIScreen = saved_slot_;
        gptr = saved_cfg_;
    }
    // Gives tests access to the live record, so a field can be changed between two calls without
    // building a new object.
    ScreenConfig &config() { return sc_; }
    CurrConfig &current() { return cfg_; }

private:
    // Value-initialised: fields that a test does not set are zero or null rather than leftovers
    // from the stack.
    ScreenConfig sc_{};
    SIScreen slot_{};
    CurrConfig cfg_{};
    SIScreen *saved_slot_;
    CurrConfig *saved_cfg_;
};

// The library defaults to one whose memory is asked about. Tests pass a libdpykms.so name where
// the other kind of module matters.
VendorEntry Entry(const char *vendor, const char *chipset, const char *configfile,
                  const char *line, const char *lib = "libdpysoft.so") {
    VendorEntry e{};
    e.vendor = const_cast<char *>(vendor);
    e.chipset = const_cast<char *>(chipset);
    e.configfile = const_cast<char *>(configfile);
    e.list_line = const_cast<char *>(line);
    e.vendor_lib = const_cast<char *>(lib);
    return e;
}

// Both front ends show the boards in one order, the detected choices as
// the entries that suit the chip, and stand on the configured entry or, when
// it does not suit, on the last standard VGA entry.
TEST(Boards, OrderDetectedChoicesAndTheProposal) {
    VendorEntry tseng = Entry("Marlowe", "ET4000", "m.modes", "Marlowe  ET4000");
    VendorEntry vga = Entry("Standard VGA", "STDVGA", "vga.modes", "Standard VGA  STDVGA");
    VendorEntry s3 = Entry("Kestrel", "Vision864", "k.modes", "Kestrel  Vision864");
    VendorEntry kms = Entry("Aurora", "STDVGA", "a.modes", "Aurora  STDVGA", "libdpykms.so");
    VendorEntry *vendors[] = {&tseng, &vga, &s3, &kms, nullptr};
    // Indexes into vendors, sorted by the text shown: Aurora, Kestrel, Marlowe, Standard VGA. The
    // array itself stays as it is, so an index remains valid in both orders.
    EXPECT_EQ(setup::board_order(vendors, 4), (std::vector<int>{3, 2, 0, 1}));
    std::vector<int> detected = setup::detected_boards(vendors, 4, "S3 Vision864");
    // The same order without entry 0, whose ET4000 does not suit the chip. Both STDVGA entries
    // stay, since a standard VGA suits anything.
    EXPECT_EQ(detected, (std::vector<int>{3, 2, 1}));
    struct {
        int configured;
        // pos counts within the detected list and index within vendors: configured entry 2 stands
        // at pos 1. Mixing them up would select another board.
        setup::DetectedPick want;
    } cases[] = {
        {2, {1, 2, true}},      // it suits: it stays
        {0, {2, 1, false}},     // it does not: the last standard VGA entry
        {-1, {2, 1, false}},
    };
    for (auto &c : cases) {
        setup::DetectedPick got = setup::pick_detected(vendors, detected, c.configured);
        EXPECT_EQ(got.pos, c.want.pos) << c.configured;
        EXPECT_EQ(got.index, c.want.index) << c.configured;
        EXPECT_EQ(got.found, c.want.found) << c.configured;
    }
    EXPECT_EQ(setup::pick_detected(vendors, {0, 2}, 1).pos, 0) << "no standard VGA: the first";
    // An empty list has nothing to propose, so callers must check for -1 before they index
    // vendors.
    EXPECT_EQ(setup::pick_detected(vendors, {}, 1).index, -1);
}

// The configuration a standard VGA restore wrote is recognised whatever
// comes first in the database: its block ends before its configfile line,
// so gstate's configfile is of an earlier read or none.
TEST(Boards, TheStandardVgaConfigurationIsRecognised) {
    VendorEntry tseng = Entry("Marlowe", "ET4000", "m.modes", "Marlowe  ET4000");
    // Shares vendor and chipset with the entry after it and differs in the configfile, so only the
    // configfile can tell the two apart.
    VendorEntry kms = Entry("Standard VGA", "STDVGA", "a.modes", "x", "libdpykms.so");
    VendorEntry vga = Entry("Standard VGA", "STDVGA", "vga.modes", "Standard VGA  STDVGA");
    VendorEntry *vendors[] = {&tseng, &kms, &vga, nullptr};
    {
        // In a block of its own, so that this configuration is taken away before the next one is
        // set up.
        Configured c("STDVGA", "Standard VGA", nullptr);
        EXPECT_EQ(setup::match_vendor_entry(vendors, 3), 1) << "the first of its vendor";
        c.current().configfile = const_cast<char *>("m.modes");   // an earlier read's
        EXPECT_EQ(setup::match_vendor_entry(vendors, 3), 1);
        c.current().configfile = const_cast<char *>("vga.modes");
        EXPECT_EQ(setup::match_vendor_entry(vendors, 3), 2) << "its own configfile wins";
        // The chipset is still STDVGA and the configfile still fits an entry, but without a vendor
        // of that name there is no match.
        c.current().vendor = const_cast<char *>("Nobody");
        EXPECT_EQ(setup::match_vendor_entry(vendors, 3), -1);
    }
    {
        // Vendor and chipset fit entry 0, yet the wrong configfile rules it out; the leniency
        // above is for the standard VGA alone.
        Configured c("ET4000", "Marlowe", "other.modes");
        EXPECT_EQ(setup::match_vendor_entry(vendors, 3), -1) << "others need both";
        c.current().configfile = const_cast<char *>("m.modes");
        EXPECT_EQ(setup::match_vendor_entry(vendors, 3), 0);
    }
}

// The memory both front ends offer and start on; a module that manages its
// own memory is not asked about it.
TEST(VideoMemory, SizesOfferedAndTheOneShownFirst) {
    // The arguments are the detected and the configured amount, where -1 means that the probe
    // failed. An amount missing from the five fixed sizes is inserted in order, such as 6144
    // between 4096 and 8192, but 256 is left out.
    EXPECT_EQ(setup::memory_sizes(-1, 0), (std::vector<int>{512, 1024, 2048, 3072, 4096}));
    EXPECT_EQ(setup::memory_sizes(16384, 256),
              (std::vector<int>{512, 1024, 2048, 3072, 4096, 16384}));
    EXPECT_EQ(setup::memory_sizes(8192, 6144),
              (std::vector<int>{512, 1024, 2048, 3072, 4096, 6144, 8192}));
    EXPECT_EQ(setup::memory_label(512), "1/2");
    EXPECT_EQ(setup::memory_label(16384), "16");
    EXPECT_EQ(setup::memory_label(256), "256 KB");
    // shown is the size selected at the start, 0 for none. changed tells whether a configured size
    // was replaced: 1024 giving way to a detected 2048 counts, 256 giving way does not, as it was
    // not an offered size to begin with.
    struct {
        int configured, detected, shown;
        bool changed;
    } cases[] = {
        {2048, 2048, 2048, false},
        {1024, 2048, 2048, true},    // the probe's is proposed
        {256, 2048, 2048, false},    // in place of one that is no size
        {0, 2048, 2048, false},
        {2048, 256, 0, true},        // one that is no size: none shown
        {8192, 8192, 8192, false},
        {1024, -1, 1024, false},     // the probe failed: nothing proposed
        {0, -1, 0, false},
    };
    for (auto &c : cases) {
        // Starts as the opposite of what is expected, so a function that forgets to set it fails
        // in every row.
        bool changed = !c.changed;
        std::vector<int> sizes = setup::memory_sizes(c.detected, c.configured);
        EXPECT_EQ(setup::start_memory(sizes, c.configured, c.detected, &changed), c.shown)
            << c.configured << "/" << c.detected;
        EXPECT_EQ(changed, c.changed) << c.configured << "/" << c.detected;
    }
    VendorEntry soft = Entry("A", "STDVGA", "a", "a");
    // Given with its directory, so the module must be recognised by file name and not by comparing
    // the whole path.
    VendorEntry kms = Entry("A", "STDVGA", "a", "a", "/usr/lib/dpytune/libdpykms.so");
    EXPECT_TRUE(setup::asks_memory(&soft));
    EXPECT_FALSE(setup::asks_memory(&kms));
}

// The flags both front ends keep, through their named transitions.
TEST(EditState, Transitions) {
    // Three digits in the order changed, tested, saved. A fresh state is "011": nothing changed,
    // and the configuration counts as tested and saved.
    auto flags = [](const setup::EditState &e) {
        return std::to_string(e.changed) + std::to_string(e.tested) + std::to_string(e.saved);
    };
    setup::EditState e;
    EXPECT_EQ(flags(e), "011");
    EXPECT_FALSE(e.unsaved());
    // Editing clears saved but leaves tested alone; only a new choice makes another test
    // necessary.
    e.edited();
    EXPECT_EQ(flags(e), "110");
    EXPECT_TRUE(e.unsaved());
    e.new_choice();
    EXPECT_EQ(flags(e), "100");
    // Choosing the standard VGA sets tested without a test having run. A failed test afterwards
    // clears it again.
    e.standard_vga();
    EXPECT_EQ(flags(e), "110");
    e.test_ended(false);
    EXPECT_EQ(flags(e), "100");
    e.test_ended(true);
    // changed stays set after saving, so it records that something was altered in the session;
    // whether work would be lost is what unsaved() tells.
    e.saved_now();
    EXPECT_EQ(flags(e), "111");
    EXPECT_FALSE(e.unsaved());
    e.loaded(false);
    EXPECT_EQ(flags(e), "000") << "nothing readable: everything to do";
    e.loaded(true);
    EXPECT_EQ(flags(e), "011");

    setup::EditState view;
    // Made dirty first, to show that view_only resets the flags as well as holding them from then
    // on.
    view.new_choice();
    view.view_only();
    // Calls the transitions through member pointers. Each would clear a flag in a normal session,
    // and here neither may.
    for (auto step : {&setup::EditState::edited, &setup::EditState::new_choice}) {
        (view.*step)();
        EXPECT_EQ(flags(view), "011");
    }
    view.loaded(false);
    EXPECT_EQ(flags(view), "011") << "a view-only session has nothing to save";
}

TEST(Privilege, WhoMayEdit) {
    // The expected column equals (priv or ignore) and (local or remote): ignoring the privilege
    // replaces the privilege, but does not replace a permitted place to edit from.
    struct { bool priv, ignore, local, remote, may; } cases[] = {
        {true, false, true, false, true},   {false, false, true, false, false},
        {false, true, true, false, true},   {true, false, false, false, false},
        {true, false, false, true, true},   {false, true, false, true, true},
    };
    for (auto &c : cases)
        EXPECT_EQ(setup::may_edit(c.priv, c.ignore, c.local, c.remote), c.may)
            << c.priv << c.ignore << c.local << c.remote;
}

// The one strict reading of a typed or given integer.
TEST(Numbers, StrictIntegers) {
    // The whole text must be the number: blanks on either side, trailing letters, a lone sign and
    // the empty string are refused. Both bounds are inclusive, and text beyond the range of long
    // fails instead of being clipped to it. The last rows assume a 64-bit long.
    struct { const char *text; long lo, hi; bool ok; long value; } cases[] = {
        {"42", 0, 100, true, 42},   {"-7", -10, 10, true, -7}, {"+3", 0, 9, true, 3},
        {"", 0, 9, false, 0},       {" 4", 0, 9, false, 0},    {"4 ", 0, 9, false, 0},
        {"4x", 0, 9, false, 0},     {"-", 0, 9, false, 0},     {"10", 0, 9, false, 0},
        {"99999999999999999999", LONG_MIN, LONG_MAX, false, 0},
        {"-9223372036854775808", LONG_MIN, LONG_MAX, true, LONG_MIN},
        {"9223372036854775807", LONG_MIN, LONG_MAX, true, LONG_MAX},
        {"9223372036854775808", LONG_MIN, LONG_MAX, false, 0},
    };
    for (auto &c : cases) {
        std::optional<long> v = dpy::parse_int(c.text, c.lo, c.hi);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v && c.ok) {
            EXPECT_EQ(*v, c.value) << c.text;
        }
    }
}

// The decimal reading of rates and sizes: where it stops, and what it
// reads as strtod does in the C locale.
TEST(Numbers, Decimals) {
    // used is how many characters were read, a leading blank included. Trailing text is no error
    // here: 13x10 gives 13 and stops at the x. Where no number can be read, the value is 0 and the
    // end stays at the start, which tells it from a real zero.
    struct { const char *text; double value; int used; } cases[] = {
        {"59.94", 59.94, 5}, {" 72", 72, 3},    {"-2.5x", -2.5, 4}, {".5", 0.5, 2},
        {"1e+12", 1e12, 5},  {"13x10", 13, 2}, {"x", 0, 0},       {"", 0, 0},
        {"+-3", 0, 0},
    };
    for (auto &c : cases) {
        // Null at first, so the subtraction below is meaningful only because parse_decimal sets it
        // also when it reads nothing.
        const char *end = nullptr;
        EXPECT_DOUBLE_EQ(dpy::parse_decimal(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;
    }
}

// A locale whose decimal mark is a comma, for the duration of a test.
class GermanNumbers : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string, because a later setlocale call may overwrite the text that the
        // returned pointer refers to.
        old_ = setlocale(LC_NUMERIC, nullptr);
        // Skipping leaves SetUp and the test body is not run. TearDown still is, which is why the
        // old locale is saved before this line.
        if (!setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
        ASSERT_STREQ(localeconv()->decimal_point, ",");
    }
    void TearDown() override { setlocale(LC_NUMERIC, old_.c_str()); }
    std::string old_;
};

// A mode's rate and the configuration's read "59.94" as the C locale does:
// under a German LC_NUMERIC it is not 59.
TEST_F(GermanNumbers, RatesReadAsTheFilesWriteThem) {
    EXPECT_DOUBLE_EQ(dpy::rate_of("59.94"), 59.94);
    // Without a rate of its own, a mode takes it from the number at the end of the monitor's name;
    // a stated rate comes first, as the next line shows.
    EXPECT_DOUBLE_EQ(dpy::mode_refresh(nullptr, "MULTISYNC_72"), 72);
    EXPECT_DOUBLE_EQ(dpy::mode_refresh("59.94", "MULTISYNC_72"), 59.94);

    // The configured 59 Hz mode is the second, not the 59.94 Hz one.
    ModeEntry ntsc = Mode("M", 640, 480, "VGA", 8, "59.94");
    ModeEntry whole = Mode("M", 640, 480, "VGA", 8, "59");
    ModeEntry *modes[] = {&ntsc, &whole};
    Configured c("VGA", "V", "v.modes");
    c.current().model = const_cast<char *>("M");
    c.current().monitor = const_cast<char *>("VGA");
    c.current().width = 640;
    c.current().height = 480;
    c.current().fb_depth = 8;
    c.config().refresh_rate = 59;
    EXPECT_EQ(setup::configured_mode(modes, 2), 1);
    c.config().refresh_rate = 59.94;
    EXPECT_EQ(setup::configured_mode(modes, 2), 0);

    // The reader: the rate and the monitor size as written.
    const char text[] =
        "DEFINE SCREEN 0\n chipset = VGA\n memory = 1024\n class = VGA256\n"
        " model = M\n vendor_lib = libdpysoft.so\n virtual_size = 640x480\n"
        " display_size = 640x480\n visual = PseudoColor\n fb_depth = 8\n"
        " device = /dev/console\n monitor = VGA\n monitor_size = 12.5x9.5\n"
        " refresh_rate = 59.94\n monitor_specs = NONE\n info2classlib = vga\n"
        " info2vendorlib = \"\"\n vendor = \"V\"\n configfile = v.modes\nEND\n";
    // The length leaves out the terminating NUL, so the reader meets the end of the file right
    // after END. Opened for reading, the stream does not write to the constant text.
    FILE *f = fmemopen(const_cast<char *>(text), sizeof text - 1, "r");
    ASSERT_NE(f, nullptr);
    // Into the program's own slots and gstate, as the front ends read.
    CurrConfig *saved = gptr;
    // gptr still points at the Configured object above, and the reader's results are wanted in the
    // program's own state. It is put back before the first ASSERT, so an early return cannot skip
    // that.
    gptr = &gstate;
    int blocks = r_configfile(f, siscreens, 1);
    fclose(f);
    gptr = saved;
    // These two checks are fatal because the record is dereferenced after them.
    ASSERT_EQ(blocks, 1);
    ASSERT_NE(siscreens[0].config, nullptr);
    EXPECT_DOUBLE_EQ(siscreens[0].config->refresh_rate, 59.94);
    // The size keeps its fraction when read; cutting it to whole units is left to functions such
    // as configured_size.
    EXPECT_DOUBLE_EQ(siscreens[0].config->monitor_width, 12.5);
    EXPECT_DOUBLE_EQ(siscreens[0].config->monitor_height, 9.5);
}

}  // namespace
