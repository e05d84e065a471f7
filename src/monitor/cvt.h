// A mode's timing by the VESA Coordinated Video Timings formula (CVT 1.1,
// normal blanking), as Xorg's own cvt computes it: for the bridge's
// Monitor sections and for a mode Apply adds to the running server.
#ifndef DPY_MONITOR_CVT_H
#define DPY_MONITOR_CVT_H

namespace monitor {

struct CvtTiming {
    double clock_mhz = 0;
    int hdisplay = 0, hsync_start = 0, hsync_end = 0, htotal = 0;
    int vdisplay = 0, vsync_start = 0, vsync_end = 0, vtotal = 0;
    double hsync_khz() const { return clock_mhz * 1000.0 / htotal; }
    double vrefresh() const { return clock_mhz * 1e6 / (double(htotal) * vtotal); }
};

// width x height at refresh Hz (width and height 1 to 32767, refresh 10
// to 1000).  The visible width stays as asked; the blanking is that of
// the width rounded up to CVT's 8-pixel cells.  Sync: -HSync +VSync.
CvtTiming cvt(int width, int height, double refresh);

} // namespace monitor

#endif
