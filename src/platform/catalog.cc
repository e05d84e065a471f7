// Message lookup in gencat catalogs, with the caller's default as fallback.
#include "catalog.h"

#include <nl_types.h>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

struct Catalog {
    nl_catd cd = (nl_catd)-1;
};

// Opened catalogs stay open for the run, past static destruction too:
// catgets results point into them.
std::map<std::string, Catalog> &catalogs()
{
    static auto *c = new std::map<std::string, Catalog>;
    return *c;
}

nl_catd try_open(const std::string &path)
{
    return catopen(path.c_str(), 0);
}

nl_catd open_catalog(const std::string &name)
{
    const char *loc = setlocale(LC_MESSAGES, nullptr);
    if (!loc || !*loc || !strcmp(loc, "C") || !strcmp(loc, "POSIX"))
        return (nl_catd)-1;

    const char *nls = getenv("NLSPATH");
    if (nls && *nls) {
        nl_catd cd = catopen(name.c_str(), NL_CAT_LOCALE);
        if (cd != (nl_catd)-1)
            return cd;
    }

    // "de_DE.UTF-8@euro" -> "de_DE.UTF-8@euro", "de_DE", "de"
    std::string full = loc;
    std::string lt = full.substr(0, full.find_first_of(".@"));
    std::string lang = lt.substr(0, lt.find('_'));
    const char *dirs[] = {DPY_CATALOG_BUILD_DIR, dpy_catalog_dir};
    for (const char *dir : dirs) {
        if (!dir || !*dir)
            continue;
        for (const std::string &l : {full, lt, lang}) {
            if (l.empty())
                continue;
            nl_catd cd = try_open(std::string(dir) + "/" + l + "/" + name + ".cat");
            if (cd != (nl_catd)-1)
                return cd;
        }
    }
    return (nl_catd)-1;
}

} // namespace

extern "C" char *dpy_gettxt(const char *msgid, const char *dflt_str)
{
    char *dflt = const_cast<char *>(dflt_str ? dflt_str : "");
    if (!msgid)
        return dflt;
    const char *colon = strchr(msgid, ':');
    if (!colon || colon == msgid)
        return dflt;
    char *end = nullptr;
    long num = strtol(colon + 1, &end, 10);
    if (end == colon + 1 || *end || num <= 0 || num > 65535)
        return dflt;

    std::string name(msgid, colon - msgid);
    auto [it, fresh] = catalogs().try_emplace(name);
    if (fresh)
        it->second.cd = open_catalog(name);
    if (it->second.cd == (nl_catd)-1)
        return dflt;
    // catgets hands back our own pointer when the message is missing.
    return catgets(it->second.cd, NL_SETD, (int)num, dflt);
}
