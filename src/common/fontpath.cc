// Puts the font directory that suits the screen's resolution first, in the
// X server's FONTPATH and in the font server's catalogue.
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "util.h"
#include "vconfig.h"

namespace {

constexpr size_t kPrefixLen = 11; // "FONTPATH = "

std::vector<std::string> split_commas(const std::string &list)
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

extern "C" void WorkOn100dpiN75dpiForFontserver(const char *const pair[2])
{
    std::string path = std::string(dpy::xhome()) + "/lib/fs/config";
    dpy::File cfg(fopen(path.c_str(), "r"));
    if (!cfg) {
        fprintf(stderr, "can't open fontserver config file: %s\n",
                path.c_str());
        return;
    }
    char tmpname[64];
    snprintf(tmpname, sizeof tmpname, "%s.%d", "/tmp/FScOnFiG",
             static_cast<int>(getpid()));
    dpy::File tmp(dpy::create_new(tmpname));
    if (!tmp) {
        fprintf(stderr, "can't create tmpfile: %s\n", tmpname);
        return;
    }
    // The moved file keeps the configuration's permissions.
    struct stat st;
    if (fstat(fileno(cfg.get()), &st) == 0)
        fchmod(fileno(tmp.get()), st.st_mode & 07777);

    // Whole lines, however long; the last catalogue line counts, and a
    // list that ends in a comma goes on over the following lines.
    std::string catalogue;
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
            fwrite(s.data(), 1, s.size(), tmp.get());
        }
    }
    free(line);
    cfg.reset();

    if (!have_catalogue) {
        // Nothing to reorder: the configuration stays as it is.
        tmp.reset();
        unlink(tmpname);
        return;
    }
    std::vector<std::string> elems = catalogue_list(catalogue);
    reorder(elems, pair[0], pair[1]);
    fprintf(tmp.get(), "catalogue = %s\n", join_commas(elems).c_str());
    // Moved over the configuration, a copy cut short would lose its end.
    if (!dpy::close_written(tmp)) {
        fprintf(stderr, "can't write tmpfile: %s\n", tmpname);
        unlink(tmpname);
        return;
    }

    fontserver_config_file = strdup(tmpname);
    const char *argv[] = {"mv", fontserver_config_file, path.c_str(), nullptr};
    dpy::run_utility("/bin/mv", argv);
    free(fontserver_config_file);
    fontserver_config_file = nullptr;
}

extern "C" void WorkOn100dpiN75dpi(char *fontpath_line, int monitor_height,
                                   int mode_height)
{
    static const char *const prefer75[2] = {"75dpi", "100dpi"};
    static const char *const prefer100[2] = {"100dpi", "75dpi"};
    // A height of 0 inches or less means an unbounded dot density: 100dpi.
    const char *const *pair = prefer100;
    if (monitor_height > 0 && 100 - mode_height / monitor_height >= 12)
        pair = prefer75;

    if (fontpath_line && strlen(fontpath_line) >= kPrefixLen) {
        std::vector<std::string> elems =
            split_commas(std::string(fontpath_line + kPrefixLen));
        if (reorder(elems, pair[0], pair[1])) {
            std::string joined = join_commas(elems); // same length
            memcpy(fontpath_line + kPrefixLen, joined.data(), joined.size());
        }
    }
    WorkOn100dpiN75dpiForFontserver(pair);
}
