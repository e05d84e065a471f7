// Catalog texts of the front ends, with their compiled-in defaults.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalog.h"
#include "setup.h"

namespace {

// The conversions of a printf format, e.g. "ds" for "%d ... %s".
std::string Conversions(const char *fmt) {
    std::string out;
    for (const char *p = fmt; *p; p++) {
        if (*p != '%') continue;
        p++;
        if (*p == '%') continue;
        while (*p && strchr("0123456789.-+ #lhz", *p)) p++;
        if (!*p) break;
        out += *p;
    }
    return out;
}

}  // namespace

const char *setup::program_name = "dpytune";

// An id is two strings in one constant: the message name, a NUL, then the default text. The
// default is found at id + strlen(id) + 1, so a plain string without that second part must not be
// passed.
const char *setup::text(const char *id) {
    char msgid[32];
    snprintf(msgid, sizeof msgid, "dpytune:%s", id);
    return dpy_gettxt(msgid, id + strlen(id) + 1);
}

const char *setup::checked_format(const char *id) {
    const char *dflt = id + strlen(id) + 1;
    const char *t = text(id);
    // vsnprintf would read the wrong arguments if a catalog text changed the order: a default
    // giving "ds" against a catalog text giving "sd" falls back to the default.
    return Conversions(t) == Conversions(dflt) ? t : dflt;
}

std::string setup::vformatted(const char *id, va_list ap) {
    const char *fmt = checked_format(id);
    va_list count;
    // Measuring uses up a va_list, so it runs on a copy and ap stays fresh for the real print.
    va_copy(count, ap);
    int n = vsnprintf(nullptr, 0, fmt, count);
    va_end(count);
    if (n <= 0) return "";
    std::string s((size_t)n + 1, '\0');
    vsnprintf(s.data(), s.size(), fmt, ap);
    s.resize((size_t)n);
    return s;
}

std::string setup::formatted(const char *id, ...) {
    va_list ap;
    va_start(ap, id);
    std::string s = vformatted(id, ap);
    va_end(ap);
    return s;
}
