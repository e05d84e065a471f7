// Debian's Xorg with the dummy video driver, started on a free display for
// one test: a configuration with a minimal device section, the snippets
// under test in its configuration folder, its log and lock files gone at
// the end.  Where Xorg cannot run, ok() is false and why() says why.
#ifndef DPY_TESTS_XORG_SERVER_H
#define DPY_TESTS_XORG_SERVER_H

#include "helpers.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace xorgtest {

class Xorg {
public:
    // snippets: files copied into the server's configuration folder.
    explicit Xorg(const std::vector<std::string> &snippets);
    ~Xorg();
    Xorg(const Xorg &) = delete;
    Xorg &operator=(const Xorg &) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string &display() const { return display_; }
    const std::string &why() const { return why_; }

private:
    void stop();
    std::string dir_;
    std::string display_;
    std::string why_;
    pid_t pid_ = -1;
};

// What the server says about itself, through the X utilities.
struct Facts {
    int width = 0, height = 0, depth = 0;   // xdpyinfo: dimensions, depth of root window
    std::vector<std::string> font_path;     // xset q
};
Facts query(const std::string &display);

} // namespace xorgtest

#endif
