// dpytune-xorg: makes Xorg start the way the saved configuration says.
// Meant as a vendor entry's post-install command: it reads a configuration
// in the X server configuration layout (the X home's defaults/Quorconfig,
// or the file the window is about to install) and writes an xorg.conf
// snippet with the monitor, the mode and depth, and the font path; with
// several screen blocks (one per output of the board), the whole layout.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "numbers.h"
#include "common.h"
#include "fileio.h"
#include "modeline.h"
#include "outputname.h"
#include "trust.h"
#include "util.h"
#include "vconfig.h"

namespace {

const char kDefaultOutput[] = DPY_XORG_SNIPPET;
// The first line of every snippet; what removes ours looks for it.
const char kHeader[] = "# Written by dpytune-xorg from the dpytune configuration; "
                       "rewritten on every Save.\n";

const char kUsage[] =
    "usage: dpytune-xorg [-o FILE] [-d DRIVER] [CONFIG]\n"
    "  Writes the Xorg configuration snippet FILE (default %s)\n"
    "  for the configuration CONFIG (default: $QUORHOME/defaults/Quorconfig,\n"
    "  the X home being " DPYTUNE_DEFAULT_XHOME " when QUORHOME is unset).\n"
    "  -d DRIVER names the Xorg driver in the snippet's Device section\n"
    "  (default: none, Xorg picks the board's own).\n"
    "       dpytune-xorg --help | --version\n";

// What Xorg can drive: the frame's size, a monitor's, a refresh rate.
constexpr int kMaxPixels = 32767;
constexpr double kMaxInches = 1000;
constexpr double kMinRate = 10, kMaxRate = 1000;
// Ten times today's fastest links.
constexpr double kMaxClockMHz = 10000;
// The rate a mode saved without one is written for.
constexpr double kDefaultRate = 60;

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

enum class Place { Default, RightOf, LeftOf, Above, Below, SameAs, At };

// One output (one screen block) as the snippet needs it.
struct Output {
    std::string connector;               // the kernel's name; "" in a one-block file
    std::string name;                    // Xorg's name, also the Monitor's identifier
    int width = 0, height = 0;           // the mode
    int virtual_width = 0, virtual_height = 0;
    int depth = 0;
    double monitor_width = 0, monitor_height = 0;   // inches
    double refresh = 0;                  // Hz, 0 when not stated
    Place place = Place::Default;
    std::string relative_to;             // a connector, for the relative places
    int x = 0, y = 0;                    // Place::At; the resolved position otherwise
    std::string rotate = "normal";
    bool off = false;
    dpyxorg::Timing timing;              // the mode's CVT timing, at kDefaultRate when not stated
};

struct Settings {
    std::vector<Output> outputs;         // screen 0 first
    std::vector<std::string> fonts;      // in the configured order
    bool layout = false;                 // several blocks: the Device section ties them
};

// The configuration is read as root and decides what Xorg loads: one that
// someone else could have written (or put in its place) is not used.
void check_trust(FILE *f, const std::string &path)
{
    std::string why = dpyxorg::untrusted(fileno(f), path);
    if (!why.empty())
        fail("cannot use " + path + ": " + why);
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

// Xorg's configuration strings have no escapes.
bool fits_in_quotes(const std::string &s)
{
    for (unsigned char ch : s)
        if (ch == '"' || ch < 0x20 || ch == 0x7f)
            return false;
    return true;
}

bool plain_name(const std::string &s)
{
    if (s.empty() || s.size() > 64)
        return false;
    for (unsigned char c : s)
        if (!isalnum(c) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
}

// A place=+X+Y value; false when it is not two numbers Xorg can use.
bool parse_position(const std::string &v, int &x, int &y)
{
    if (v.size() < 4 || v[0] != '+')
        return false;
    size_t plus = v.find('+', 1);
    if (plus == std::string::npos)
        return false;
    std::optional<long> px = dpy::parse_int(v.substr(1, plus - 1), 0, kMaxPixels);
    std::optional<long> py = dpy::parse_int(v.substr(plus + 1), 0, kMaxPixels);
    if (!px || !py)
        return false;
    x = static_cast<int>(*px);
    y = static_cast<int>(*py);
    return true;
}

// The layout's items of a block's info2vendorlib (the module's own keys
// stand beside them and are left alone).
void read_layout_items(const char *info, Output &o, const std::string &where)
{
    for (const std::string &item : dpy::split_commas(dpy::or_empty(info))) {
        size_t eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "connector") {
            if (!plain_name(value))
                fail(where + "connector \"" + value + "\" is no output name");
            o.connector = value;
        } else if (key == "place") {
            static const std::map<std::string, Place> kRelations = {
                {"right-of", Place::RightOf}, {"left-of", Place::LeftOf},
                {"above", Place::Above},      {"below", Place::Below},
                {"same-as", Place::SameAs}};
            size_t colon = value.find(':');
            auto rel = kRelations.find(value.substr(0, colon));
            if (colon != std::string::npos && rel != kRelations.end() &&
                plain_name(value.substr(colon + 1))) {
                o.place = rel->second;
                o.relative_to = value.substr(colon + 1);
            } else if (parse_position(value, o.x, o.y)) {
                o.place = Place::At;
            } else {
                fail(where + "place \"" + value +
                     "\" is neither right-of, left-of, above, below or same-as an output "
                     "nor +X+Y");
            }
        } else if (key == "rotate") {
            if (value != "normal" && value != "left" && value != "right" && value != "inverted")
                fail(where + "rotate \"" + value +
                     "\" is not normal, left, right or inverted");
            o.rotate = value;
        } else if (key == "state") {
            if (value != "off" && value != "on")
                fail(where + "state \"" + value + "\" is not off");
            o.off = value == "off";
        }
    }
}

std::string number(double v)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Every value of a block that reaches the snippet, checked against what
// Xorg can use.
Output read_output(const ScreenConfig &c, const std::string &where)
{
    Output o;
    o.width = c.display_width;
    o.height = c.display_height;
    o.virtual_width = c.virtual_width;
    o.virtual_height = c.virtual_height;
    o.depth = c.fb_depth;
    o.monitor_width = c.monitor_width;
    o.monitor_height = c.monitor_height;
    o.refresh = c.refresh_rate;
    if (o.width <= 0 || o.height <= 0)
        fail(where + "no display_size");
    if (o.width > kMaxPixels || o.height > kMaxPixels)
        fail(where + "display_size " + std::to_string(o.width) + "x" + std::to_string(o.height) +
             " is larger than Xorg's 32767x32767");
    if (o.virtual_width > kMaxPixels || o.virtual_height > kMaxPixels ||
        o.virtual_width < 0 || o.virtual_height < 0)
        fail(where + "virtual_size " + std::to_string(o.virtual_width) + "x" +
             std::to_string(o.virtual_height) + " is no frame size Xorg can use");
    // 32 bits per pixel is depth 24 to Xorg; the drivers of today's boards
    // (modesetting, fbdev, the dummy) have none below 8.
    if (o.depth != 8 && o.depth != 15 && o.depth != 16 && o.depth != 24 && o.depth != 30 &&
        o.depth != 32)
        fail(where + "fb_depth " + std::to_string(o.depth) +
             " is no depth Xorg's drivers take (8, 15, 16, 24, 30 or 32)");
    if (!std::isfinite(o.monitor_width) || !std::isfinite(o.monitor_height) ||
        o.monitor_width < 0 || o.monitor_height < 0 || o.monitor_width > kMaxInches ||
        o.monitor_height > kMaxInches)
        fail(where + "monitor_size " + number(o.monitor_width) + "x" + number(o.monitor_height) +
             " is no monitor size (0 to 1000 inches)");
    if (!std::isfinite(o.refresh) || (o.refresh != 0 && (o.refresh < kMinRate || o.refresh > kMaxRate)))
        fail(where + "refresh_rate " + number(o.refresh) +
             " is no refresh rate Xorg can drive (0 for none, or 10 to 1000 Hz)");
    // Within the limits above a mode can still want a pixel clock beyond
    // anything (and beyond what Xorg's kHz counter holds).
    o.timing = dpyxorg::cvt(o.width, o.height, o.refresh > 0 ? o.refresh : kDefaultRate);
    const dpyxorg::Timing &t = o.timing;
    if (t.clock_mhz > kMaxClockMHz)
        fail(where + "display_size " + std::to_string(o.width) + "x" + std::to_string(o.height) +
             " at " + number(o.refresh > 0 ? o.refresh : kDefaultRate) + " Hz needs a pixel clock of " +
             number(std::round(t.clock_mhz)) + " MHz, more than any output drives");
    read_layout_items(c.info2vendorlib, o, where);
    return o;
}

// The position of every output that is on, the way Xorg places them (no
// place: right of the block before; screen 0 at the origin), moved so that
// none is left of or above the origin.  Fails on a place that leads
// nowhere: an unknown or switched-off output, or a circle.
void resolve_layout(std::vector<Output> &outs, const std::string &prefix)
{
    auto fail = [&prefix](const std::string &why) { ::fail(prefix + why); };
    std::map<std::string, size_t> by_connector;
    for (size_t i = 0; i < outs.size(); i++) {
        Output &o = outs[i];
        std::string where = "screen " + std::to_string(i) + ": ";
        if (o.connector.empty())
            fail(where + "several screens, but this one names no output (connector=)");
        if (!by_connector.emplace(o.connector, i).second)
            fail(where + "output " + o.connector + " has another screen already");
        o.name = dpy::xorg_output_name(o.connector);
    }
    if (outs[0].off)
        fail("screen 0 (" + outs[0].connector + ") is the primary output and cannot be off");
    for (size_t i = 1; i < outs.size(); i++) {
        Output &o = outs[i];
        if (o.off || o.place != Place::Default)
            continue;
        for (size_t j = i; j-- > 0;)
            if (!outs[j].off) {
                o.place = Place::RightOf;
                o.relative_to = outs[j].connector;
                break;
            }
    }
    auto size_of = [](const Output &o) {
        bool turned = o.rotate == "left" || o.rotate == "right";
        return std::make_pair(turned ? o.height : o.width, turned ? o.width : o.height);
    };
    std::vector<bool> known(outs.size(), false);
    for (size_t round = 0; round <= outs.size(); round++) {
        for (size_t i = 0; i < outs.size(); i++) {
            Output &o = outs[i];
            if (known[i] || o.off)
                continue;
            if (o.place == Place::Default || o.place == Place::At) {
                known[i] = true;   // screen 0 without a place stays at +0+0
                continue;
            }
            auto t = by_connector.find(o.relative_to);
            std::string where = "screen " + std::to_string(i) + " (" + o.connector + "): ";
            if (t == by_connector.end())
                fail(where + "placed by " + o.relative_to + ", which no screen names");
            const Output &r = outs[t->second];
            if (t->second == i)
                fail(where + "placed by itself");
            if (r.off)
                fail(where + "placed by " + r.connector + ", which is off");
            if (!known[t->second])
                continue;
            auto [w, h] = size_of(o);
            auto [rw, rh] = size_of(r);
            o.x = r.x;
            o.y = r.y;
            switch (o.place) {
            case Place::RightOf: o.x = r.x + rw; break;
            case Place::LeftOf: o.x = r.x - w; break;
            case Place::Below: o.y = r.y + rh; break;
            case Place::Above: o.y = r.y - h; break;
            default: break;
            }
            known[i] = true;
        }
    }
    int min_x = 0, min_y = 0;
    for (size_t i = 0; i < outs.size(); i++) {
        if (outs[i].off)
            continue;
        if (!known[i])
            fail("screen " + std::to_string(i) + " (" + outs[i].connector +
                 "): its place leads round in a circle");
        min_x = std::min(min_x, outs[i].x);
        min_y = std::min(min_y, outs[i].y);
    }
    for (Output &o : outs) {
        o.x -= min_x;
        o.y -= min_y;
        auto [w, h] = size_of(o);
        if (!o.off && (o.x + w > kMaxPixels || o.y + h > kMaxPixels))
            fail("the layout is larger than Xorg's 32767x32767");
    }
}

Settings read_settings(const std::string &path, const std::string &xhome)
{
    std::string why;
    FILE *f = dpy::open_regular(path.c_str(), &why);
    if (!f)
        fail("cannot read " + path + ": " + why);
    check_trust(f, path);
    int blocks = r_configfile(f, pSIScreen, 0);
    rewind(f);
    dpy::CurrentData current = dpy::current_data(f);
    fclose(f);
    if (!current.error.empty())
        fail("cannot read " + path + ": " + current.error);
    if (blocks < 1)
        fail("cannot read " + path + ": no complete screen definition (DEFINE SCREEN)");

    Settings s;
    s.layout = blocks > 1;
    for (int i = 0; i < blocks; i++) {
        std::string where = "cannot use " + path + ": ";
        if (s.layout)
            where += "screen " + std::to_string(i) + ": ";
        s.outputs.push_back(read_output(*pSIScreen[i].config, where));
    }
    if (s.layout)
        resolve_layout(s.outputs, "cannot use " + path + ": ");
    else
        s.outputs[0].name = "dpytune";
    for (const std::string &e : dpy::split_commas(current.fontpath.value_or(""))) {
        if (e.empty())
            continue;
        std::string dir = font_dir(e, xhome);
        if (!fits_in_quotes(dir))
            fail("cannot write the font directory \"" + dir + "\" in an Xorg configuration");
        if (dir.find(',') != std::string::npos)
            fail("cannot write the font directory \"" + dir +
                 "\" in an Xorg configuration: Xorg cuts a FontPath at its commas");
        s.fonts.push_back(dir);
    }
    return s;
}

int xorg_depth(int depth) { return depth == 32 ? 24 : depth; }

std::string mode_name(const Output &o)
{
    return std::to_string(o.width) + "x" + std::to_string(o.height);
}

// The Monitor section's lines for an output that is on: its size, ranges
// that hold the mode, the mode itself and the wish to start in it.
std::string monitor_lines(const Output &o)
{
    char line[256];
    std::string out;
    if (o.monitor_width > 0 && o.monitor_height > 0) {
        snprintf(line, sizeof line, "\tDisplaySize\t%ld %ld\n", lround(o.monitor_width * 25.4),
                 lround(o.monitor_height * 25.4));
        out += line;
    }
    // The configuration names the monitor by the refresh rate it is driven
    // at.  Without ranges (or a monitor that tells its own) Xorg assumes
    // 31.5-48 kHz and 50-70 Hz and refuses larger modes.  Lines per frame:
    // the visible ones and up to an eighth more for the blanking of the
    // usual timings; the ranges hold the CVT timing written below too.
    const double rate = o.refresh > 0 ? o.refresh : kDefaultRate;
    const dpyxorg::Timing &t = o.timing;
    double v_hi = std::max(rate + 1, std::ceil(t.vrefresh()));
    double v_lo = std::min({50.0, rate - 1, std::floor(t.vrefresh())});
    double h_hi = std::max(std::ceil(o.height * 1.125 * v_hi / 1000.0), std::ceil(t.hsync_khz()));
    double h_lo = std::min({28.0, std::floor(o.height * v_lo / 1000.0), std::floor(t.hsync_khz())});
    snprintf(line, sizeof line, "\tHorizSync\t%.1f - %.1f\n\tVertRefresh\t%.1f - %.1f\n",
             std::max(1.0, h_lo), h_hi, std::max(1.0, v_lo), v_hi);
    out += line;
    out += dpyxorg::modeline(mode_name(o), t);
    // Drivers that set their outputs up themselves start in this mode.
    out += "\tOption\t\t\"PreferredMode\" \"" + mode_name(o) + "\"\n";
    return out;
}

std::string place_lines(const Output &o, const std::vector<Output> &all, bool absolute)
{
    static const std::map<Place, const char *> kOption = {
        {Place::RightOf, "RightOf"}, {Place::LeftOf, "LeftOf"},
        {Place::Above, "Above"},     {Place::Below, "Below"}};
    if (absolute || o.place == Place::At)
        return "\tOption\t\t\"Position\" \"" + std::to_string(o.x) + " " + std::to_string(o.y) +
               "\"\n";
    auto rel = kOption.find(o.place);
    if (rel == kOption.end())
        return "";
    for (const Output &r : all)
        if (r.connector == o.relative_to)
            return std::string("\tOption\t\t\"") + rel->second + "\" \"" + r.name + "\"\n";
    return "";
}

std::string screen_section(const Output &first, const std::string &driver, bool layout)
{
    char line[512];
    const int depth = xorg_depth(first.depth);
    std::string out = "\nSection \"Screen\"\n\tIdentifier\t\"dpytune\"\n";
    if (layout || !driver.empty())
        out += "\tDevice\t\t\"dpytune\"\n";
    snprintf(line, sizeof line,
             "\tMonitor\t\t\"%s\"\n\tDefaultDepth\t%d\n\tSubSection \"Display\"\n\t\tDepth\t%d\n",
             first.name.c_str(), depth, depth);
    out += line;
    // With several outputs Xorg sizes the frame to the layout itself.
    if (!layout) {
        out += "\t\tModes\t\"" + mode_name(first) + "\"\n";
        if (first.virtual_width > first.width || first.virtual_height > first.height) {
            snprintf(line, sizeof line, "\t\tVirtual\t%d %d\n",
                     std::max(first.virtual_width, first.width),
                     std::max(first.virtual_height, first.height));
            out += line;
        }
    }
    return out + "\tEndSubSection\nEndSection\n";
}

std::string snippet(const Settings &s, const std::string &driver)
{
    std::string out = kHeader;
    if (s.layout || !driver.empty()) {
        out += "\nSection \"Device\"\n\tIdentifier\t\"dpytune\"\n";
        if (!driver.empty())
            out += "\tDriver\t\t\"" + driver + "\"\n";
        if (s.layout)
            for (const Output &o : s.outputs)
                out += "\tOption\t\t\"Monitor-" + o.name + "\" \"" + o.name + "\"\n";
        out += "EndSection\n";
    }
    // Xorg has no "same as": a layout that asks for it is written as
    // positions throughout.
    bool absolute = false;
    for (const Output &o : s.outputs)
        absolute = absolute || (!o.off && o.place == Place::SameAs);
    for (size_t i = 0; i < s.outputs.size(); i++) {
        const Output &o = s.outputs[i];
        out += "\nSection \"Monitor\"\n\tIdentifier\t\"" + o.name + "\"\n";
        if (o.off) {
            // Measured: "Enable" "false" has no effect and "Disable" leaves
            // the head lit; only Ignore takes the output out.
            out += "\tOption\t\t\"Ignore\" \"true\"\nEndSection\n";
            continue;
        }
        out += monitor_lines(o);
        if (s.layout) {
            // On also when Xorg sees nothing plugged in (no EDID, a KVM).
            out += "\tOption\t\t\"Enable\" \"true\"\n";
            if (i == 0)
                out += "\tOption\t\t\"Primary\" \"true\"\n";
            out += place_lines(o, s.outputs, absolute && !(i == 0 && o.place == Place::Default &&
                                                            o.x == 0 && o.y == 0));
            if (o.rotate != "normal")
                out += "\tOption\t\t\"Rotate\" \"" + o.rotate + "\"\n";
        }
        out += "EndSection\n";
    }
    out += screen_section(s.outputs[0], driver, s.layout);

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

std::string summary(const Settings &s)
{
    const Output &o = s.outputs[0];
    std::string out = mode_name(o) + " at depth " + std::to_string(xorg_depth(o.depth));
    if (s.layout) {
        int on = 0;
        for (const Output &x : s.outputs)
            on += !x.off;
        out += " on " + o.name + ", " + std::to_string(on) + " of " +
               std::to_string(s.outputs.size()) + " outputs on";
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    std::string output, driver;
    int opt;
    if (argc > 1 && strcmp(argv[1], "--help") == 0)
        usage(stdout, 0);
    if (argc > 1 && strcmp(argv[1], "--version") == 0) {
        printf("dpytune-xorg %s\n", DPYTUNE_VERSION);
        return 0;
    }
    while ((opt = getopt(argc, argv, "o:d:h")) != -1) {
        if (opt == 'o' && *optarg)
            output = optarg;
        else if (opt == 'd' && *optarg)
            driver = optarg;
        else if (opt == 'h')
            usage(stdout, 0);
        else
            usage(stderr, 2);
    }
    if (argc - optind > 1)
        usage(stderr, 2);
    if (!driver.empty() && !plain_name(driver))
        fail("\"" + driver + "\" is no Xorg driver name");
    const std::string xhome = init_envp();
    const std::string config =
        optind < argc ? argv[optind] : xhome + "/defaults/Quorconfig";

    Settings s = read_settings(config, xhome);
    if (output.empty()) {
        output = kDefaultOutput;
        make_conf_dir(output);
    }
    std::string why = dpyxorg::unusable_target(output);
    if (!why.empty())
        fail("cannot write " + output + ": " + why);
    const std::string text = snippet(s, driver);
    std::string error;
    if (!dpy::replace_file(output,
                           [&](FILE *f) { return fwrite(text.data(), 1, text.size(), f) == text.size(); },
                           &error))
        fail(error);
    printf("dpytune-xorg: wrote %s: %s, %zu font director%s\n", output.c_str(),
           summary(s).c_str(), s.fonts.size(), s.fonts.size() == 1 ? "y" : "ies");
    return 0;
}
