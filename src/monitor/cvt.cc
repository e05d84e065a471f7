// CVT 1.1 timings (not reduced blanking), as Xorg's own cvt computes them.
#include "cvt.h"

namespace {

constexpr int kCell = 8;               // horizontal granularity
constexpr int kMinVPorch = 3;          // lines
constexpr int kMinVBackPorch = 6;      // lines
constexpr double kMinVSyncBP = 550.0;  // microseconds
constexpr int kHSyncPercent = 8;
// The blanking formula's C' and M' (C 40, M 600, K 128, J 20).
constexpr double kCPrime = 30.0, kMPrime = 300.0;
constexpr int kClockStep = 250;        // kHz

// CVT's vertical sync width names the aspect ratio.
int vsync_lines(int w, int h)
{
    if (w * 3 == h * 4) return 4;
    if (w * 9 == h * 16) return 5;
    if (w * 10 == h * 16) return 6;
    if (w * 4 == h * 5 || w * 9 == h * 15) return 7;
    return 10;
}

} // namespace

monitor::CvtTiming monitor::cvt(int width, int height, double refresh)
{
    const int hcells = (width + kCell - 1) / kCell * kCell;
    const int vsync = vsync_lines(hcells, height);
    // Microseconds per line.
    const double hperiod = (1e6 / refresh - kMinVSyncBP) / (height + kMinVPorch);
    int vsync_bp = static_cast<int>(kMinVSyncBP / hperiod) + 1;
    if (vsync_bp < vsync + kMinVBackPorch)
        vsync_bp = vsync + kMinVBackPorch;
    double blank_percent = kCPrime - kMPrime * hperiod / 1000.0;
    if (blank_percent < 20)
        blank_percent = 20;
    int hblank = static_cast<int>(hcells * blank_percent / (100.0 - blank_percent));
    hblank -= hblank % (2 * kCell);

    CvtTiming t;
    t.hdisplay = width;
    t.htotal = hcells + hblank;
    t.hsync_end = hcells + hblank / 2;
    // The sync's start goes up to the next cell (a whole cell when it is
    // on one already).
    t.hsync_start = t.hsync_end - t.htotal * kHSyncPercent / 100;
    t.hsync_start += kCell - t.hsync_start % kCell;
    long clock_khz = static_cast<long>(t.htotal * 1000.0 / hperiod);
    clock_khz -= clock_khz % kClockStep;
    t.clock_mhz = clock_khz / 1000.0;
    t.vdisplay = height;
    t.vsync_start = height + kMinVPorch;
    t.vsync_end = t.vsync_start + vsync;
    t.vtotal = height + vsync_bp + kMinVPorch;
    return t;
}
