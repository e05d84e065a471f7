// The refresh rate a monitor name carries, as the banner shows it and the
// mode-setting module looks it up: the digits after the name's last "_"
// ("MULTISYNC_72" is 72 Hz).  Read where every rate is read.
#ifndef DPY_MONITOR_RATE_H
#define DPY_MONITOR_RATE_H

#include "numbers.h"

using dpy::monitor_name_rate;

#endif
