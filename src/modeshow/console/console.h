// The console requests the mode test makes, behind one narrow interface:
// the Linux VT/KD driver in normal use, a simulated console for machines
// without VTs (DPYTUNE_CONSOLE=sim).  Every request returns 0 (or a
// descriptor) on success and -1 with errno set on failure.
//
// The methods used when a fatal signal restores the console (kd_set_mode,
// set_mode, close) are async-signal-safe in both backends.
#ifndef DPY_MODESHOW_CONSOLE_H
#define DPY_MODESHOW_CONSOLE_H

#include <stddef.h>
#include <termios.h>

#include <string>
#include <vector>

namespace dpy {

// The VT mode record, in the console's own layout.
struct VtMode {
    char mode;    // 0 automatic switching, 1 process-controlled
    char waitv;   // non-zero: writes wait while the VT is not active
    short relsig; // sent when a switch away is requested
    short acqsig; // sent when the VT becomes active again
    short frsig;  // forced release
};

// The VT state record: the first field is the active VT.
struct VtState {
    unsigned short v_active;
    unsigned short v_signal;
    unsigned short v_state;
};

enum { VT_AUTO_MODE = 0, VT_PROCESS_MODE = 1 };
enum { KD_TEXT_MODE = 0, KD_GRAPHICS_MODE = 1 };

class Console {
public:
    virtual ~Console() = default;
    virtual const char *name() const = 0;
    // The device through which free VTs are found.
    virtual const char *master_path() const = 0;
    // The device of VT n.
    virtual void vt_path(char *buf, size_t size, int vt) const = 0;

    virtual int open(const char *path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual int get_state(int fd, VtState *state) = 0;      // VT_GETSTATE
    virtual int open_query(int fd, int *vt) = 0;            // VT_OPENQRY; *vt -1: none free
    virtual int activate(int fd, int vt) = 0;               // VT_ACTIVATE
    virtual int wait_active(int fd, int vt) = 0;            // VT_WAITACTIVE; 0: the VT of fd
    virtual int set_mode(int fd, const VtMode *mode) = 0;   // VT_SETMODE
    virtual int kd_set_mode(int fd, int mode) = 0;          // KDSETMODE
    virtual int request_4b0f(int fd, int arg) = 0;          // ('K' << 8 | 15)
    virtual int get_attr(int fd, struct termios *t) = 0;    // TCGETA
    virtual int set_attr_drain(int fd, const struct termios *t) = 0; // TCSETAW
    // The keyboard of the test terminal, for the user's answer to the test
    // screen's question (the terminal stays in graphics mode).
    virtual int flush_input(int fd) = 0;                    // TCFLSH: drop type-ahead
    // One byte typed on fd within timeout_ms: its value; -1 when none came
    // (or a signal broke the wait); -2 with errno set when fd cannot be read.
    virtual int read_key(int fd, int timeout_ms) = 0;
};

Console &linux_console();

// The simulated console: a model of the Linux VT driver with a number of
// VTs, an active one, per-VT switching and display modes, open counts and
// terminal settings.  It records every request in order and fails chosen
// requests with a chosen errno.
//
// Settings (DPYTUNE_SIM_CONSOLE, or configure()), comma-separated:
//   vts=N          number of VTs (default 12)
//   active=N       the active VT at start (default 1)
//   busy=N+M|all   VTs in use by others (default: the active one)
//   fail=REQ[/ARG]:ERR   fail REQ (optionally only with argument ARG) with
//                  errno ERR (a name such as EIO or a number); repeatable
//   hang=REQ       REQ blocks until a signal arrives, then fails with EINTR
//   log=PATH       append every record to PATH as it happens (created
//                  0644; a link, FIFO, device or world-writable file there
//                  is refused)
//   key=K@S        the user types K (a character, or "return") S seconds
//                  (decimals allowed) after the test screen asks; repeatable
// REQ names: open close VT_GETSTATE VT_OPENQRY VT_ACTIVATE VT_WAITACTIVE
// VT_SETMODE KDSETMODE 0x4B0F TCGETA TCSETAW TCFLSH read.  ARG: the path
// for open, the mode for KDSETMODE and VT_SETMODE, the VT for VT_ACTIVATE.
class SimConsole : public Console {
public:
    static constexpr int kMaxVts = 63;

    // Resets the model and applies the settings; false on a bad setting.
    virtual bool configure(const char *settings) = 0;
    virtual std::vector<std::string> records() const = 0;
    virtual void clear_records() = 0;
    // Model state, for checks.
    virtual int active_vt() const = 0;
    virtual int kd_mode(int vt) const = 0;
    virtual int vt_mode(int vt) const = 0;
    virtual int open_count(int vt) const = 0; // vt 0: the master device
    virtual int open_descriptors() const = 0;
};

SimConsole &sim_console();

// The console in use: the simulated one when DPYTUNE_CONSOLE is "sim".
Console &select_console();
Console &current_console();

} // namespace dpy

#endif
