// Choosing the connector's mode for a configuration: by size, then by
// refresh; and, when nothing fits, a reason that says what the monitor
// offers instead.  No device access: the connector's list in, a choice out.
#ifndef DPY_KMS_MODEPICK_H
#define DPY_KMS_MODEPICK_H

#include <stdint.h>

#include <string>
#include <vector>

namespace kms {

// One mode of a connector's list, in the kernel's order.
struct Mode {
    int width = 0, height = 0;
    double refresh = 0; // Hz
    bool preferred = false;
};

struct Pick {
    int index = -1;  // into the list, -1 when nothing fits
    std::string why; // when nothing fits
};

// The mode of width x height at the refresh (within 1 Hz, the nearest
// wins); with a refresh of 0 the preferred mode of that size, else the
// first of that size in the list (the kernel lists the highest refresh
// first).  connector names the connector in the reason.
Pick pick_mode(const std::vector<Mode> &modes, int width, int height, double refresh,
               const std::string &connector);

// CRTCs for outputs lit together.  possible[i]: the CRTC indexes (bits)
// output i's encoders can use; current[i]: the index driving it now, or
// -1.  Each output gets a CRTC of its own, the one it has now where that
// leaves enough for the others.
struct CrtcPlan {
    std::vector<int> crtc; // per output; empty when not every output gets one
    int most = 0;          // how many of the outputs can be lit at once
};
CrtcPlan assign_crtcs(const std::vector<uint32_t> &possible, const std::vector<int> &current);

// The refresh a configuration asks for: its refresh rate, else the number
// after the last "_" of the monitor name, else 0 (any).
double wanted_refresh(double refresh_rate, const char *monitor);

} // namespace kms

#endif
