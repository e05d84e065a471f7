// The Monitor sections' Modelines: Xorg then knows the mode even where the
// monitor names none (no EDID, a switch between them, the dummy driver).
#ifndef DPYTUNE_XORG_MODELINE_H
#define DPYTUNE_XORG_MODELINE_H

#include <string>

#include "cvt.h"

namespace dpyxorg {

using Timing = monitor::CvtTiming;
using monitor::cvt;

// `Modeline "name" ...` as xorg.conf writes it (CVT's -HSync +VSync).
std::string modeline(const std::string &name, const Timing &t);

} // namespace dpyxorg

#endif
