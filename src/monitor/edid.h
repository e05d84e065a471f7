// The monitor as its EDID describes it: the 128-byte base block read into
// plain facts.  Bytes in, facts out: no hardware access and no toolkit, so
// the probe, the window and the tests share one reading.
#ifndef DPY_MONITOR_EDID_H
#define DPY_MONITOR_EDID_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace monitor {

enum class Source { Detailed, Established, Standard, Cvt };

// One video mode the monitor lists.
struct Timing {
    int width = 0;
    int height = 0;              // lines of the frame (both fields when interlaced)
    double refresh = 0;          // Hz: computed for detailed timings, nominal for the others
    bool interlaced = false;
    Source source = Source::Detailed;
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
    int extensions = 0;          // extension blocks announced (not read)
};

// Reads the base block at the start of data.  False when it is no usable
// EDID (shorter than a block, a wrong header, not version 1, a wrong
// checksum), with the reason in *why; *out is then left empty.
bool parse_edid(const uint8_t *data, size_t size, Edid *out, std::string *why = nullptr);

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
