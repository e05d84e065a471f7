// Message lookup in gencat catalogs, with the caller's default as fallback.
#include "catalog.h"

#include "installed.h"
#include "locale_names.h"
#include "numbers.h"

#include <iconv.h>
#include <langinfo.h>
#include <nl_types.h>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Catalog {
    nl_catd cd = (nl_catd)-1;
    // The catalogs are written in UTF-8; in a locale with another
    // character set each text is converted once and kept here.
    iconv_t to_locale = (iconv_t)-1;
    std::map<int, std::string> converted;
};

// Opened catalogs stay open for the run, past static destruction too:
// catgets results point into them.
std::map<std::string, Catalog> &catalogs()
{
    static auto *c = new std::map<std::string, Catalog>;
    return *c;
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

    const std::string dir = dpy::installed_path(dpy_rel_catalog_dir);
    if (dir.empty())
        return (nl_catd)-1;
    for (const std::string &l : dpy::locale_names(loc)) {
        nl_catd cd = catopen((dir + "/" + l + "/" + name + ".cat").c_str(), 0);
        if (cd != (nl_catd)-1)
            return cd;
    }
    return (nl_catd)-1;
}

bool ascii(const char *s)
{
    for (; *s; s++)
        if ((unsigned char)*s >= 0x80)
            return false;
    return true;
}

// The text in the locale's character set, or null when it has no form there.
const char *in_locale(Catalog &cat, int num, const char *text)
{
    if (cat.to_locale == (iconv_t)-1 || ascii(text))
        return text;
    auto [it, fresh] = cat.converted.try_emplace(num);
    if (!fresh)
        return it->second.empty() ? nullptr : it->second.c_str();
    size_t in_left = strlen(text);
    std::string out(in_left * 4 + 8, '\0');
    char *in = const_cast<char *>(text), *o = out.data();
    size_t out_left = out.size() - 1;
    iconv(cat.to_locale, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cat.to_locale, &in, &in_left, &o, &out_left) == (size_t)-1 ||
        iconv(cat.to_locale, nullptr, nullptr, &o, &out_left) == (size_t)-1)
        return nullptr;
    out.resize(o - out.data());
    it->second = out;
    return it->second.empty() ? nullptr : it->second.c_str();
}

void open_conversion(Catalog &cat)
{
    const char *codeset = nl_langinfo(CODESET);
    if (!codeset || !*codeset || !strcmp(codeset, "UTF-8"))
        return;
    cat.to_locale = iconv_open((std::string(codeset) + "//TRANSLIT").c_str(), "UTF-8");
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
    std::optional<long> num = dpy::parse_int(colon + 1, 1, 65535);
    if (!num)
        return dflt;

    std::string name(msgid, colon - msgid);
    auto [it, fresh] = catalogs().try_emplace(name);
    Catalog &cat = it->second;
    if (fresh) {
        cat.cd = open_catalog(name);
        if (cat.cd != (nl_catd)-1)
            open_conversion(cat);
    }
    if (cat.cd == (nl_catd)-1)
        return dflt;
    // catgets hands back our own pointer when the message is missing.
    char *text = catgets(cat.cd, NL_SETD, (int)*num, dflt);
    if (text == dflt)
        return dflt;
    const char *shown = in_locale(cat, (int)*num, text);
    return shown ? const_cast<char *>(shown) : dflt;
}
