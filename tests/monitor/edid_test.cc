// The EDID reader on real blocks (QEMU's, read from a guest's kernel) and on
// blocks built here with one thing wrong or missing; Debian's edid-decode
// reads the same bytes as an independent check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "edid.h"
#include "helpers.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Fixture(const std::string &name)
{
    Bytes b;
    EXPECT_TRUE(
        monitor::parse_hex(dpytest::read_file(std::string(DPY_EDID_DIR) + "/" + name + ".hex"), &b))
        << name;
    return b;
}

// The base block's checksum made right again after a change.
Bytes Fixed(Bytes b)
{
    unsigned sum = 0;
    for (int i = 0; i < 127; i++)
        sum += b[i];
    b[127] = uint8_t(256 - sum % 256);
    return b;
}

// A descriptor slot (0 to 3) of the base block.
void Put(Bytes *b, int slot, const Bytes &descriptor)
{
    ASSERT_EQ(descriptor.size(), 18u);
    std::copy(descriptor.begin(), descriptor.end(), b->begin() + 0x36 + 18 * slot);
}

const Bytes Dummy = {0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// An EDID 1.3 of the late 1990s built from nothing: "ABC" 0x0102, 31 x 23
// cm, only the established timings 640x480@60, 800x600@56 and 1024x768@87
// interlaced, no standard timings, no detailed timing, and a name.
Bytes OnlyEstablished()
{
    Bytes b(128, 0);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(header, header + 8, b.begin());
    b[0x08] = 0x04;  // A=1 B=2 C=3: 00001 00010 00011
    b[0x09] = 0x43;
    b[0x0A] = 0x02;
    b[0x0B] = 0x01;
    b[0x10] = 10;
    b[0x11] = 8;     // 1998
    b[0x12] = 1;
    b[0x13] = 3;
    b[0x14] = 0x68;  // analog
    b[0x15] = 31;
    b[0x16] = 23;
    b[0x17] = 0x78;
    b[0x18] = 0x0A;
    b[0x23] = 0x22;  // 640x480@60, 800x600@56
    b[0x24] = 0x10;  // 1024x768@87i
    for (int i = 0x26; i < 0x36; i++)
        b[i] = 0x01;
    Put(&b, 0,
        {0, 0, 0, 0xFC, 0, 'O', 'l', 'd', ' ', 'C', 'R', 'T', 0x0A, ' ', ' ', ' ', ' ', ' '});
    Put(&b, 1, {0, 0, 0, 0xFD, 0, 50, 90, 30, 54, 8, 0, 0x0A, ' ', ' ', ' ', ' ', ' ', ' '});
    Put(&b, 2, Dummy);
    Put(&b, 3, Dummy);
    return Fixed(b);
}

// The QEMU block, grown into what a flat panel of EDID 1.4 says: standard
// timings of each aspect ratio (1280x800, 1024x768, 1280x1024, and the
// 1360x765 that stands for 1366x768),
// a second detailed timing (1920x1080 interlaced, 60 Hz fields), CVT codes
// (1280x720 at 60 and 75 Hz) in place of the range limits, and range
// limits with the rates above 255 moved into the name slot's place.
Bytes Panel()
{
    Bytes b = Fixture("qemu-vga-1024x768");
    const uint8_t std_codes[16] = {0x81, 0x00, 0x61, 0x40, 0x81, 0x80, 0x8B, 0xC0,
                                   0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
    std::copy(std_codes, std_codes + 16, b.begin() + 0x26);
    // CEA 1080i: 74.25 MHz, 1920 + 280, 540 + 22.5 lines per field.
    Put(&b, 1, {0x01, 0x1D, 0x80, 0x18, 0x71, 0x1C, 0x16, 0x20, 0x58, 0x2C,
                0x25, 0x00, 0xC4, 0x8E, 0x21, 0x00, 0x00, 0x9E});
    // 720 lines: (720 / 2) - 1 = 359 = 0x167, 16:9, 60 and 75 Hz.
    Put(&b, 2, {0, 0, 0, 0xF8, 0, 0x01, 0x67, 0x14, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // 48-300 Hz (max + 255), 30-400 kHz (max + 255), 600 MHz.
    Put(&b, 3,
        {0, 0, 0, 0xFD, 0x0A, 48, 45, 30, 145, 60, 0x01, 0x0A, ' ', ' ', ' ', ' ', ' ', ' '});
    return Fixed(b);
}

std::string Mode(const monitor::Timing &t)
{
    return std::to_string(t.width) + "x" + std::to_string(t.height) + (t.interlaced ? "i" : "") +
           "@" + std::to_string(std::lround(t.refresh));
}

// Vertical Hz, horizontal kHz, clock MHz.
std::vector<int> Range(const monitor::Edid &e)
{
    return {e.range.min_vrate, e.range.max_vrate, e.range.min_hrate, e.range.max_hrate,
            e.range.max_clock_mhz};
}

std::vector<std::string> Modes(const monitor::Edid &e)
{
    std::vector<std::string> out;
    for (const monitor::Timing &t : e.timings)
        out.push_back(Mode(t));
    return out;
}

// ---- QEMU's blocks ----

// QEMU builds one EDID shape for every board and derives the image size from
// the board's xres and yres at 100 pixels per inch.
struct Real {
    const char *file;
    int xres, yres;
};
const Real real_blocks[] = {
    {"qemu-bochs-display", 1280, 800},         {"qemu-bochs-display-1280x1024", 1280, 1024},
    {"qemu-vga-800x600", 800, 600},            {"qemu-vga-1024x768", 1024, 768},
    {"qemu-vga-1600x1200", 1600, 1200},        {"qemu-vga-1920x1080", 1920, 1080},
    {"qemu-virtio-vga-1152x864", 1152, 864},
};

TEST(Edid, QemuBlocks)
{
    for (const Real &r : real_blocks) {
        SCOPED_TRACE(r.file);
        Bytes b = Fixture(r.file);
        ASSERT_EQ(b.size(), 256u) << "the base block and QEMU's CTA extension";
        monitor::Edid e;
        std::string why;
        ASSERT_TRUE(monitor::parse_edid(b.data(), b.size(), &e, &why)) << why;
        EXPECT_EQ(e.manufacturer, "RHT");
        EXPECT_EQ(e.product, 0x1234u);
        EXPECT_EQ(e.version, 1);
        EXPECT_EQ(e.revision, 4);
        EXPECT_EQ(e.name, "QEMU Monitor");
        EXPECT_EQ(monitor::display_name(e), "QEMU Monitor");
        EXPECT_EQ(e.width_cm, r.xres * 254 / 10000);
        EXPECT_EQ(e.height_cm, r.yres * 254 / 10000);
        EXPECT_NEAR(monitor::diagonal_inches(e),
                    std::hypot(e.width_cm, e.height_cm) / 2.54, 1e-9);
        ASSERT_TRUE(e.has_preferred);
        EXPECT_EQ(e.preferred.width, r.xres);
        EXPECT_EQ(e.preferred.height, r.yres);
        EXPECT_NEAR(e.preferred.refresh, 75, 0.05);
        EXPECT_FALSE(e.preferred.interlaced);
        // The preferred mode, 3 established, 8 standard and 6 established
        // III timings; the preferred one's 75 Hz is in none of the others;
        // 6 modes of the CTA block's video codes, 1920x1080@50 to
        // 5120x2160@50 (the 1920x1080@60 of the standard timings is there).
        ASSERT_EQ(e.timings.size(), 24u);
        EXPECT_EQ(e.extensions_read, 1);
        EXPECT_TRUE(monitor::lists_mode(e, 3840, 2160, 60));
        EXPECT_TRUE(monitor::lists_mode(e, 5120, 2160, 50));
        EXPECT_EQ(Mode(e.timings[0]), Mode(e.preferred));
        EXPECT_TRUE(monitor::lists_mode(e, r.xres, r.yres, 75));
        EXPECT_TRUE(monitor::lists_mode(e, r.xres, r.yres, 74.2));
        EXPECT_TRUE(monitor::lists_mode(e, 1024, 768, 60));
        EXPECT_TRUE(monitor::lists_mode(e, 1024, 768, 0));
        EXPECT_FALSE(monitor::lists_mode(e, 1152, 870, 75));
        EXPECT_FALSE(monitor::lists_mode(e, 640, 480, 75));
        EXPECT_FALSE(monitor::lists_mode(e, 640, 480, 58.5));
        ASSERT_TRUE(e.has_range);
        EXPECT_EQ(Range(e), (std::vector<int>{50, 125, 30, 160, 2550}));
        EXPECT_EQ(e.extensions, 1);
        // The base block alone: the 18 of its own.
        monitor::Edid base;
        ASSERT_TRUE(monitor::parse_edid(b.data(), 128, &base));
        EXPECT_EQ(base.timings.size(), 18u);
        EXPECT_FALSE(monitor::lists_mode(base, 3840, 2160, 0));
    }
}

// The whole list of one EDID, in its order: the preferred mode first, then
// the largest; the established 640x480 and the standard 1920x1080 once each.
TEST(Edid, QemuModeListInOrder)
{
    Bytes b = Fixture("qemu-bochs-display");
    monitor::Edid e;
    ASSERT_TRUE(monitor::parse_edid(b.data(), b.size(), &e));
    const std::vector<std::string> want = {
        "1280x800@75",   "5120x2160@50", "4096x2160@50", "3840x2160@60", "3840x2160@50",
        "2560x1080@50",  "1920x1440@60", "1856x1392@60", "1792x1344@60", "2048x1152@60",
        "1920x1200@60",  "1920x1080@60", "1920x1080@50", "1600x1200@60", "1680x1050@60",
        "1400x1050@60",  "1280x1024@60", "1440x900@60",  "1280x960@60",  "1360x768@60",
        "1280x768@60",   "1024x768@60",  "800x600@60",   "640x480@60"};
    EXPECT_EQ(Modes(e), want);
}

// ---- built blocks ----

struct Built {
    const char *what;
    Bytes bytes;
    bool usable;
    const char *why;          // part of the reason when not usable
    const char *name;         // display_name
    int width_cm, height_cm;
    bool has_preferred;
    std::vector<std::string> modes;   // empty: not compared
};

std::vector<Built> BuiltBlocks()
{
    Bytes qemu = Fixture("qemu-vga-1024x768");
    std::vector<Built> v;
    {
        Bytes b = qemu;
        b[0x15] ^= 0x01;   // the size changed, the checksum not
        v.push_back({"bad checksum", b, false, "checksum", "", 0, 0, false, {}});
    }
    v.push_back({"empty", {}, false, "no EDID", "", 0, 0, false, {}});
    v.push_back({"short", Bytes(qemu.begin(), qemu.begin() + 127), false, "too short", "", 0, 0,
                 false, {}});
    {
        Bytes b = qemu;
        b[1] = 0x00;
        v.push_back({"bad header", Fixed(b), false, "header", "", 0, 0, false, {}});
    }
    {
        Bytes b = qemu;
        b[0x12] = 2;
        v.push_back({"version 2", Fixed(b), false, "version", "", 0, 0, false, {}});
    }
    {
        Bytes b = qemu;
        Put(&b, 3, Dummy);   // the name's slot
        v.push_back({"no name", Fixed(b), true, "", "RHT 1234", 26, 19, true, {}});
    }
    {
        Bytes b = qemu;
        b[0x15] = b[0x16] = 0;
        v.push_back({"zero size", Fixed(b), true, "", "QEMU Monitor", 0, 0, true, {}});
    }
    {
        Bytes b = qemu;
        b[0x15] = 0x4F;   // an aspect ratio (1.4), not a size
        b[0x16] = 0;
        v.push_back({"aspect ratio only", Fixed(b), true, "", "QEMU Monitor", 0, 0, true, {}});
    }
    {
        Bytes b = qemu;
        Put(&b, 0, Dummy);   // no detailed timing: nothing is preferred
        v.push_back({"no detailed timing", Fixed(b), true, "", "QEMU Monitor", 26, 19, false, {}});
    }
    v.push_back({"only established timings", OnlyEstablished(), true, "", "Old CRT", 31, 23,
                 false, {"1024x768i@87", "800x600@56", "640x480@60"}});
    v.push_back({"panel", Panel(), true, "", "RHT 1234", 26, 19, true,
                 {"1024x768@75", "5120x2160@50", "4096x2160@50", "3840x2160@60", "3840x2160@50",
                  "2560x1080@50", "1920x1080i@60", "1920x1080@50", "1280x1024@60", "1366x768@60",
                  "1280x800@60", "1280x720@75", "1280x720@60", "1024x768@60", "800x600@60",
                  "640x480@60"}});
    return v;
}

TEST(Edid, BuiltBlocks)
{
    for (const Built &c : BuiltBlocks()) {
        SCOPED_TRACE(c.what);
        monitor::Edid e;
        e.name = "left over";
        std::string why;
        bool ok = monitor::parse_edid(c.bytes.data(), c.bytes.size(), &e, &why);
        ASSERT_EQ(ok, c.usable) << why;
        if (!ok) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_TRUE(e.timings.empty());
            EXPECT_TRUE(e.name.empty());
            continue;
        }
        EXPECT_EQ(monitor::display_name(e), c.name);
        EXPECT_EQ(e.width_cm, c.width_cm);
        EXPECT_EQ(e.height_cm, c.height_cm);
        EXPECT_EQ(monitor::diagonal_inches(e) > 0, c.width_cm > 0);
        EXPECT_EQ(e.has_preferred, c.has_preferred);
        EXPECT_FALSE(e.timings.empty());
        if (!c.modes.empty()) {
            EXPECT_EQ(Modes(e), c.modes);
        }
    }
}

TEST(Edid, RangeLimitsAndNoRange)
{
    monitor::Edid e;
    Bytes panel = Panel();
    ASSERT_TRUE(monitor::parse_edid(panel.data(), panel.size(), &e));
    ASSERT_TRUE(e.has_range);
    EXPECT_EQ(Range(e), (std::vector<int>{48, 300, 30, 400, 600}));
    // EDID 1.3 has no such flags: the same byte adds nothing.
    Bytes old = OnlyEstablished();
    ASSERT_TRUE(monitor::parse_edid(old.data(), old.size(), &e));
    EXPECT_EQ(e.range.max_vrate, 90);
    Put(&old, 1, Dummy);
    old = Fixed(old);
    ASSERT_TRUE(monitor::parse_edid(old.data(), old.size(), &e));
    EXPECT_FALSE(e.has_range);
}

TEST(Edid, HexTextAndRates)
{
    Bytes b = {0xAA};
    EXPECT_TRUE(monitor::parse_hex("00 ff\tFF0a # a comment 12\n7e", &b));
    EXPECT_EQ(b, (Bytes{0xAA, 0x00, 0xFF, 0xFF, 0x0A, 0x7E}));
    for (const char *bad : {"0", "0g", "00 f", "0x00", "00-11"}) {
        Bytes none;
        EXPECT_FALSE(monitor::parse_hex(bad, &none)) << bad;
        EXPECT_TRUE(none.empty()) << bad;
    }
    EXPECT_EQ(monitor::rate_text(75), "75");
    EXPECT_EQ(monitor::rate_text(74.9926), "74.99");
    EXPECT_EQ(monitor::rate_text(59.94), "59.94");
    EXPECT_EQ(monitor::rate_text(60.5), "60.5");
}

// ---- monitors of today and of old: extension blocks, fillers, padding ----

// Blocks shaped as real monitors write them (tests/monitor/edid/*.hex says
// what each is): where their native mode is, and what else they list.
struct Shaped {
    const char *file;
    int extensions_read;
    std::string preferred;             // "" : none
    std::vector<std::string> listed;   // among the modes
    std::vector<std::string> native;   // the modes marked native, in list order
    std::string name;
};
const Shaped shaped_blocks[] = {
    {"tv-cta861", 1, "1920x1080@60",
     {"1920x1080i@60", "1920x1080@50", "1920x1080@24", "1280x720@60", "1280x720@50", "720x576@50",
      "720x480@60", "640x480@60"},
     {"1920x1080@60", "1280x720@60"}, "TV LED"},
    {"monitor-4k", 1, "2560x1440@60",
     {"3840x2160@60", "3840x2160@50", "3840x2160@30", "3840x2160@24", "4096x2160@24", "1920x1080@60"},
     {"1920x1080@60"}, "UHD 28"},
    {"panel-displayid", 1, "1920x1080@60", {"3840x2160@60"}, {"3840x2160@60"}, ""},
    {"monitor-displayid2", 1, "2560x1440@60", {"5120x2880@60", "1920x1080@60"}, {"5120x2880@60"},
     "5K Display"},
    {"crt-filler", 0, "1024x768@85", {"1280x1024@75", "640x480@85"}, {}, "55S425"},
};

TEST(Edid, ExtensionBlocksListTheNativeModes)
{
    for (const Shaped &c : shaped_blocks) {
        SCOPED_TRACE(c.file);
        Bytes b = Fixture(c.file);
        monitor::Edid e;
        std::string why;
        ASSERT_TRUE(monitor::parse_edid(b.data(), b.size(), &e, &why)) << why;
        EXPECT_EQ(e.extensions_read, c.extensions_read);
        EXPECT_EQ(e.has_preferred ? Mode(e.preferred) : "", c.preferred);
        std::vector<std::string> modes = Modes(e), native;
        for (const std::string &m : c.listed)
            EXPECT_NE(std::find(modes.begin(), modes.end(), m), modes.end()) << m;
        for (const monitor::Timing &t : e.timings)
            if (t.native)
                native.push_back(Mode(t));
        EXPECT_EQ(native, c.native);
        EXPECT_EQ(e.name, c.name);
        for (const monitor::Timing &t : e.timings)
            EXPECT_GE(t.refresh, 20) << Mode(t);
        // The base block alone lists none of what only the extension has.
        monitor::Edid base;
        ASSERT_TRUE(monitor::parse_edid(b.data(), 128, &base));
        EXPECT_EQ(base.extensions_read, 0);
        for (const monitor::Timing &t : base.timings)
            EXPECT_EQ(t.block, 0);
        if (c.extensions_read) {
            EXPECT_GT(e.timings.size(), base.timings.size());
        }
    }
}

// Old monitors' EDIDs as they are: the faults are skipped, never read as modes.
TEST(Edid, FillersUnusedSlotsAndPaddedTexts)
{
    Bytes qemu = Fixture("qemu-vga-1024x768");
    auto with_name = [&](const Bytes &text) {
        Bytes b = qemu;
        Bytes d = {0, 0, 0, 0xFC, 0};
        d.insert(d.end(), text.begin(), text.end());
        Put(&b, 3, d);
        return Fixed(b);
    };
    struct Case {
        const char *what;
        Bytes bytes;
        std::string name;   // display_name
        bool has_preferred;
    } cases[] = {
        {"name padded with NUL", with_name({'S', 'M', '3', '2', 'U', 'N', 'P', 0, 0, 0, 0, 0, 0}), "SM32UNP",
         true},
        {"name padded with 0xFF", with_name({'5', '5', 'S', '4', '2', '5', 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         "55S425", true},
        {"name ended by CR LF", with_name({'L', 'C', 'D', ' ', '1', '7', 0x0D, 0x0A, ' ', ' ', ' ', ' ', ' '}),
         "LCD 17", true},
        {"name of blanks and NUL", with_name({' ', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "RHT 1234", true},
        {"name of 0xFF", with_name(Bytes(13, 0xFF)), "RHT 1234", true},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    {
        // The preferred slot holds the filler of eighteen 01 bytes (2.57 MHz).
        Bytes b = qemu;
        Put(&b, 0, Bytes(18, 0x01));
        all.push_back({"filler as the first descriptor", Fixed(b), "QEMU Monitor", false});
    }
    {
        // 3840x2160 at 0.2 MHz: 0.23 Hz.
        Bytes b = qemu;
        Put(&b, 0, {0x14, 0x00, 0x00, 0xA0, 0xF0, 0x70, 0x3E, 0x80, 0x30, 0x20, 0x35, 0x00, 0, 0, 0, 0, 0, 0x1E});
        all.push_back({"clock under 10 MHz", Fixed(b), "QEMU Monitor", false});
    }
    {
        // Unused standard timing slots written 01 00 and 01 c1.
        Bytes b = qemu;
        const uint8_t codes[4] = {0x01, 0x00, 0x01, 0xC1};
        std::copy(codes, codes + 4, b.begin() + 0x26);
        all.push_back({"standard slots 01 00 and 01 c1", Fixed(b), "QEMU Monitor", true});
    }
    {
        // A CVT code of two lines: no picture at all.
        Bytes b = qemu;
        Put(&b, 2, {0, 0, 0, 0xF8, 0, 0x01, 0x00, 0x00, 0x1F, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        all.push_back({"CVT code of two lines", Fixed(b), "QEMU Monitor", true});
    }
    for (const Case &c : all) {
        SCOPED_TRACE(c.what);
        monitor::Edid e;
        ASSERT_TRUE(monitor::parse_edid(c.bytes.data(), c.bytes.size(), &e));
        EXPECT_EQ(monitor::display_name(e), c.name);
        EXPECT_EQ(e.has_preferred, c.has_preferred);
        if (e.has_preferred) {
            EXPECT_EQ(Mode(e.preferred), "1024x768@75");
        }
        for (const monitor::Timing &t : e.timings) {
            EXPECT_GE(t.width, 320) << Mode(t);
            EXPECT_GE(t.refresh, 20) << Mode(t);
        }
        EXPECT_FALSE(monitor::lists_mode(e, 256, 160, 0));
        EXPECT_FALSE(monitor::lists_mode(e, 256, 144, 0));
    }
}

// ---- edid-decode as an independent reader ----

struct Oracle {
    std::string manufacturer, name;
    int model = -1, width_cm = 0, height_cm = 0;
    std::vector<monitor::Timing> timings;
    double first_detailed = -1;   // the rate of "DTD 1"
    std::string ranges;   // "50-125 Hz V, 30-160 kHz H, max dotclock 2550 MHz"
};

// One of edid-decode's timing lines: "    DMT 0x04:   640x480    59.940476 Hz ...",
// "DTD 1:  1920x1080i  60.000 Hz ..." (also CVT, GTF and the like, and in
// the extensions "VIC  16: ...", "HDMI VIC 1: ...", DisplayID's "DTD: ...").
bool TimingLine(const std::string &line, monitor::Timing *t)
{
    size_t k = line.find_first_not_of(' ');
    bool kind = false;
    for (const char *name : {"DMT", "DTD", "CVT", "GTF", "STD", "VIC", "HDMI VIC"})
        kind = kind || (k != std::string::npos && line.compare(k, strlen(name), name) == 0);
    size_t colon = line.find(':');
    if (!kind || colon == std::string::npos)
        return false;
    const char *p = line.c_str() + colon + 1;
    int n = 0;
    if (sscanf(p, " %dx%d%n", &t->width, &t->height, &n) != 2)
        return false;
    p += n;
    t->interlaced = *p == 'i';
    char unit[4] = "";
    return sscanf(p + (t->interlaced ? 1 : 0), " %lf %3s", &t->refresh, unit) == 2 &&
           strcmp(unit, "Hz") == 0;
}

// edid-decode's reading of the base block (its first section), or of every
// block.
bool Decode(const Bytes &b, Oracle *o, bool all_blocks = false)
{
    char path[] = "/tmp/dpytest-edid-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return false;
    bool written = write(fd, b.data(), b.size()) == ssize_t(b.size());
    close(fd);
    std::string out;
    if (written)
        out = dpytest::output_of(std::string("edid-decode -s ") + path + " 2>/dev/null");
    unlink(path);
    size_t block0 = out.find("Block 0,");
    if (block0 == std::string::npos)
        return false;
    size_t end = out.find("----------------", block0);
    if (all_blocks) {
        end = std::string::npos;
        for (const char *after : {"\nWarnings:", "\nFailures:", "\nEDID conformity"})
            end = std::min(end, out.find(after, block0));
    }
    std::istringstream in(out.substr(block0, end - block0));
    for (std::string line; std::getline(in, line);) {
        monitor::Timing t;
        int w = 0, h = 0;
        size_t at;
        if (TimingLine(line, &t)) {
            o->timings.push_back(t);
            if (line.find("DTD 1:") != std::string::npos)
                o->first_detailed = t.refresh;
        } else if ((at = line.find("Maximum image size: ")) != std::string::npos &&
                   sscanf(line.c_str() + at + 20, "%d cm x %d cm", &w, &h) == 2) {
            o->width_cm = w;
            o->height_cm = h;
        } else if ((at = line.find("Manufacturer: ")) != std::string::npos) {
            o->manufacturer = line.substr(at + 14);
        } else if ((at = line.find("Model: ")) != std::string::npos) {
            o->model = std::stoi(line.substr(at + 7));
        } else if ((at = line.find("Display Product Name: '")) != std::string::npos) {
            o->name = line.substr(at + 23, line.rfind('\'') - at - 23);
        } else if ((at = line.find("): ")) != std::string::npos &&
                   line.find("Monitor ranges") != std::string::npos) {
            o->ranges = line.substr(at + 3);
        }
    }
    return true;
}

// edid-decode reads the standard code for 1366x768 by the formula alone,
// as 1360x765; the kernel and we read 1366x768.
bool SameSize(const monitor::Timing &ours, const monitor::Timing &theirs)
{
    if (ours.width == 1366 && ours.height == 768)
        return theirs.width == 1360 && theirs.height == 765;
    return ours.width == theirs.width && ours.height == theirs.height;
}

bool Listed(const std::vector<monitor::Timing> &ours, const monitor::Timing &theirs)
{
    for (const monitor::Timing &u : ours)
        if (SameSize(u, theirs) && u.interlaced == theirs.interlaced &&
            std::fabs(u.refresh - theirs.refresh) <= 1.0)
            return true;
    return false;
}

bool Listed(const monitor::Timing &ours, const std::vector<monitor::Timing> &theirs)
{
    for (const monitor::Timing &u : theirs)
        if (Listed(std::vector<monitor::Timing>{ours}, u))
            return true;
    return false;
}

TEST(Edid, AgreesWithEdidDecode)
{
    if (system("edid-decode --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "edid-decode is not installed (scripts/packages.txt lists it)";
    std::vector<std::pair<std::string, Bytes>> blocks;
    for (const Real &r : real_blocks)
        blocks.push_back({r.file, Fixture(r.file)});
    for (const Shaped &r : shaped_blocks)
        blocks.push_back({r.file, Fixture(r.file)});
    for (const Built &c : BuiltBlocks())
        if (c.usable)
            blocks.push_back({c.what, c.bytes});
    for (const auto &[what, bytes] : blocks) {
        SCOPED_TRACE(what);
        monitor::Edid e;
        ASSERT_TRUE(monitor::parse_edid(bytes.data(), bytes.size(), &e));
        Oracle o;
        ASSERT_TRUE(Decode(bytes, &o, true));
        ASSERT_FALSE(o.timings.empty()) << "edid-decode's output was not understood";
        EXPECT_EQ(e.manufacturer, o.manufacturer);
        EXPECT_EQ(int(e.product), o.model);
        EXPECT_EQ(e.name, o.name);
        EXPECT_EQ(e.width_cm, o.width_cm);
        EXPECT_EQ(e.height_cm, o.height_cm);
        // The same modes both ways; established and standard rates are
        // nominal here and exact there.
        for (const monitor::Timing &t : o.timings)
            EXPECT_TRUE(Listed(e.timings, t)) << "edid-decode lists " << Mode(t);
        for (const monitor::Timing &t : e.timings)
            EXPECT_TRUE(Listed(t, o.timings)) << "only we list " << Mode(t);
        if (e.has_preferred) {
            EXPECT_NEAR(e.preferred.refresh, o.first_detailed, 0.001);
        } else {
            EXPECT_EQ(o.first_detailed, -1);
        }
        if (e.has_range) {
            char want[128];
            snprintf(want, sizeof want, "%d-%d Hz V, %d-%d kHz H, max dotclock %d MHz",
                     e.range.min_vrate, e.range.max_vrate, e.range.min_hrate, e.range.max_hrate,
                     e.range.max_clock_mhz);
            EXPECT_EQ(o.ranges, want);
        } else {
            EXPECT_EQ(o.ranges, "");
        }
    }
}

// Every video code we know, in CTA-861 blocks built here, against
// edid-decode's reading of them.
TEST(Edid, VideoCodesAgreeWithEdidDecode)
{
    if (system("edid-decode --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "edid-decode is not installed (scripts/packages.txt lists it)";
    std::vector<int> codes;
    for (int vic = 0; vic < 256; vic++) {
        monitor::Timing t;
        if (monitor::vic_timing(vic, &t))
            codes.push_back(vic);
    }
    ASSERT_GE(codes.size(), 127u + 27u);
    // Three CTA blocks of up to 110 codes in video blocks of 31 (the codes
    // 1-64 written without the native flag).
    Bytes b = Fixture("qemu-vga-1024x768");
    b.resize(128);
    std::vector<int> left = codes;
    int blocks = 0;
    while (!left.empty()) {
        Bytes x(128, 0);
        x[0] = 0x02;
        x[1] = 3;
        size_t at = 4, n = std::min<size_t>(left.size(), 110);
        for (size_t i = 0; i < n; i += 31) {
            size_t len = std::min<size_t>(31, n - i);
            x[at++] = uint8_t(2 << 5 | len);
            for (size_t k = 0; k < len; k++)
                x[at++] = uint8_t(left[i + k]);
        }
        x[2] = uint8_t(at);
        left.erase(left.begin(), left.begin() + long(n));
        unsigned sum = 0;
        for (int i = 0; i < 127; i++)
            sum += x[i];
        x[127] = uint8_t(256 - sum % 256);
        b.insert(b.end(), x.begin(), x.end());
        blocks++;
    }
    b[126] = uint8_t(blocks);
    b = Fixed(b);
    monitor::Edid e;
    ASSERT_TRUE(monitor::parse_edid(b.data(), b.size(), &e));
    EXPECT_EQ(e.extensions_read, blocks);
    Oracle o;
    ASSERT_TRUE(Decode(b, &o, true));
    // edid-decode's "VIC n:" lines in order, one per code, after the base
    // block's.
    std::vector<monitor::Timing> theirs;
    for (const monitor::Timing &t : o.timings)
        theirs.push_back(t);
    size_t base = 0;
    monitor::Edid only_base;
    ASSERT_TRUE(monitor::parse_edid(b.data(), 128, &only_base));
    Oracle ob;
    ASSERT_TRUE(Decode(Bytes(b.begin(), b.begin() + 128), &ob));
    base = ob.timings.size();
    ASSERT_EQ(theirs.size(), base + codes.size());
    for (size_t i = 0; i < codes.size(); i++) {
        monitor::Timing ours;
        ASSERT_TRUE(monitor::vic_timing(codes[i], &ours));
        const monitor::Timing &t = theirs[base + i];
        SCOPED_TRACE("VIC " + std::to_string(codes[i]));
        EXPECT_EQ(Mode(ours), Mode(t));
        EXPECT_EQ(ours.interlaced, t.interlaced);
        // The nominal rate: 60 Hz stands for 59.94 Hz too, 50 Hz for the
        // 50.08 Hz of 288p.
        EXPECT_NEAR(ours.refresh, t.refresh, 0.5);
        EXPECT_TRUE(monitor::lists_mode(e, ours.width, ours.height, ours.refresh));
    }
}

}  // namespace
