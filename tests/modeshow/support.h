// Helpers of the mode-test tests: configuration fixtures in the layout the
// writer produces, running the modeshow program, reading pictures.
#ifndef DPY_TESTS_MODESHOW_SUPPORT_H
#define DPY_TESTS_MODESHOW_SUPPORT_H

#include <signal.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "helpers.h"

namespace mstest {

// The screen block's values; the defaults are a 640x480x8 PseudoColor
// screen at 60 Hz on the software module.
struct Screen {
    std::string chipset = "CLGD5434";
    std::string cls = "VGA256";
    std::string vendor_lib = "libdpysoft.so";
    int width = 640, height = 480;
    std::string visual = "PseudoColor";
    int depth = 8;
    std::string monitor = "MULTISYNC_60";
    double refresh = 60;
    std::string info2vendorlib; // written between double quotes
    bool with_vendor_lib = true;
};

// The simulated console's record of the test terminal given back to
// automatic switching.
inline const std::string kAutoMode = "VT_SETMODE 0 0 " + std::to_string(SIGUSR1) + " " +
                                     std::to_string(SIGUSR2) + " " + std::to_string(SIGUSR1);

// A temporary directory removed with the object.
class TempDir : public dpytest::TempDir {
public:
    std::string file(const std::string &name) const { return *this / name; }
};

// Writes a configuration file for one screen; returns its path.
std::string write_config(const std::string &path, const Screen &s);

struct Result {
    int status = -1;     // exit status, or -1 when killed by a signal
    int signal = 0;      // the signal that ended it
    std::string out, err;
};

// How modeshow is run: the arguments, environment entries added to its
// own (an empty value unsets); kill_signal is sent once the file kill_when
// holds the text kill_text (kill_when empty: never).  It starts with every
// signal at its default action and no core files.
struct Launch {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int kill_signal = 0;
    std::string kill_when, kill_text;
    double timeout = 60;
    bool stdout_to_closed_pipe = false; // standard output a pipe nobody reads
    long file_size_limit = -1;          // RLIMIT_FSIZE in bytes; -1: as it is
    int umask_value = -1;               // -1: as it is
    // Typed, in place of kill_signal, on modeshow's controlling terminal: a
    // new pseudo-terminal, also its standard input, in a session of its own.
    std::string type_on_terminal;
    // Sent in a tight kill() loop by a process of its own, after
    // kill_signal (0: none), until modeshow has ended.
    std::vector<int> storm;
};
Result run_modeshow(const Launch &how);
Result run_modeshow(const std::vector<std::string> &args,
                    const std::map<std::string, std::string> &env, int kill_signal = 0,
                    const std::string &kill_when = "", const std::string &kill_text = "",
                    double timeout = 60);

// Seconds on the monotonic clock.
double seconds();

std::vector<std::string> read_lines(const std::string &path);
int count_prefix(const std::vector<std::string> &lines, const std::string &prefix);

// A picture: palette PNGs give the indices, RGB ones 0xRRGGBB.
struct Picture {
    int width = 0, height = 0;
    bool indexed = false;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};
bool read_png(const std::string &path, Picture *out);

// The RGB of a TrueColor pixel as the software module writes it.
uint32_t true_rgb(uint32_t pixel, int red_bits, int green_bits, int blue_bits);

} // namespace mstest

#endif
