// The monitor attached to the video board, read from its EDID.
//
// The kernel reads a monitor's EDID over the display cable and shows it in
// /sys/class/drm/card*-*/edid; a simulated board (DPYTUNE_BOARD) carries one
// in its board file.  Reading either needs no privilege and touches no
// register, so it runs whether or not the port probe can.
#ifndef DPY_CARDSCAN_MONITOR_H
#define DPY_CARDSCAN_MONITOR_H

#include <cstdint>
#include <string>
#include <vector>

#include "edid.h"

// The EDID of one connector whose status is "connected".
struct ConnectorEdid {
    std::string connector;       // the directory's name, e.g. "card0-Virtual-1"
    std::vector<uint8_t> bytes;  // empty when the monitor gave none
};

// The connected connectors under drm_dir, cards in number order and the
// connectors of a card by name.
std::vector<ConnectorEdid> connected_edids(const std::string &drm_dir = "/sys/class/drm");

// The monitor: the simulated board's EDID when DPYTUNE_BOARD names a board,
// else the first connected connector's with a usable EDID.  False when
// there is none; *why then says what was found (empty: no EDID at all),
// and *source names where a usable one came from.
bool probe_monitor(monitor::Edid *out, std::string *source = nullptr, std::string *why = nullptr);

#endif
