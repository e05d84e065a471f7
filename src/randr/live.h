// One live change of the running X server's display settings, for the
// front ends: a connection of its own, the guardian started (and its record
// taken) before anything changes, the change, and then only "keep" or
// "revert" told to the guardian.  Only when the guardian is gone does the
// change restore by itself, from its own record.
#ifndef DPY_RANDR_LIVE_H
#define DPY_RANDR_LIVE_H

#include <memory>
#include <string>

#include "guard_client.h"
#include "randr.h"

namespace randr {

// Whether the display can be reached and can change modes; why not.
Capability probe_display(const std::string &display);

// The current layout with the primary output (else the first one on) set
// to a mode of width x height at refresh Hz (0: any).
bool chosen_mode_layout(Server &server, int width, int height, double refresh, Layout *out,
                        std::string *error);

class LiveChange {
public:
    LiveChange() = default;
    ~LiveChange();
    LiveChange(const LiveChange &) = delete;
    LiveChange &operator=(const LiveChange &) = delete;

    // The countdown of a front end: DPYTUNE_APPLY_SECONDS, else the given
    // default (a resource), held to 1-600 seconds.
    static double countdown(double dflt);

    // Applies one mode (on the primary output) or a whole layout when
    // layout is not empty.  False with the reason when nothing could be
    // applied (what was half done is already back).
    bool begin(const std::string &display, const std::string &guard_program, double seconds,
               int width, int height, double refresh, const Layout &layout, std::string *error);
    // Seconds until the countdown ends (negative after it).
    double seconds_left() const;
    // The guardian still lives (reads its pipe).
    bool guardian_alive();
    // Readable when the guardian writes or ends; -1 when it is gone.
    int guardian_fd() const { return guard_.fd(); }
    // Keep: the guardian is told and ends.  False when it was gone (the
    // change stays all the same).
    bool keep();
    // Revert: the guardian restores; when it is gone, the record of our
    // own is restored here.  False with the reason when it failed.
    bool revert(std::string *error);
    // Where the primary output shows the screen (for placing the dialog).
    int primary_x() const { return px_; }
    int primary_y() const { return py_; }
    int primary_width() const { return pw_; }
    int primary_height() const { return ph_; }

private:
    bool restore_own(std::string *error);
    std::string display_;
    Snapshot record_;
    GuardClient guard_;
    double end_ = 0;
    int px_ = 0, py_ = 0, pw_ = 0, ph_ = 0;
};

} // namespace randr

#endif
