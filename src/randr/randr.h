// The running X server's display configuration through RandR 1.2+: what
// every CRTC and output shows, whether the server can change it, and the
// change itself, made in the one order that never leaves a CRTC outside
// the screen: record everything first; grow the screen before an output
// needs the room; switch outputs off before shrinking; set the CRTCs; set
// the primary.  Restoring a record is the same steps back to it.
#ifndef DPY_RANDR_H
#define DPY_RANDR_H

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace randr {

// What a front end asks for, output by output.  Outputs the list does not
// name stay as they are.
struct OutputSetting {
    std::string name;       // "DUMMY0", "HDMI-1", ...
    bool on = true;
    int width = 0, height = 0;
    double refresh = 0;     // Hz; 0: the output's preferred (or first) mode of that size
    int x = 0, y = 0;
    int rotation = 0;       // degrees: 0, 90 (left), 180 (inverted), 270 (right)
    bool primary = false;
};
using Layout = std::vector<OutputSetting>;

// One CRTC as the server has it.
struct CrtcState {
    RRCrtc id = 0;
    RRMode mode = 0;        // 0: off
    int x = 0, y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;
    bool operator==(const CrtcState &) const = default;
};

// The modes one output lists, in id order.
struct OutputModes {
    RROutput id = 0;
    std::vector<RRMode> modes;
    bool operator==(const OutputModes &) const = default;
};

// Everything a restore needs: every CRTC, the screen size, the primary,
// and the modes (a mode a change added goes again with the restore).
struct Snapshot {
    int width = 0, height = 0, mm_width = 0, mm_height = 0;
    RROutput primary = 0;
    std::vector<CrtcState> crtcs;
    std::vector<RRMode> modes;              // the screen's, in id order
    std::vector<OutputModes> outputs;
    bool operator==(const Snapshot &) const = default;
};

struct Capability {
    bool can = false;
    std::string why;        // why not, in one line, when it cannot
};

// CVT timings (the VESA formula, normal blanking) for a mode the server
// does not list.
XRRModeInfo cvt_mode(int width, int height, double refresh);
// Refresh rate of a mode line in Hz.
double mode_refresh(const XRRModeInfo &m);

class Server {
public:
    explicit Server(Display *dpy);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // RandR 1.2 or later with a connected output whose mode can be set.
    Capability capability();
    bool record(Snapshot *out, std::string *error);
    // The outputs that are on (or connected) as a layout.
    bool layout(Layout *out, std::string *error);
    // Applies the settings; on failure says why and changes nothing
    // whenever the failure shows before the first change.
    bool apply(const Layout &settings, std::string *error);
    bool restore(const Snapshot &snap, std::string *error);
    // A line per CRTC ("crtc 0x3f: mode 0x5e 1024x768+0+0 rot 1 outputs 0x4e"),
    // for logs and test failures.
    std::string describe(const Snapshot &snap);

private:
    bool commit(const Snapshot &target, const Snapshot &current, std::string *error);
    void drop_added_modes(const Snapshot &target, const Snapshot &now);
    Display *dpy_;
    Window root_;
};

} // namespace randr

#endif
