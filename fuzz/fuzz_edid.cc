// Arbitrary bytes through the EDID reader, as blocks and as hex text; the
// seeds carry CTA-861 and DisplayID extensions, which the mutations bend.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "edid.h"

namespace {

void check(const uint8_t *data, size_t size)
{
    monitor::Edid e;
    std::string why;
    if (!monitor::parse_edid(data, size, &e, &why)) {
        if (why.empty() || !e.timings.empty() || !e.name.empty())
            abort();
        return;
    }
    if (size < 128 || e.manufacturer.size() != 3 || e.name.size() > 13)
        abort();
    for (char c : e.name)
        if (c < 0x20 || c > 0x7E)
            abort();  // the name reaches JSON and the window as it is
    if ((e.width_cm == 0) != (e.height_cm == 0))
        abort();
    if (e.has_preferred && (e.timings.empty() || e.timings[0].width != e.preferred.width))
        abort();
    if (e.extensions_read < 0 || e.extensions_read > e.extensions ||
        size_t(e.extensions_read + 1) * 128 > size)
        abort();
    for (const monitor::Timing &t : e.timings) {
        if (t.width <= 0 || t.height <= 0 || !std::isfinite(t.refresh) || t.refresh <= 0)
            abort();
        if (t.block < 0 || t.block > e.extensions || (t.block == 0 && t.source == monitor::Source::Vic))
            abort();
        if (t.source == monitor::Source::Vic) {
            monitor::Timing v;
            bool named = false;
            for (int vic = 1; vic < 256 && !named; vic++)
                named = monitor::vic_timing(vic, &v) && v.width == t.width && v.height == t.height;
            if (!named)
                abort();
        }
        if (!monitor::lists_mode(e, t.width, t.height, t.refresh))
            abort();
        (void)monitor::rate_text(t.refresh);
    }
    (void)monitor::display_name(e);
    (void)monitor::diagonal_inches(e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    check(data, size);
    // The seeds are hex text (the test fixtures); read as such they are
    // whole EDIDs, which the mutations then bend.
    std::vector<uint8_t> bytes;
    if (monitor::parse_hex(std::string(reinterpret_cast<const char *>(data), size), &bytes))
        check(bytes.data(), bytes.size());
    return 0;
}
