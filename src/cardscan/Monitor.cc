/*
 * Finds the EDID of the attached monitor and has monitor::parse_edid decode it. probe_monitor
 * picks the source: a board named in DPYTUNE_BOARD is the only one tried, through board_edid;
 * otherwise the entries of connected_edids are tried in order until one parses. Files below the
 * DRM directory are read with read_small, so an unreadable one counts as empty and is not reported
 * as an error.
 */
#include "Monitor.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>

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

// True means that the board was readable; *out can still be empty.
bool board_edid(const char *path, std::vector<uint8_t> *out)
{
    // The board the probe loaded, or else the file read once more.
    const sim::BoardDescription *loaded = sim::current_board();
    // Paths are compared as text, so another spelling of the same file is parsed again.
    if (loaded != nullptr && loaded->path == path) {
        *out = loaded->edid;
        return true;
    }
    sim::BoardDescription board;
    std::string err;
    if (!sim::parse_board(path, &board, &err))
        return false;
    *out = board.edid;
    return true;
}

}  // namespace

std::vector<ConnectorEdid> connected_edids(const std::string &drm_dir)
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
    // Pairs compare the number first, which puts card2 before card10.
    std::sort(names.begin(), names.end());
    std::vector<ConnectorEdid> out;
    for (const auto &[card, name] : names) {
        std::string dir = drm_dir + "/" + name;
        std::string status = read_small(dir + "/status", 64);
        // The whole text must match, as "disconnected" contains the word too.
        if (status != "connected\n" && status != "connected")
            continue;
        // The base block and up to 255 extensions.
        std::string edid = read_small(dir + "/edid", 128 * 256);
        out.push_back({name, std::vector<uint8_t>(edid.begin(), edid.end())});
    }
    return out;
}

bool probe_monitor(monitor::Edid *out, std::string *source, std::string *why)
{
    std::string first_why;
    // Keeps only the first failure of a non-empty EDID as the reason.
    auto usable = [&](const std::vector<uint8_t> &bytes, const std::string &from) {
        std::string reason;
        if (monitor::parse_edid(bytes.data(), bytes.size(), out, &reason)) {
            if (source)
                *source = from;
            return true;
        }
        if (first_why.empty() && !bytes.empty())
            first_why = from + ": " + reason;
        return false;
    };
    bool found = false;
    const char *board = getenv("DPYTUNE_BOARD");
    if (board != nullptr && *board != '\0') {
        std::vector<uint8_t> bytes;
        found = board_edid(board, &bytes) && usable(bytes, board);
    } else {
        for (const ConnectorEdid &c : connected_edids())
            if ((found = usable(c.bytes, c.connector)))
                break;
    }
    // Clears whatever a failed parse left in *out.
    if (!found) {
        *out = monitor::Edid();
        if (why)
            *why = first_why;
    }
    return found;
}
