// A wedged board must not leave the console in graphics mode: while a
// call into the display module runs, a periodic timer watches that it
// returns.  The calls themselves only bump a counter, so drawing stays
// cheap; a call seen unchanged for 10 seconds ends the program.  The same
// timer holds the whole test to its limit, so that a slow board whose every
// call returns in time cannot keep the console for minutes.
#include <errno.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "mode_test.h"

volatile int watchdog_in_call = 0;
volatile unsigned watchdog_seq = 0;

namespace {

constexpr long kTickNs = 250L * 1000 * 1000;
constexpr int kCallSeconds = 10;
constexpr int kTicksAllowed = kCallSeconds * 4;
// Marks the timer's own signals: a SIGVTALRM from anyone else is fatal.
constexpr int kTimerTag = 0x57444f47;

timer_t timer;
bool running = false;
unsigned last_seq;
int still_ticks;
struct sigaction saved_action;

volatile sig_atomic_t limit_seconds = 0; // 0: no limit
volatile time_t limit_end_sec;
volatile long limit_end_nsec;

bool past_limit()
{
    if (!limit_seconds)
        return false;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > limit_end_sec || (now.tv_sec == limit_end_sec && now.tv_nsec >= limit_end_nsec);
}

void tick(int sig, siginfo_t *info, void *)
{
    if (info->si_code != SI_TIMER || info->si_value.sival_int != kTimerTag) {
        fatal_signal(sig, info);
        return;
    }
    int saved = errno;
    if (past_limit())
        end_with_message("the test did not finish", limit_seconds);
    unsigned seq = watchdog_seq;
    if (!watchdog_in_call || seq != last_seq) {
        last_seq = seq;
        still_ticks = 0;
    } else if (++still_ticks >= kTicksAllowed) {
        end_with_message("the display module did not return", kCallSeconds);
    }
    errno = saved;
}

} // namespace

void watchdog_start(void)
{
    if (running)
        return;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = tick;
    sa.sa_flags = SA_RESTART | SA_SIGINFO;
    fatal_signal_mask(&sa.sa_mask);
    sigaction(SIGVTALRM, &sa, &saved_action);

    struct sigevent ev;
    memset(&ev, 0, sizeof ev);
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGVTALRM;
    ev.sigev_value.sival_int = kTimerTag;
    if (timer_create(CLOCK_MONOTONIC, &ev, &timer) != 0) {
        sigaction(SIGVTALRM, &saved_action, nullptr);
        return;
    }
    last_seq = watchdog_seq;
    still_ticks = 0;
    struct itimerspec its;
    its.it_interval.tv_sec = 0;
    its.it_interval.tv_nsec = kTickNs;
    its.it_value = its.it_interval;
    timer_settime(timer, 0, &its, nullptr);
    running = true;
}

void watchdog_set_limit(int seconds)
{
    limit_seconds = 0;
    if (seconds <= 0)
        return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    limit_end_sec = now.tv_sec + seconds;
    limit_end_nsec = now.tv_nsec;
    limit_seconds = seconds;
}

void watchdog_stop(void)
{
    limit_seconds = 0;
    if (!running)
        return;
    timer_delete(timer);
    sigaction(SIGVTALRM, &saved_action, nullptr);
    running = false;
}
