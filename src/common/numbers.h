// Numbers in text: the one strict integer reading of what a user types or
// a command line gives, and the one reading of a refresh rate or a size as
// the files write them ("59.94"), whatever LC_NUMERIC says.
#ifndef DPY_COMMON_NUMBERS_H
#define DPY_COMMON_NUMBERS_H

#include <charconv>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

namespace dpy {

// The whole of s as a decimal integer within [lo, hi]: an optional sign
// and digits, nothing before or after them.  None otherwise (also on
// overflow).
inline std::optional<long> parse_int(std::string_view s, long lo = LONG_MIN,
                                     long hi = LONG_MAX)
{
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    if (i == s.size())
        return std::nullopt;
    const unsigned long limit =
        neg ? static_cast<unsigned long>(LONG_MAX) + 1 : static_cast<unsigned long>(LONG_MAX);
    unsigned long v = 0;
    for (; i < s.size(); i++) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        unsigned d = static_cast<unsigned>(s[i] - '0');
        if (v > (limit - d) / 10)
            return std::nullopt;
        v = v * 10 + d;
    }
    long value = neg ? (v == limit ? LONG_MIN : -static_cast<long>(v)) : static_cast<long>(v);
    if (value < lo || value > hi)
        return std::nullopt;
    return value;
}

// A decimal number at the start of s as the files write it: blanks, an
// optional sign, digits with an optional fraction and exponent ("60",
// "59.94", ".5", "1e+12"), as strtod reads them in the C locale; the point
// is always ".", never LC_NUMERIC's.  0 without digits;
// *end (when given) is left after what was read, or at s.
inline double parse_decimal(const char *s, const char **end = nullptr)
{
    if (end)
        *end = s;
    if (!s)
        return 0;
    const char *p = s;
    while (*p == ' ' || *p == '\t')
        p++;
    bool neg = false;
    if (*p == '+' || *p == '-')
        neg = *p++ == '-';
    if (*p == '+' || *p == '-')
        return 0;
    double v = 0;
    auto r = std::from_chars(p, p + strlen(p), v, std::chars_format::general);
    if (r.ec != std::errc())
        return 0;
    if (end)
        *end = r.ptr;
    return neg ? -v : v;
}

// The refresh rate a monitor name carries: the leading digits after its
// last "_" ("MULTISYNC_72" is 72); 0 when there is none or no digit.
inline int monitor_name_rate(const char *monitor)
{
    const char *u = monitor ? strrchr(monitor, '_') : nullptr;
    int rate = 0;
    for (const char *p = u ? u + 1 : ""; *p >= '0' && *p <= '9' && rate < 100000; ++p)
        rate = rate * 10 + (*p - '0');
    return rate;
}

// A mode's refresh rate: its rate text as a number, 0 without one.
inline double rate_of(const char *refresh_rate)
{
    return refresh_rate ? parse_decimal(refresh_rate) : 0.0;
}

// The rate a mode runs at: its own, else the one its monitor name
// carries; 0 when neither gives one.
inline double mode_refresh(const char *refresh_rate, const char *monitor)
{
    double rate = rate_of(refresh_rate);
    return rate > 0 ? rate : monitor_name_rate(monitor);
}

} // namespace dpy

#endif
