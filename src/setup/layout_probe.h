/*
 * The connected outputs of the probe, as the layout takes them: for the
 * front ends, which link the probe (the layer below them does not).
 */
#ifndef DPY_SETUP_LAYOUT_PROBE_H
#define DPY_SETUP_LAYOUT_PROBE_H

#include "Outputs.h"
#include "layout.h"

namespace setup {

/* The probe's outputs (a simulated board's too) that are connected. */
inline std::vector<ConnectedOutput> probe_connected_outputs() {
    std::vector<ConnectedOutput> out;
    for (const ProbeOutput &p : probe_outputs()) {
        if (p.status != OutputStatus::Connected) continue;
        ConnectedOutput c;
        c.name = p.name;
        if (p.has_monitor) {
            c.monitor_name = p.monitor.name;
            c.width_cm = p.monitor.width_cm;
            c.height_cm = p.monitor.height_cm;
        }
        for (const ::OutputMode &m : p.modes)
            if (!m.interlaced) c.modes.push_back({m.width, m.height, m.refresh});
        out.push_back(c);
    }
    return out;
}

}  // namespace setup

#endif
