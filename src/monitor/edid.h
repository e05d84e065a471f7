// The monitor as its EDID describes it: the 128-byte base block and the
// extension blocks that list modes (CTA-861, DisplayID) read into plain
// facts.  Bytes in, facts out: no hardware access and no toolkit, so
// the probe, the window and the tests share one reading.
#ifndef DPY_MONITOR_EDID_H
#define DPY_MONITOR_EDID_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace monitor {

// Vic: a CTA-861 video code (a short video descriptor or an HDMI VIC),
// whose timing the code names.
enum class Source { Detailed, Established, Standard, Cvt, Vic };

// One video mode the monitor lists.
struct Timing {
    int width = 0;
    int height = 0;              // lines of the frame (both fields when interlaced)
    double refresh = 0;          // Hz: computed for detailed timings, nominal for the others
    bool interlaced = false;
    Source source = Source::Detailed;
    bool native = false;         // a CTA-861 native mode (SVD flag, or a native DTD)
    int block = 0;               // the block it was read from: 0 the base block
};

// The display range limits descriptor.
struct RangeLimits {
    int min_vrate = 0, max_vrate = 0;   // Hz
    int min_hrate = 0, max_hrate = 0;   // kHz
    int max_clock_mhz = 0;              // 0: not stated
};

struct Edid {
    std::string manufacturer;    // three letters, e.g. "RHT"
    unsigned product = 0;        // the manufacturer's product code
    int version = 0, revision = 0;
    std::string name;            // the monitor name descriptor; empty when there is none
    int width_cm = 0;            // image size; both 0 when the block states none
    int height_cm = 0;
    bool has_preferred = false;  // the first detailed timing
    Timing preferred;
    // Every mode the block lists, each size and rate once: the preferred
    // first, then by size (largest first) and rate (highest first).
    std::vector<Timing> timings;
    bool has_range = false;
    RangeLimits range;
    int extensions = 0;          // extension blocks announced
    // Extension blocks read for their modes (CTA-861, DisplayID): those
    // present in the data with a right checksum.
    int extensions_read = 0;
};

// Reads the base block at the start of data, and the extension blocks that
// follow it in data.  False when the base block is no usable EDID (shorter
// than a block, a wrong header, not version 1, a wrong checksum), with the
// reason in *why; *out is then left empty.  An extension block with a wrong
// checksum, or missing from data, is skipped.
bool parse_edid(const uint8_t *data, size_t size, Edid *out, std::string *why = nullptr);

// The timing a CTA-861 video code (VIC 1 to 127, 193 to 219) names, at its
// nominal rate; false for a code that names none.
bool vic_timing(int vic, Timing *t);

// The diagonal of the stated image size in inches; 0 when none is stated.
double diagonal_inches(const Edid &edid);

// Whether the monitor lists a mode of this size whose rate is within 1 Hz of
// refresh; a refresh of 0 or less asks for the size at any rate.
bool lists_mode(const Edid &edid, int width, int height, double refresh);

// What to call the monitor: its name, else the manufacturer and product
// code ("RHT 1234").
std::string display_name(const Edid &edid);

// A rate as people write it: "75", "59.94" (at most two decimals).
std::string rate_text(double refresh);

// Hex text into bytes: pairs of hex digits, words of them separated by
// blanks ("00 ff ff" or "00ffff"); '#' starts a comment to the end of the
// line.  Appends to *out; false (nothing appended) on anything else.
bool parse_hex(const std::string &text, std::vector<uint8_t> *out);

}  // namespace monitor

#endif
