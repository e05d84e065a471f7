// Catalog texts of the front ends, with their compiled-in defaults.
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

const char *setup::text(const char *id) {
    char msgid[32];
    snprintf(msgid, sizeof msgid, "dpytune:%s", id);
    return dpy_gettxt(msgid, id + strlen(id) + 1);
}

const char *setup::checked_format(const char *id) {
    const char *dflt = id + strlen(id) + 1;
    const char *t = text(id);
    return Conversions(t) == Conversions(dflt) ? t : dflt;
}
