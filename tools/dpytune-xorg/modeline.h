// A mode's timing by the VESA Coordinated Video Timings formula, for the
// Monitor sections: Xorg then knows the mode even where the monitor names
// none (no EDID, a switch between them, the dummy driver).
#ifndef DPYTUNE_XORG_MODELINE_H
#define DPYTUNE_XORG_MODELINE_H

#include <string>

namespace dpyxorg {

struct Timing {
    double clock_mhz = 0;
    int hdisplay = 0, hsync_start = 0, hsync_end = 0, htotal = 0;
    int vdisplay = 0, vsync_start = 0, vsync_end = 0, vtotal = 0;
    double hsync_khz() const { return clock_mhz * 1000.0 / htotal; }
    double vrefresh() const { return clock_mhz * 1e6 / (double(htotal) * vtotal); }
};

// width x height at refresh Hz (width and height 1 to 32767, refresh 10
// to 1000).  The visible width stays as asked; the blanking is that of
// the width rounded up to CVT's 8-pixel cells.
Timing cvt(int width, int height, double refresh);

// `Modeline "name" ...` as xorg.conf writes it (CVT's -HSync +VSync).
std::string modeline(const std::string &name, const Timing &t);

} // namespace dpyxorg

#endif
