// dpytune-xorg: makes Xorg start the way the saved configuration says.
// Meant as a vendor entry's post-install command: it reads a configuration
// in the X server configuration layout (the X home's defaults/Quorconfig,
// or the file the window is about to install) and writes an xorg.conf
// snippet with the monitor, the mode and depth, and the font path.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common.h"
#include "fileio.h"
#include "util.h"
#include "vconfig.h"

namespace {

const char kDefaultOutput[] = DPY_XORG_SNIPPET;
// The first line of every snippet; what removes ours looks for it.
const char kHeader[] = "# Written by dpytune-xorg from the dpytune configuration; "
                       "rewritten on every Save.\n";

const char kUsage[] =
    "usage: dpytune-xorg [-o FILE] [CONFIG]\n"
    "  Writes the Xorg configuration snippet FILE (default %s)\n"
    "  for the configuration CONFIG (default: $QUORHOME/defaults/Quorconfig,\n"
    "  the X home being " DPYTUNE_DEFAULT_XHOME " when QUORHOME is unset).\n"
    "       dpytune-xorg --help | --version\n";

[[noreturn]] void usage(FILE *to, int status)
{
    fprintf(to, kUsage, kDefaultOutput);
    exit(status);
}

[[noreturn]] void fail(const std::string &what)
{
    fprintf(stderr, "dpytune-xorg: %s\n", what.c_str());
    exit(1);
}

// What the snippet is made of.
struct Settings {
    int width = 0, height = 0;           // the mode
    int virtual_width = 0, virtual_height = 0;
    int depth = 0;
    double monitor_width = 0, monitor_height = 0;   // inches
    double refresh = 0;                  // Hz, 0 when not stated
    std::vector<std::string> fonts;      // in the configured order
};

// The configuration is read as root and decides what Xorg loads: one that
// someone else could have written is not used.
void check_owner(FILE *f, const std::string &path)
{
    struct stat st;
    if (fstat(fileno(f), &st) != 0)
        fail("cannot read " + path + ": " + strerror(errno));
    if (st.st_uid != 0 && st.st_uid != geteuid())
        fail("cannot use " + path + ": it belongs to another user");
    if (st.st_mode & S_IWOTH)
        fail("cannot use " + path + ": anyone may write it");
}

// The FONTPATH line's directories; a later FONTPATH line wins.
std::vector<std::string> font_path(FILE *f)
{
    std::vector<std::string> out;
    for (std::string &e : dpy::split_commas(dpy::current_data(f).fontpath.value_or("")))
        if (!e.empty())
            out.push_back(std::move(e));
    return out;
}

// The X server of the configuration reads relative font directories from
// its X home; Xorg needs them whole.  Font servers ("unix/:7100") and
// catalogues keep their form.
std::string font_dir(const std::string &entry, const std::string &xhome)
{
    if (entry[0] == '/' || entry.find(':') != std::string::npos || entry == "built-ins")
        return entry;
    return xhome + "/" + entry;
}

Settings read_settings(const std::string &path, const std::string &xhome)
{
    std::string why;
    FILE *f = dpy::open_regular(path.c_str(), &why);
    if (!f)
        fail("cannot read " + path + ": " + why);
    check_owner(f, path);
    int blocks = r_configfile(f, pSIScreen, 0);
    rewind(f);
    std::vector<std::string> fonts = font_path(f);
    fclose(f);
    if (blocks < 1)
        fail("cannot read " + path + ": no complete screen definition (DEFINE SCREEN)");

    const ScreenConfig &c = *pSIScreen->config;
    Settings s;
    s.width = c.display_width;
    s.height = c.display_height;
    s.virtual_width = c.virtual_width;
    s.virtual_height = c.virtual_height;
    s.depth = c.fb_depth;
    s.monitor_width = c.monitor_width;
    s.monitor_height = c.monitor_height;
    s.refresh = c.refresh_rate;
    if (s.width <= 0 || s.height <= 0)
        fail("cannot read " + path + ": no display_size");
    if (s.depth <= 0 || s.depth > 32)
        fail("cannot read " + path + ": fb_depth " + std::to_string(s.depth) +
             " is no depth Xorg knows");
    for (const std::string &e : fonts)
        s.fonts.push_back(font_dir(e, xhome));
    return s;
}

// Xorg's configuration strings have no escapes.
bool fits_in_quotes(const std::string &s)
{
    for (unsigned char ch : s)
        if (ch == '"' || ch < 0x20 || ch == 0x7f)
            return false;
    return true;
}

std::string snippet(const Settings &s)
{
    char line[512];
    std::string out = kHeader;
    std::string mode = std::to_string(s.width) + "x" + std::to_string(s.height);
    // 32 bits per pixel is depth 24 to Xorg.
    int depth = s.depth == 32 ? 24 : s.depth;

    out += "\nSection \"Monitor\"\n\tIdentifier\t\"dpytune\"\n";
    if (s.monitor_width > 0 && s.monitor_height > 0) {
        snprintf(line, sizeof line, "\tDisplaySize\t%ld %ld\n", lround(s.monitor_width * 25.4),
                 lround(s.monitor_height * 25.4));
        out += line;
    }
    if (s.refresh > 0) {
        // The configuration names the monitor by the refresh rate it is
        // driven at.  Without such ranges (or a monitor that tells its own)
        // Xorg assumes 31.5-48 kHz and 50-70 Hz and refuses larger modes.
        // Lines per frame: the visible ones and up to an eighth more for
        // the blanking of the usual timings.
        double v_hi = s.refresh + 1, v_lo = std::min(50.0, s.refresh - 1);
        double h_hi = std::ceil(s.height * 1.125 * v_hi / 1000.0);
        double h_lo = std::min(28.0, std::floor(s.height * v_lo / 1000.0));
        snprintf(line, sizeof line, "\tHorizSync\t%.1f - %.1f\n\tVertRefresh\t%.1f - %.1f\n",
                 h_lo, h_hi, std::max(1.0, v_lo), v_hi);
        out += line;
    }
    // Drivers that set their outputs up themselves start in this mode.
    out += "\tOption\t\t\"PreferredMode\" \"" + mode + "\"\nEndSection\n";

    snprintf(line, sizeof line,
             "\nSection \"Screen\"\n\tIdentifier\t\"dpytune\"\n\tMonitor\t\t\"dpytune\"\n"
             "\tDefaultDepth\t%d\n\tSubSection \"Display\"\n\t\tDepth\t%d\n\t\tModes\t\"%s\"\n",
             depth, depth, mode.c_str());
    out += line;
    if (s.virtual_width > s.width || s.virtual_height > s.height) {
        snprintf(line, sizeof line, "\t\tVirtual\t%d %d\n", std::max(s.virtual_width, s.width),
                 std::max(s.virtual_height, s.height));
        out += line;
    }
    out += "\tEndSubSection\nEndSection\n";

    if (!s.fonts.empty()) {
        out += "\nSection \"Files\"\n";
        for (const std::string &dir : s.fonts)
            out += "\tFontPath\t\"" + dir + "\"\n";
        out += "EndSection\n";
    }
    return out;
}

// The usual place may not be there yet on a machine without other snippets.
void make_conf_dir(const std::string &output)
{
    std::string dir = output.substr(0, output.rfind('/'));
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
        fail("cannot create " + dir + ": " + strerror(errno));
}

} // namespace

