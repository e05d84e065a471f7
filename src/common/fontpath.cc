// Puts the font directory that suits the screen's resolution first, in the
// X server's FONTPATH and in the font server's catalogue.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fontserver.h"
#include "util.h"
#include "vconfig.h"

std::vector<std::string> dpy::split_commas(const std::string &list)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        out.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

namespace {

using dpy::split_commas;

constexpr size_t kPrefixLen = 11; // "FONTPATH = "

std::string join_commas(const std::vector<std::string> &elems)
{
    std::string out;
    for (size_t i = 0; i < elems.size(); i++) {
        if (i)
            out += ',';
        out += elems[i];
    }
    return out;
}

// Swaps the preferred directory before the other one; true when swapped.
bool reorder(std::vector<std::string> &elems, const char *preferred,
             const char *other)
{
    long pref = -1, oth = -1;
    for (size_t i = 0; i < elems.size(); i++) {
        const std::string &e = elems[i];
        size_t slash = e.rfind('/');
        std::string last = slash == std::string::npos ? e : e.substr(slash + 1);
        if (last == preferred)
            pref = static_cast<long>(i);
        else if (last == other)
            oth = static_cast<long>(i);
        if (pref >= 0 && oth >= 0)
            break;
    }
    if (pref < 0 || oth < 0 || pref < oth)
        return false;
    std::swap(elems[static_cast<size_t>(pref)], elems[static_cast<size_t>(oth)]);
    return true;
}

std::string trim(const std::string &s)
{
    const char *ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// The catalogue's directory list: after the "=" (or, without one, after
// the last blank); blanks around the elements are dropped so that a list
// written with spaces after its commas loses nothing.
std::vector<std::string> catalogue_list(const std::string &line)
{
    std::string rest = line.substr(9);
    size_t eq = rest.find('=');
    if (eq != std::string::npos) {
        rest = rest.substr(eq + 1);
    } else {
        std::string t = trim(rest);
        size_t sp = t.find_last_of(" \t");
        rest = sp == std::string::npos ? t : t.substr(sp + 1);
    }
    std::vector<std::string> elems = split_commas(trim(rest));
    for (auto &e : elems)
        e = trim(e);
    return elems;
}

bool ends_with_comma(const std::string &s)
{
    std::string t = trim(s);
    return !t.empty() && t.back() == ',';
}
} // namespace

namespace {
const char *const *last_preference;
} // namespace

const char *const *dpy::font_preference() { return last_preference; }

const char *const *dpy::font_preference_for(int monitor_height, int mode_height)
{
    static const char *const prefer75[2] = {"75dpi", "100dpi"};
    static const char *const prefer100[2] = {"100dpi", "75dpi"};
    // A height of 0 inches or less means an unbounded dot density: 100dpi.
    if (monitor_height > 0 && 100 - mode_height / monitor_height >= 12)
        return prefer75;
    return prefer100;
}

bool dpy::fontserver_file(const char *const pair[2], FontServerFile *out, bool quiet)
{
    out->path = std::string(dpy::xhome()) + "/lib/fs/config";
    out->present = false;
    out->content.clear();
    const std::string &path = out->path;
    std::string why;
    dpy::File cfg(dpy::open_regular(path.c_str(), &why));
    if (!cfg) {
        // No font server configured is no failure; anything else in its
        // place is worth naming.
        int err = errno;
        if (!quiet || err != ENOENT)
            fprintf(stderr, "can't open fontserver config file: %s%s\n", path.c_str(),
                    dpy::open_reason(err, why).c_str());
        return err == ENOENT;
    }

    // Whole lines, however long; the last catalogue line counts, and a
    // list that ends in a comma goes on over the following lines.
    std::string kept, catalogue;
    bool have_catalogue = false, continued = false;
    char *line = nullptr;
    size_t cap = 0;
    ssize_t len;
    while ((len = getline(&line, &cap, cfg.get())) > 0) {
        std::string s(line, static_cast<size_t>(len));
        if (s.compare(0, 9, "catalogue") == 0) {
            catalogue = s;
            have_catalogue = true;
            continued = ends_with_comma(s);
        } else if (continued) {
            catalogue = trim(catalogue) + trim(s);
            continued = ends_with_comma(s);
        } else {
            kept += s;
        }
    }
    free(line);
    const bool read_error = ferror(cfg.get());
    cfg.reset();
    if (read_error) {
        fprintf(stderr, "can't read fontserver config file: %s\n", path.c_str());
        return false;
    }
    // Nothing to reorder: the configuration stays as it is.
    if (!have_catalogue)
        return true;

    std::vector<std::string> elems = catalogue_list(catalogue);
    reorder(elems, pair[0], pair[1]);
    kept += "catalogue = " + join_commas(elems) + "\n";
    out->content = std::move(kept);
    out->present = true;
    return true;
}

extern "C" int WorkOn100dpiN75dpiForFontserver(const char *const pair[2])
{
    return dpy::rewrite_fontserver(pair, false) ? 1 : 0;
}

bool dpy::rewrite_fontserver(const char *const pair[2], bool quiet)
{
    dpy::FontServerFile fsf;
    if (!pair || !dpy::fontserver_file(pair, &fsf, quiet))
        return false;
    if (!fsf.present)
        return true;
    // Made beside the configuration and renamed over it: at every moment
    // the font server finds the old file or the whole new one.
    std::string error;
    const std::string &kept = fsf.content;
    if (!dpy::replace_file(
            fsf.path,
            [&kept](FILE *f) {
                return fwrite(kept.data(), 1, kept.size(), f) == kept.size();
            },
            &error)) {
        fprintf(stderr, "can't write tmpfile: %s\n", error.c_str());
        return false;
    }
    return true;
}

extern "C" int WorkOn100dpiN75dpi(char *fontpath_line, int monitor_height,
                                   int mode_height)
{
    const char *const *pair = dpy::font_preference_for(monitor_height, mode_height);

    if (fontpath_line && strlen(fontpath_line) >= kPrefixLen) {
        std::vector<std::string> elems =
            split_commas(std::string(fontpath_line + kPrefixLen));
        if (reorder(elems, pair[0], pair[1])) {
            std::string joined = join_commas(elems); // same length
            memcpy(fontpath_line + kPrefixLen, joined.data(), joined.size());
        }
    }
    // The font server's file is only read here (a configuration that it
    // could not follow is not made); Save writes it with the configuration.
    last_preference = pair;
    dpy::FontServerFile fsf;
    return dpy::fontserver_file(pair, &fsf) ? 1 : 0;
}
