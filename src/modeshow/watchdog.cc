// A wedged board must not leave the console in graphics mode: while a
// call into the display module runs, a periodic timer watches that it
// returns.  The calls themselves only bump a counter, so drawing stays
// cheap; a call seen unchanged for 10 seconds ends the program.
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
constexpr int kTicksAllowed = 40; // 10 seconds

timer_t timer;
bool running = false;
unsigned last_seq;
int still_ticks;
struct sigaction saved_action;

void tick(int)
{
    int saved = errno;
    unsigned seq = watchdog_seq;
    if (!watchdog_in_call || seq != last_seq) {
        last_seq = seq;
        still_ticks = 0;
    } else if (++still_ticks >= kTicksAllowed) {
        restore_console_async();
        static const char msg[] =
            "modeshow: the display module did not return within 10 seconds; console restored\n";
        ssize_t r = write(STDERR_FILENO, msg, sizeof msg - 1);
        (void)r;
        _exit(255);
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
    sa.sa_handler = tick;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGVTALRM, &sa, &saved_action);

    struct sigevent ev;
    memset(&ev, 0, sizeof ev);
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGVTALRM;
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

void watchdog_stop(void)
{
    if (!running)
        return;
    timer_delete(timer);
    sigaction(SIGVTALRM, &saved_action, nullptr);
    running = false;
}
