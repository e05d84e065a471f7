#include "Outputs.h"

#include <fcntl.h>
#include <unistd.h>
#include <dirent.h>
#include <xf86drm.h>
#include <xf86drmMode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "backend/sim/Board.h"
#include "backend/sim/SimBackend.h"
#include "fileio.h"

namespace {

// A whole small file of sysfs; empty when it cannot be read or is larger
// than limit.
std::string read_small(const std::string &path, size_t limit)
{
    std::string data;
    return dpy::read_regular(path.c_str(), &data, nullptr, limit) ? data : std::string();
}

// "card3-HDMI-A-1": card number 3; -1 for anything else ("card0",
// "renderD128", "version").
int card_of(const std::string &name)
{
    if (name.compare(0, 4, "card") != 0)
        return -1;
    char *end = nullptr;
    long n = strtol(name.c_str() + 4, &end, 10);
    // "card0" fails because the number is not followed by '-', and "card-1-X" because strtol takes
    // the sign and returns -1.
    if (end == name.c_str() + 4 || *end != '-' || end[1] == '\0' || n < 0)
        return -1;
    return int(n);
}

// The simulated board's outputs: of the board the probe loaded, or else of
// the file read once more (none when it cannot be read).
std::vector<ProbeOutput> board_outputs_of(const char *path)
{
    const sim::BoardDescription *loaded = sim::current_board();
    if (loaded != nullptr && loaded->path == path)
        return sim::board_outputs(*loaded);
    sim::BoardDescription board;
    std::string err;
    if (!sim::parse_board(path, &board, &err))
        return {};
    return sim::board_outputs(board);
}

// "1920x1080", "1920x1080i": the sysfs form of a mode, which has no rate.
bool sysfs_mode(const std::string &name, OutputMode *m)
{
    int w = 0, h = 0, used = 0;
    if (sscanf(name.c_str(), "%5dx%5d%n", &w, &h, &used) != 2 || w <= 0 || h <= 0)
        return false;
    std::string rest = name.substr(size_t(used));
    if (!rest.empty() && rest != "i")
        return false;
    m->width = w;
    m->height = h;
    m->interlaced = !rest.empty();
    return true;
}

OutputMode drm_mode(const drmModeModeInfo &d)
{
    OutputMode m;
    m.width = d.hdisplay;
    m.height = d.vdisplay;
    m.interlaced = d.flags & DRM_MODE_FLAG_INTERLACE;
    m.preferred = d.type & DRM_MODE_TYPE_PREFERRED;
    // The rate from the timing, finer than the kernel's rounded vrefresh.
    double frame = double(d.htotal) * d.vtotal;
    if (d.flags & DRM_MODE_FLAG_INTERLACE)
        frame /= 2;
    if (d.flags & DRM_MODE_FLAG_DBLSCAN)
        frame *= 2;
    if (d.vscan > 1)
        frame *= d.vscan;
    m.refresh = frame > 0 ? d.clock * 1000.0 / frame : d.vrefresh;
    return m;
}

// The kernel's mode lists of one card's connectors by connector name, from
// libdrm; empty when the card's node cannot be opened (no DRM master is
// needed, but the node's permissions may keep a user out).
std::map<std::string, std::vector<OutputMode>> drm_modes(const std::string &node)
{
    std::map<std::string, std::vector<OutputMode>> out;
    int fd = open(node.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    if (drmModeRes *res = drmModeGetResources(fd)) {
        for (int i = 0; i < res->count_connectors; i++) {
            // The modes as the kernel last probed them: no new probe of the
            // monitor, which can take a second on some outputs.
            drmModeConnector *c = drmModeGetConnectorCurrent(fd, res->connectors[i]);
            if (c == nullptr)
                continue;
            const char *type = drmModeGetConnectorTypeName(c->connector_type);
            std::string name = std::string(type ? type : "Unknown") + "-" +
                               std::to_string(c->connector_type_id);
            std::vector<OutputMode> &modes = out[name];
            for (int m = 0; m < c->count_modes; m++)
                modes.push_back(drm_mode(c->modes[m]));
            drmModeFreeConnector(c);
        }
        drmModeFreeResources(res);
    }
    close(fd);
    return out;
}

OutputStatus status_of(const std::string &text)
{
    std::string s = text.substr(0, text.find('\n'));
    if (s == "connected")
        return OutputStatus::Connected;
    if (s == "disconnected")
        return OutputStatus::Disconnected;
    return OutputStatus::Unknown;
}

std::vector<ProbeOutput> kernel_outputs(const std::string &drm_dir, const std::string &dev_dir)
{
    std::vector<std::pair<int, std::string>> names;
    if (DIR *d = opendir(drm_dir.c_str())) {
        while (dirent *e = readdir(d)) {
            int card = card_of(e->d_name);
            if (card >= 0)
                names.push_back({card, e->d_name});
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::vector<ProbeOutput> out;
    int modes_card = -1;
    std::map<std::string, std::vector<OutputMode>> card_modes;
    for (const auto &[card, dirname] : names) {
        std::string dir = drm_dir + "/" + dirname;
        std::string status;
        // A connector has a status file; "card0" itself and others do not.
        if (!dpy::read_regular((dir + "/status").c_str(), &status, nullptr, 64))
            continue;
        ProbeOutput o;
        o.card = card;
        o.name = dirname.substr(dirname.find('-') + 1);
        o.status = status_of(status);
        o.source = dirname;
        // The base block and up to 255 extensions.
        std::string edid = read_small(dir + "/edid", 128 * 256);
        set_monitor(o, (const uint8_t *)edid.data(), edid.size());
        if (card != modes_card) {
            modes_card = card;
            card_modes = drm_modes(dev_dir + "/card" + std::to_string(card));
        }
        auto it = card_modes.find(o.name);
        if (it != card_modes.end()) {
            o.modes = it->second;
        } else {
            // Without libdrm's view: the names, in the kernel's order.
            std::string list = read_small(dir + "/modes", 1 << 16);
            size_t at = 0;
            while (at < list.size()) {
                size_t nl = list.find('\n', at);
                std::string line = list.substr(at, nl == std::string::npos ? nl : nl - at);
                OutputMode m;
                if (sysfs_mode(line, &m))
                    o.modes.push_back(m);
                at = nl == std::string::npos ? list.size() : nl + 1;
            }
        }
        preferred_first(o.modes);
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace

void set_monitor(ProbeOutput &o, const uint8_t *edid, size_t size)
{
    std::string reason;
    o.has_monitor = monitor::parse_edid(edid, size, &o.monitor, &reason);
    o.no_monitor = o.has_monitor ? std::string() : reason;
}

void preferred_first(std::vector<OutputMode> &modes)
{
    std::stable_partition(modes.begin(), modes.end(),
                          [](const OutputMode &m) { return m.preferred; });
}

const char *output_status_name(OutputStatus status)
{
    switch (status) {
    case OutputStatus::Connected: return "connected";
    case OutputStatus::Disconnected: return "disconnected";
    case OutputStatus::Unknown: break;
    }
    return "unknown";
}

std::vector<ProbeOutput> probe_outputs(const std::string &drm_dir, const std::string &dev_dir)
{
    const char *board = getenv("DPYTUNE_BOARD");
    if (board != nullptr && *board != '\0')
        return board_outputs_of(board);
    return kernel_outputs(drm_dir, dev_dir);
}

const ProbeOutput *first_monitor(const std::vector<ProbeOutput> &outputs)
{
    for (const ProbeOutput &o : outputs)
        if (o.status == OutputStatus::Connected && o.has_monitor)
            return &o;
    return nullptr;
}

std::string no_monitor_reason(const std::vector<ProbeOutput> &outputs)
{
    // The first connected output whose monitor gave an EDID that is no use.
    for (const ProbeOutput &o : outputs)
        if (o.status == OutputStatus::Connected && o.no_monitor != "no EDID")
            return o.source + ": " + o.no_monitor;
    return "";
}