int main(int argc, char **argv)
{
    std::string output;
    int opt;
    if (argc > 1 && strcmp(argv[1], "--help") == 0)
        usage(stdout, 0);
    if (argc > 1 && strcmp(argv[1], "--version") == 0) {
        printf("dpytune-xorg %s\n", DPYTUNE_VERSION);
        return 0;
    }
    while ((opt = getopt(argc, argv, "o:h")) != -1) {
        if (opt == 'o' && *optarg)
            output = optarg;
        else if (opt == 'h')
            usage(stdout, 0);
        else
            usage(stderr, 2);
    }
    if (argc - optind > 1)
        usage(stderr, 2);
    const std::string xhome = init_envp();
    const std::string config =
        optind < argc ? argv[optind] : xhome + "/defaults/Quorconfig";

    Settings s = read_settings(config, xhome);
    for (const std::string &dir : s.fonts)
        if (!fits_in_quotes(dir))
            fail("cannot write the font directory \"" + dir + "\" in an Xorg configuration");

    if (output.empty()) {
        output = kDefaultOutput;
        make_conf_dir(output);
    }
    const std::string text = snippet(s);
    std::string error;
    if (!dpy::replace_file(output,
                           [&](FILE *f) { return fwrite(text.data(), 1, text.size(), f) == text.size(); },
                           &error))
        fail(error);
    printf("dpytune-xorg: wrote %s: %dx%d at depth %d, %zu font director%s\n", output.c_str(),
           s.width, s.height, s.depth == 32 ? 24 : s.depth, s.fonts.size(),
           s.fonts.size() == 1 ? "y" : "ies");
    return 0;
}
