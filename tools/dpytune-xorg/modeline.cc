// `Modeline "name" ...` as xorg.conf writes it, from the shared CVT timing.
#include "modeline.h"

#include <cstdio>

std::string dpyxorg::modeline(const std::string &name, const Timing &t)
{
    char line[256];
    snprintf(line, sizeof line, "\tModeline\t\"%s\" %.2f %d %d %d %d %d %d %d %d -HSync +VSync\n",
             name.c_str(), t.clock_mhz, t.hdisplay, t.hsync_start, t.hsync_end, t.htotal,
             t.vdisplay, t.vsync_start, t.vsync_end, t.vtotal);
    return line;
}
