// Arbitrary bytes through the EDID reader, as a block and as hex text.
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
    for (const monitor::Timing &t : e.timings) {
        if (t.width <= 0 || t.height <= 0 || !std::isfinite(t.refresh) || t.refresh <= 0)
            abort();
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
