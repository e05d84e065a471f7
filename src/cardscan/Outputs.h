// Every output of the video boards: the DRM connectors the kernel shows,
// each with its status, its monitor (from the EDID) and the modes the
// kernel offers for it.  Or, on a simulated board (DPYTUNE_BOARD), the
// outputs its board file describes.
//
// Read from /sys/class/drm/cardN-NAME/{status,edid,modes}; the kernel's
// mode list comes from libdrm when /dev/dri/cardN can be opened (it alone
// has the rates and the preferred flag), else from the sysfs names.
// The kernel reads a monitor's EDID over the display cable; reading its
// copy (or the board file's) needs no privilege and touches no register,
// so it runs whether or not the port probe can.
#ifndef DPY_CARDSCAN_OUTPUTS_H
#define DPY_CARDSCAN_OUTPUTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "edid.h"

enum class OutputStatus { Connected, Disconnected, Unknown };

// "connected", "disconnected", "unknown": the kernel's own words.
const char *output_status_name(OutputStatus status);

// One mode the kernel lists for a connector.
struct OutputMode {
    int width = 0, height = 0;
    double refresh = 0;     // Hz; 0 when the source does not say (sysfs names)
    bool interlaced = false;
    bool preferred = false;
};

struct ProbeOutput {
    int card = 0;              // the DRM card number
    std::string name;          // the kernel's connector name: "HDMI-A-1", "eDP-1", "Virtual-2"
    OutputStatus status = OutputStatus::Unknown;
    bool has_monitor = false;  // a usable EDID was read
    monitor::Edid monitor;     // valid when has_monitor
    std::string no_monitor;    // why not: "no EDID", or the EDID reader's reason
    std::string source;        // where the EDID came from: "card0-HDMI-A-1", or the board file
    std::vector<OutputMode> modes;  // preferred first, then in the kernel's order
};

// Reads an output's EDID (size bytes; none at all is "no EDID") into
// has_monitor, monitor and no_monitor.
void set_monitor(ProbeOutput &o, const uint8_t *edid, size_t size);
// Puts the preferred modes first, the others after them, each in the order given.
void preferred_first(std::vector<OutputMode> &modes);

// The outputs, cards in number order and a card's connectors by name (a
// simulated board's in file order).  drm_dir and dev_dir are for tests.
std::vector<ProbeOutput> probe_outputs(const std::string &drm_dir = "/sys/class/drm",
                                       const std::string &dev_dir = "/dev/dri");

// The output whose monitor is "the" monitor: the first connected one with a
// usable EDID; null when there is none.
const ProbeOutput *first_monitor(const std::vector<ProbeOutput> &outputs);
// Why none of them has a monitor: the first connected output whose EDID is
// no use, as "source: reason"; empty when none gave one.
std::string no_monitor_reason(const std::vector<ProbeOutput> &outputs);

#endif
