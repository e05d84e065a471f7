#include "edid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace monitor {

namespace {

constexpr size_t BlockSize = 128;
constexpr uint8_t Header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// Offsets in the base block.
enum : size_t {
    ManufacturerAt = 0x08,
    ProductAt = 0x0A,
    VersionAt = 0x12,
    RevisionAt = 0x13,
    WidthCmAt = 0x15,
    HeightCmAt = 0x16,
    EstablishedAt = 0x23,     // three bytes: established timings I, II and the maker's
    StandardAt = 0x26,        // eight two-byte codes
    DescriptorsAt = 0x36,     // four 18-byte descriptors
    ExtensionsAt = 0x7E,
};
constexpr size_t DescriptorSize = 18;
constexpr double MinClockHz = 10e6;

// Display descriptor tags.
enum : uint8_t {
    TagName = 0xFC,
    TagRange = 0xFD,
    TagStandard = 0xFA,
    TagEstablished3 = 0xF7,
    TagCvt = 0xF8,
};

struct Fixed {
    int width, height, refresh;
    bool interlaced;
};

// Established timings I and II (bytes 0x23 and 0x24, bit 7 first), then
// the one manufacturer's timing of byte 0x25 bit 7.
constexpr Fixed Established[17] = {
    {720, 400, 70, false},  {720, 400, 88, false},   {640, 480, 60, false},
    {640, 480, 67, false},  {640, 480, 72, false},   {640, 480, 75, false},
    {800, 600, 56, false},  {800, 600, 60, false},   {800, 600, 72, false},
    {800, 600, 75, false},  {832, 624, 75, false},   {1024, 768, 87, true},
    {1024, 768, 60, false}, {1024, 768, 70, false},  {1024, 768, 75, false},
    {1280, 1024, 75, false}, {1152, 870, 75, false},
};

// Established timings III (descriptor 0xF7, bytes 6 to 11, bit 7 first);
// the four low bits of the last byte are reserved.
constexpr Fixed Established3[44] = {
    {640, 350, 85, false},   {640, 400, 85, false},   {720, 400, 85, false},
    {640, 480, 85, false},   {848, 480, 60, false},   {800, 600, 85, false},
    {1024, 768, 85, false},  {1152, 864, 75, false},
    {1280, 768, 60, false},  {1280, 768, 60, false},  {1280, 768, 75, false},
    {1280, 768, 85, false},  {1280, 960, 60, false},  {1280, 960, 85, false},
    {1280, 1024, 60, false}, {1280, 1024, 85, false},
    {1360, 768, 60, false},  {1440, 900, 60, false},  {1440, 900, 60, false},
    {1440, 900, 75, false},  {1440, 900, 85, false},  {1400, 1050, 60, false},
    {1400, 1050, 60, false}, {1400, 1050, 75, false},
    {1400, 1050, 85, false}, {1680, 1050, 60, false}, {1680, 1050, 60, false},
    {1680, 1050, 75, false}, {1680, 1050, 85, false}, {1600, 1200, 60, false},
    {1600, 1200, 65, false}, {1600, 1200, 70, false},
    {1600, 1200, 75, false}, {1600, 1200, 85, false}, {1792, 1344, 60, false},
    {1792, 1344, 75, false}, {1856, 1392, 60, false}, {1856, 1392, 75, false},
    {1920, 1200, 60, false}, {1920, 1200, 60, false},
    {1920, 1200, 75, false}, {1920, 1200, 85, false}, {1920, 1440, 60, false},
    {1920, 1440, 75, false},
};

void add_fixed(const Fixed &f, Source src, std::vector<Timing> *out)
{
    Timing t;
    t.width = f.width;
    t.height = f.height;
    t.refresh = f.refresh;
    t.interlaced = f.interlaced;
    t.source = src;
    out->push_back(t);
}

// Bits of consecutive bytes, most significant first, against a table.
void add_bits(const uint8_t *bytes, size_t nbits, const Fixed *table, Source src,
              std::vector<Timing> *out)
{
    for (size_t i = 0; i < nbits; i++)
        if (bytes[i / 8] & (0x80 >> (i % 8)))
            add_fixed(table[i], src, out);
}

// A two-byte standard timing code; false for an unused slot (first byte 00,
// or 01 whatever follows: 01 01, but also 01 00 and 01 c1 are written).
bool standard_timing(uint8_t b1, uint8_t b2, int version_revision, Timing *t)
{
    if (b1 == 0x00 || b1 == 0x01)
        return false;
    int w = (b1 + 31) * 8, h;
    switch (b2 >> 6) {
    case 0:  // 16:10 since EDID 1.3, square before
        h = version_revision >= 0x103 ? w * 10 / 16 : w;
        break;
    case 1:
        h = w * 3 / 4;
        break;
    case 2:
        h = w * 4 / 5;
        break;
    default:
        h = w * 9 / 16;
        break;
    }
    int rate = (b2 & 0x3F) + 60;
    // 768 lines cannot be written at 16:9: monitors write 1360x765 or
    // 1368x769 at 60 Hz for 1366x768, as the kernel reads them.
    if (rate == 60 && ((w == 1360 && h == 765) || (w == 1368 && h == 769))) {
        w = 1366;
        h = 768;
    }
    t->width = w;
    t->height = h;
    t->refresh = rate;
    t->interlaced = false;
    t->source = Source::Standard;
    return true;
}

// A detailed timing descriptor (its pixel clock is not 0); false when it
// describes no picture.
bool detailed_timing(const uint8_t *d, Timing *t)
{
    double clock_hz = (d[0] | d[1] << 8) * 10000.0;
    int hactive = d[2] | (d[4] & 0xF0) << 4;
    int hblank = d[3] | (d[4] & 0x0F) << 8;
    int vactive = d[5] | (d[7] & 0xF0) << 4;
    int vblank = d[6] | (d[7] & 0x0F) << 8;
    // Below 10 MHz no monitor mode: the filler of eighteen 01 bytes that
    // old monitors carry, and garbage.
    if (clock_hz < MinClockHz || hactive == 0 || vactive == 0)
        return false;
    bool interlaced = (d[17] & 0x80) != 0;
    double htotal = hactive + hblank, vtotal = vactive + vblank;
    *t = Timing();
    t->width = hactive;
    t->height = vactive;
    t->refresh = clock_hz / (htotal * vtotal);
    if (interlaced) {
        // The lines given are one field's; a frame has both fields and the
        // half line between them, and the rate counts fields.
        t->height = vactive * 2;
        t->refresh = 2 * clock_hz / (htotal * (2 * vtotal + 1));
    }
    t->interlaced = interlaced;
    t->source = Source::Detailed;
    return true;
}

// Three-byte CVT codes (descriptor 0xF8): each names a height, an aspect
// ratio and the rates supported at it.
void add_cvt(const uint8_t *code, std::vector<Timing> *out)
{
    if (code[0] == 0 && code[1] == 0 && code[2] == 0)
        return;
    int lines = ((code[0] | (code[1] & 0xF0) << 4) + 1) * 2;
    static const int aspect[4][2] = {{4, 3}, {16, 9}, {16, 10}, {15, 9}};
    const int *a = aspect[(code[1] >> 2) & 3];
    int width = 8 * (lines * a[0] / a[1] / 8);
    if (width == 0)
        return;  // a few lines: no mode at all
    // Bits 4 to 0: 50, 60, 75, 85 Hz and 60 Hz with reduced blanking.
    static const int rates[5] = {50, 60, 75, 85, 60};
    for (int bit = 0; bit < 5; bit++)
        if (code[2] & (0x10 >> bit)) {
            Timing t;
            t.width = width;
            t.height = lines;
            t.refresh = rates[bit];
            t.source = Source::Cvt;
            out->push_back(t);
        }
}

// Descriptor text: up to 13 characters ended by a line feed and padded with
// blanks; monitors also end it with NUL or 0xFF, and put CR before the line
// feed.  What else is not printable ASCII becomes '?'.
std::string descriptor_text(const uint8_t *d)
{
    std::string s;
    for (size_t i = 5; i < DescriptorSize && d[i] != 0x0A && d[i] != 0x00 && d[i] != 0xFF; i++)
        if (d[i] != 0x0D)
            s += d[i] >= 0x20 && d[i] < 0x7F ? char(d[i]) : '?';
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

RangeLimits range_limits(const uint8_t *d, int version_revision)
{
    // Since EDID 1.4 flags in byte 4 add 255 to the rates that are higher.
    int flags = version_revision >= 0x104 ? d[4] : 0;
    RangeLimits r;
    r.min_vrate = d[5] + ((flags & 0x03) == 0x03 ? 255 : 0);
    r.max_vrate = d[6] + ((flags & 0x02) ? 255 : 0);
    r.min_hrate = d[7] + ((flags & 0x0C) == 0x0C ? 255 : 0);
    r.max_hrate = d[8] + ((flags & 0x08) ? 255 : 0);
    r.max_clock_mhz = d[9] * 10;
    return r;
}

// ---- extension blocks ----

enum : uint8_t {
    TagCta = 0x02,
    TagDisplayId = 0x70,
};

// CTA-861 video codes 1 to 127 and 193 to 219: the active picture (frame
// lines for the interlaced ones) and the nominal field or frame rate; the
// 59.94 Hz and 60 Hz variants share a code.  The pixel-repeated ones,
// 720(1440)x480i and the like, are listed as the picture the source sends
// (1440 samples), as the code's timing has them.
struct Vic {
    uint16_t width, height;
    uint8_t rate;
    bool interlaced;
};
constexpr Vic Vics1[128] = {
    {0, 0, 0, false},
    // 1-16
    {640, 480, 60, false},   {720, 480, 60, false},   {720, 480, 60, false},   {1280, 720, 60, false},
    {1920, 1080, 60, true},  {1440, 480, 60, true},   {1440, 480, 60, true},   {1440, 240, 60, false},
    {1440, 240, 60, false},  {2880, 480, 60, true},   {2880, 480, 60, true},   {2880, 240, 60, false},
    {2880, 240, 60, false},  {1440, 480, 60, false},  {1440, 480, 60, false},  {1920, 1080, 60, false},
    // 17-32
    {720, 576, 50, false},   {720, 576, 50, false},   {1280, 720, 50, false},  {1920, 1080, 50, true},
    {1440, 576, 50, true},   {1440, 576, 50, true},   {1440, 288, 50, false},  {1440, 288, 50, false},
    {2880, 576, 50, true},   {2880, 576, 50, true},   {2880, 288, 50, false},  {2880, 288, 50, false},
    {1440, 576, 50, false},  {1440, 576, 50, false},  {1920, 1080, 50, false}, {1920, 1080, 24, false},
    // 33-48
    {1920, 1080, 25, false}, {1920, 1080, 30, false}, {2880, 480, 60, false},  {2880, 480, 60, false},
    {2880, 576, 50, false},  {2880, 576, 50, false},  {1920, 1080, 50, true},  {1920, 1080, 100, true},
    {1280, 720, 100, false}, {720, 576, 100, false},  {720, 576, 100, false},  {1440, 576, 100, true},
    {1440, 576, 100, true},  {1920, 1080, 120, true}, {1280, 720, 120, false}, {720, 480, 120, false},
    // 49-64
    {720, 480, 120, false},  {1440, 480, 120, true},  {1440, 480, 120, true},  {720, 576, 200, false},
    {720, 576, 200, false},  {1440, 576, 200, true},  {1440, 576, 200, true},  {720, 480, 240, false},
    {720, 480, 240, false},  {1440, 480, 240, true},  {1440, 480, 240, true},  {1280, 720, 24, false},
    {1280, 720, 25, false},  {1280, 720, 30, false},  {1920, 1080, 120, false}, {1920, 1080, 100, false},
    // 65-92: the 64:27 pictures
    {1280, 720, 24, false},  {1280, 720, 25, false},  {1280, 720, 30, false},  {1280, 720, 50, false},
    {1280, 720, 60, false},  {1280, 720, 100, false}, {1280, 720, 120, false}, {1920, 1080, 24, false},
    {1920, 1080, 25, false}, {1920, 1080, 30, false}, {1920, 1080, 50, false}, {1920, 1080, 60, false},
    {1920, 1080, 100, false}, {1920, 1080, 120, false}, {1680, 720, 24, false}, {1680, 720, 25, false},
    {1680, 720, 30, false},  {1680, 720, 50, false},  {1680, 720, 60, false},  {1680, 720, 100, false},
    {1680, 720, 120, false}, {2560, 1080, 24, false}, {2560, 1080, 25, false}, {2560, 1080, 30, false},
    {2560, 1080, 50, false}, {2560, 1080, 60, false}, {2560, 1080, 100, false}, {2560, 1080, 120, false},
    // 93-107: 4K at 16:9, 256:135 and 64:27
    {3840, 2160, 24, false}, {3840, 2160, 25, false}, {3840, 2160, 30, false}, {3840, 2160, 50, false},
    {3840, 2160, 60, false}, {4096, 2160, 24, false}, {4096, 2160, 25, false}, {4096, 2160, 30, false},
    {4096, 2160, 50, false}, {4096, 2160, 60, false}, {3840, 2160, 24, false}, {3840, 2160, 25, false},
    {3840, 2160, 30, false}, {3840, 2160, 50, false}, {3840, 2160, 60, false},
    // 108-127: 48 Hz, 4K at 100 and 120 Hz, 5K
    {1280, 720, 48, false},  {1280, 720, 48, false},  {1680, 720, 48, false},  {1920, 1080, 48, false},
    {1920, 1080, 48, false}, {2560, 1080, 48, false}, {3840, 2160, 48, false}, {4096, 2160, 48, false},
    {3840, 2160, 48, false}, {3840, 2160, 100, false}, {3840, 2160, 120, false}, {3840, 2160, 100, false},
    {3840, 2160, 120, false}, {5120, 2160, 24, false}, {5120, 2160, 25, false}, {5120, 2160, 30, false},
    {5120, 2160, 48, false}, {5120, 2160, 50, false}, {5120, 2160, 60, false}, {5120, 2160, 100, false},
};
// 193-219: 5K at 120 Hz, 8K, 10K, 4K 256:135 at 100 and 120 Hz.
constexpr Vic Vics193[27] = {
    {5120, 2160, 120, false},
    {7680, 4320, 24, false},  {7680, 4320, 25, false},  {7680, 4320, 30, false},  {7680, 4320, 48, false},
    {7680, 4320, 50, false},  {7680, 4320, 60, false},  {7680, 4320, 100, false}, {7680, 4320, 120, false},
    {7680, 4320, 24, false},  {7680, 4320, 25, false},  {7680, 4320, 30, false},  {7680, 4320, 48, false},
    {7680, 4320, 50, false},  {7680, 4320, 60, false},  {7680, 4320, 100, false}, {7680, 4320, 120, false},
    {10240, 4320, 24, false}, {10240, 4320, 25, false}, {10240, 4320, 30, false}, {10240, 4320, 48, false},
    {10240, 4320, 50, false}, {10240, 4320, 60, false}, {10240, 4320, 100, false}, {10240, 4320, 120, false},
    {4096, 2160, 100, false}, {4096, 2160, 120, false},
};
// HDMI VICs 1-4 (the HDMI vendor block): 4K before CTA-861 had codes for it.
constexpr Vic HdmiVics[5] = {
    {0, 0, 0, false},
    {3840, 2160, 30, false}, {3840, 2160, 25, false}, {3840, 2160, 24, false}, {4096, 2160, 24, false},
};

bool from_vic(const Vic &v, Timing *t)
{
    if (v.width == 0)
        return false;
    *t = Timing();
    t->width = v.width;
    t->height = v.height;
    t->refresh = v.rate;
    t->interlaced = v.interlaced;
    t->source = Source::Vic;
    return true;
}

// A block's bytes added up; a good block's sum is a multiple of 256.
unsigned block_sum(const uint8_t *block)
{
    unsigned sum = 0;
    for (size_t i = 0; i < BlockSize; i++)
        sum += block[i];
    return sum;
}

bool checksum_ok(const uint8_t *block)
{
    return block_sum(block) % 256 == 0;
}

// The detailed timings from offset at to the end of a block's payload.
void add_detailed_run(const uint8_t *block, size_t at, size_t end, int index, int native,
                      std::vector<Timing> *out)
{
    for (int k = 0; at + DescriptorSize <= end; at += DescriptorSize, k++) {
        const uint8_t *d = block + at;
        if (d[0] == 0 && d[1] == 0)
            continue;  // a display descriptor (or padding)
        Timing t;
        if (detailed_timing(d, &t)) {
            t.native = k < native;
            t.block = index;
            out->push_back(t);
        }
    }
}

// A CTA-861 extension: the video data blocks' short video descriptors, the
// YCbCr 4:2:0-only video block's, the HDMI VICs, and the detailed timings.
void read_cta(const uint8_t *b, int index, std::vector<Timing> *out)
{
    const int revision = b[1];
    size_t dtd_at = b[2];
    if (dtd_at > BlockSize - 1 || (dtd_at != 0 && dtd_at < 4))
        return;
    auto add_vic = [&](int vic, bool native) {
        Timing t;
        if (vic_timing(vic, &t)) {
            t.native = native;
            t.block = index;
            out->push_back(t);
        }
    };
    // Data blocks from byte 4 up to the detailed timings (revision 3 on).
    for (size_t at = 4; dtd_at > 4 && revision >= 3 && at < dtd_at;) {
        const int tag = b[at] >> 5, len = b[at] & 0x1F;
        const uint8_t *p = b + at + 1;
        if (at + 1 + len > dtd_at)
            break;
        if (tag == 2) {
            for (int i = 0; i < len; i++) {
                // Codes 129-192 are 1-64 with the native flag; 128, 254 and
                // 255 are reserved.
                int code = p[i];
                if (code >= 129 && code <= 192)
                    add_vic(code & 0x7F, true);
                else if (code != 0 && code != 128)
                    add_vic(code, false);
            }
        } else if (tag == 3 && len >= 8 && p[0] == 0x03 && p[1] == 0x0C && p[2] == 0x00 && (p[7] & 0x20)) {
            // HDMI: byte 8 has the latency and video flags; after the fields
            // they announce come the lengths of the HDMI VICs and 3D lists.
            int flags = p[7];
            size_t i = 8;
            if (flags & 0x80)
                i += 2;
            if (flags & 0x40)
                i += 2;
            i += 1;  // 3D and image size flags
            if (i < size_t(len)) {
                int nvics = p[i] >> 5;
                for (int k = 0; k < nvics && i + 1 + k < size_t(len); k++) {
                    int hv = p[i + 1 + k];
                    Timing t;
                    if (hv >= 1 && hv <= 4 && from_vic(HdmiVics[hv], &t)) {
                        t.block = index;
                        out->push_back(t);
                    }
                }
            }
        } else if (tag == 7 && len >= 1 && p[0] == 0x0E) {
            for (int i = 1; i < len; i++)
                add_vic(p[i], false);
        }
        at += 1 + len;
    }
    if (dtd_at >= 4)
        add_detailed_run(b, dtd_at, BlockSize - 1, index, revision >= 2 ? b[3] & 0x0F : 0, out);
}

// One DisplayID detailed timing (type I: 10 kHz clock units; type VII: 1
// kHz): 20 bytes, every value stored less one.
bool displayid_timing(const uint8_t *d, double clock_unit_hz, Timing *t)
{
    auto u16 = [d](int at) { return (d[at] | d[at + 1] << 8) + 1; };
    double clock_hz = ((d[0] | d[1] << 8 | d[2] << 16) + 1) * clock_unit_hz;
    int hactive = u16(4), hblank = u16(6), vactive = u16(12), vblank = u16(14);
    if (clock_hz < MinClockHz)
        return false;
    *t = Timing();
    t->width = hactive;
    t->height = vactive;
    t->interlaced = (d[3] & 0x10) != 0;
    double htotal = hactive + hblank, vtotal = vactive + vblank;
    t->refresh = clock_hz / (htotal * vtotal);
    if (t->interlaced) {
        t->height = vactive * 2;
        t->refresh = 2 * clock_hz / (htotal * (2 * vtotal + 1));
    }
    t->native = (d[3] & 0x80) != 0;  // the preferred timing
    t->source = Source::Detailed;
    return true;
}

// A DisplayID extension (1.x or 2.0): its type I (tag 0x03) and type VII
// (tag 0x22) detailed timing blocks.
void read_displayid(const uint8_t *b, int index, std::vector<Timing> *out)
{
    // The section: version, payload bytes, product type, extension count,
    // then the data blocks; its own checksum after them.
    size_t end = 5 + size_t(b[2]);
    if (end > BlockSize - 2)
        end = BlockSize - 2;
    for (size_t at = 5; at + 3 <= end;) {
        int tag = b[at], len = b[at + 2];
        if (tag == 0 && len == 0)
            break;  // padding
        size_t payload = at + 3;
        if (payload + len > end)
            break;
        double unit = tag == 0x03 ? 10000.0 : tag == 0x22 ? 1000.0 : 0;
        if (unit > 0)
            for (size_t k = 0; k + 20 <= size_t(len); k += 20) {
                Timing t;
                if (displayid_timing(b + payload + k, unit, &t)) {
                    t.block = index;
                    out->push_back(t);
                }
            }
        at = payload + len;
    }
}

bool same_mode(const Timing &a, const Timing &b)
{
    return a.width == b.width && a.height == b.height && a.interlaced == b.interlaced &&
           std::fabs(a.refresh - b.refresh) < 0.5;
}

// The preferred timing first, then the largest; each mode once, the
// detailed timing's exact rate kept over a nominal one.
void order_timings(std::vector<Timing> *timings, bool has_preferred)
{
    auto begin = timings->begin() + (has_preferred ? 1 : 0);
    std::stable_sort(begin, timings->end(), [](const Timing &a, const Timing &b) {
        long area_a = long(a.width) * a.height, area_b = long(b.width) * b.height;
        if (area_a != area_b)
            return area_a > area_b;
        if (a.width != b.width)
            return a.width > b.width;
        if (a.refresh != b.refresh)
            return a.refresh > b.refresh;
        return a.source < b.source;
    });
    std::vector<Timing> unique;
    for (const Timing &t : *timings) {
        bool seen = false;
        for (Timing &u : unique)
            if (same_mode(t, u)) {
                seen = true;
                u.native = u.native || t.native;
            }
        if (!seen)
            unique.push_back(t);
    }
    *timings = std::move(unique);
}

}  // namespace

bool parse_edid(const uint8_t *data, size_t size, Edid *out, std::string *why)
{
    *out = Edid();
    auto fail = [why](const std::string &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (data == nullptr || size == 0)
        return fail("no EDID");
    if (size < BlockSize)
        return fail("EDID too short (" + std::to_string(size) + " bytes)");
    if (!std::equal(Header, Header + 8, data))
        return fail("no EDID header");
    unsigned sum = block_sum(data);
    if (sum % 256 != 0) {
        char buf[64];
        snprintf(buf, sizeof buf, "EDID checksum wrong (sum 0x%02X, not 0)", sum % 256);
        return fail(buf);
    }
    if (data[VersionAt] != 1)
        return fail("EDID version " + std::to_string(data[VersionAt]) + " (only 1.x is read)");

    Edid e;
    e.version = data[VersionAt];
    e.revision = data[RevisionAt];
    const int vr = e.version << 8 | e.revision;
    unsigned id = data[ManufacturerAt] << 8 | data[ManufacturerAt + 1];
    for (int shift = 10; shift >= 0; shift -= 5) {
        unsigned letter = (id >> shift) & 0x1F;
        e.manufacturer += letter >= 1 && letter <= 26 ? char('A' + letter - 1) : '?';
    }
    e.product = data[ProductAt] | data[ProductAt + 1] << 8;
    // One of the two alone is an aspect ratio, not a size.
    if (data[WidthCmAt] != 0 && data[HeightCmAt] != 0) {
        e.width_cm = data[WidthCmAt];
        e.height_cm = data[HeightCmAt];
    }
    e.extensions = data[ExtensionsAt];

    std::vector<Timing> all;
    bool have_name = false;
    for (int i = 0; i < 4; i++) {
        const uint8_t *d = data + DescriptorsAt + i * DescriptorSize;
        if (d[0] != 0 || d[1] != 0) {
            Timing t;
            if (!detailed_timing(d, &t))
                continue;
            if (i == 0) {
                e.has_preferred = true;
                e.preferred = t;
            }
            all.push_back(t);
            continue;
        }
        switch (d[3]) {
        case TagName:
            if (!have_name)
                e.name = descriptor_text(d);
            have_name = true;
            break;
        case TagRange:
            e.has_range = true;
            e.range = range_limits(d, vr);
            break;
        case TagStandard:
            for (int k = 0; k < 6; k++) {
                Timing t;
                if (standard_timing(d[5 + 2 * k], d[6 + 2 * k], vr, &t))
                    all.push_back(t);
            }
            break;
        case TagEstablished3:
            add_bits(d + 6, 44, Established3, Source::Established, &all);
            break;
        case TagCvt:
            for (int k = 0; k < 4; k++)
                add_cvt(d + 6 + 3 * k, &all);
            break;
        default:
            break;
        }
    }
    add_bits(data + EstablishedAt, 17, Established, Source::Established, &all);
    for (int k = 0; k < 8; k++) {
        Timing t;
        if (standard_timing(data[StandardAt + 2 * k], data[StandardAt + 2 * k + 1], vr, &t))
            all.push_back(t);
    }
    for (int k = 1; k <= e.extensions && size_t(k + 1) * BlockSize <= size; k++) {
        const uint8_t *b = data + size_t(k) * BlockSize;
        if (!checksum_ok(b))
            continue;
        if (b[0] == TagCta)
            read_cta(b, k, &all);
        else if (b[0] == TagDisplayId)
            read_displayid(b, k, &all);
        else
            continue;
        e.extensions_read++;
    }
    order_timings(&all, e.has_preferred);
    e.timings = std::move(all);
    *out = std::move(e);
    return true;
}

bool vic_timing(int vic, Timing *t)
{
    if (vic >= 1 && vic <= 127)
        return from_vic(Vics1[vic], t);
    if (vic >= 193 && vic <= 219)
        return from_vic(Vics193[vic - 193], t);
    return false;
}

double diagonal_inches(const Edid &edid)
{
    if (edid.width_cm <= 0 || edid.height_cm <= 0)
        return 0;
    return std::hypot(double(edid.width_cm), double(edid.height_cm)) / 2.54;
}

bool lists_mode(const Edid &edid, int width, int height, double refresh)
{
    for (const Timing &t : edid.timings)
        if (t.width == width && t.height == height &&
            (refresh <= 0 || std::fabs(t.refresh - refresh) <= 1.0))
            return true;
    return false;
}

std::string display_name(const Edid &edid)
{
    if (!edid.name.empty())
        return edid.name;
    char buf[32];
    snprintf(buf, sizeof buf, "%s %04X", edid.manufacturer.c_str(), edid.product & 0xFFFF);
    return buf;
}

std::string rate_text(double refresh)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%.2f", refresh);
    std::string s = buf;
    // Trailing zeros go, then a bare decimal point (either mark, by locale).
    while (s.size() > 1 && s.back() == '0')
        s.pop_back();
    if (!s.empty() && (s.back() == '.' || s.back() == ','))
        s.pop_back();
    return s;
}

bool parse_hex(const std::string &text, std::vector<uint8_t> *out)
{
    std::vector<uint8_t> bytes;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            i++;
            continue;
        }
        if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                i++;
            continue;
        }
        if (i + 1 >= text.size())
            return false;
        int hi = digit(c), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes.push_back(uint8_t(hi << 4 | lo));
        i += 2;
    }
    out->insert(out->end(), bytes.begin(), bytes.end());
    return true;
}

}  // namespace monitor
