/* storm PID SECONDS SIG...: sends the signals to PID round and round, as
 * fast as kill() goes, until PID is gone or SECONDS have passed.  A
 * signal given as +SIG is sent once, 20 ms before the storm (so that it is
 * the one being handled when the storm comes). */
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    pid_t pid = (pid_t)atol(argv[1]);
    double end = now() + atof(argv[2]);
    int sigs[32], n = 0;
    for (int i = 3; i < argc && n < 32; ++i) {
        if (argv[i][0] == '+') {
            if (kill(pid, atoi(argv[i] + 1)) != 0)
                return 1;
            struct timespec gap = {0, 20 * 1000 * 1000};
            nanosleep(&gap, NULL);
        } else {
            sigs[n++] = atoi(argv[i]);
        }
    }
    if (n == 0)
        return 0;
    for (;;) {
        for (int i = 0; i < n; ++i)
            if (kill(pid, sigs[i]) != 0 && errno == ESRCH)
                return 0;
        if (now() > end)
            return 0;
    }
}
