// Choosing the connector's mode for a configuration: by size, then by
// refresh; and, when nothing fits, a reason that says what the monitor
// offers instead.  No device access: the connector's list in, a choice out.
#ifndef DPY_KMS_MODEPICK_H
#define DPY_KMS_MODEPICK_H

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

// The refresh a configuration asks for: its refresh rate, else the number
// after the last "_" of the monitor name, else 0 (any).
double wanted_refresh(double refresh_rate, const char *monitor);

} // namespace kms

#endif
