// The mode test's clock: milliseconds on the monotonic clock, and sleeping
// by them.
#ifndef DPY_MODESHOW_TIMING_H
#define DPY_MODESHOW_TIMING_H

#include <errno.h>
#include <time.h>

namespace dpy {

inline long monotonic_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Sleeps ms milliseconds (nothing for 0 or less); false when a signal
// ended the sleep early.
inline bool sleep_ms(long ms)
{
    if (ms <= 0)
        return true;
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    return nanosleep(&t, nullptr) == 0;
}

// Sleeps the whole ms milliseconds, whatever signals come meanwhile.
inline void sleep_through_ms(long ms)
{
    if (ms <= 0)
        return;
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

} // namespace dpy

#endif
