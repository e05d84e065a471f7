// The refresh rate a monitor name carries, as the banner shows it and the
// mode-setting module looks it up: the digits after the name's last "_"
// ("MULTISYNC_72" is 72 Hz).
#ifndef DPY_MONITOR_RATE_H
#define DPY_MONITOR_RATE_H

#include <string.h>

// The leading digits after the last "_", 0 when there is none or no digit.
inline int monitor_name_rate(const char *monitor)
{
    const char *u = monitor ? strrchr(monitor, '_') : nullptr;
    int rate = 0;
    for (const char *p = u ? u + 1 : ""; *p >= '0' && *p <= '9' && rate < 100000; ++p)
        rate = rate * 10 + (*p - '0');
    return rate;
}

#endif
