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

// The monitor: the first connected output's with a usable EDID, of the
// simulated board when DPYTUNE_BOARD names one, else of the kernel's DRM
// cards (every output: Outputs.h).  False when
// there is none; *why then says what was found (empty: no EDID at all),
// and *source names where a usable one came from.
bool probe_monitor(monitor::Edid *out, std::string *source = nullptr, std::string *why = nullptr);

#endif
