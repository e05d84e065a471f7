// The kernel's name of a connector as an X server running on the kernel's
// outputs (Xorg's modesetting driver) names it.
#ifndef DPY_COMMON_OUTPUTNAME_H
#define DPY_COMMON_OUTPUTNAME_H

#include <cstring>
#include <string>
#include <utility>

namespace dpy {

// The kernel's HDMI-A-1 is the server's HDMI-1, and Unknown-1 its None-1;
// other names are the same in both.
inline std::string xorg_output_name(const std::string &kernel)
{
    static const std::pair<const char *, const char *> kRenamed[] = {
        {"HDMI-A-", "HDMI-"}, {"Unknown-", "None-"}};
    for (const auto &r : kRenamed)
        if (kernel.compare(0, strlen(r.first), r.first) == 0)
            return r.second + kernel.substr(strlen(r.first));
    return kernel;
}

}  // namespace dpy

#endif
