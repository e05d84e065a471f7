// dpytune-guard: the way back from a live display change that does not
// depend on the program that made it.  Started detached before anything
// changes, it records the X server's configuration on a connection of its
// own, says "recorded" on standard output, and waits for one word on
// standard input: "keep" ends it without touching anything; "revert", any
// other word, the end of its input (the window crashed or was killed) or
// the end of the countdown restore the record.  When the X server goes
// away there is nothing to restore.  One line on standard error says what
// it did; it never outlives its deadline by more than a second.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "numbers.h"
#include "randr.h"

namespace {

const char kName[] = "dpytune-guard";
volatile sig_atomic_t stop_signal;

void OnSignal(int sig) { stop_signal = sig; }

double now_s() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The applier reads these lines; unbuffered, so each is there at once.
void Tell(const std::string &line) {
    std::string l = line + "\n";
    if (write(1, l.data(), l.size()) < 0) {
        // the applier is gone; the log line still says what happened
    }
}

void Log(const std::string &line) { fprintf(stderr, "%s: %s\n", kName, line.c_str()); }

int ServerGone(Display *) {
    Log("the X server went away; nothing to restore");
    Tell("failed: the X server went away");
    _exit(4);
}

int Usage() {
    fprintf(stderr, "Usage: %s [--display DISPLAY] --seconds SECONDS\n", kName);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    const double started = now_s();
    const char *display = nullptr;
    double seconds = -1;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--display") && i + 1 < argc)
            display = argv[++i];
        else if (!strcmp(argv[i], "--seconds") && i + 1 < argc) {
            const char *text = argv[++i], *end;
            seconds = dpy::parse_decimal(text, &end);
            if (end == text || *end) seconds = -1;
        }
        else
            return Usage();
    }
    if (!(seconds > 0) || seconds > 3600) return Usage();
    const double deadline = started + seconds;

    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // The hard limit: a restore that hangs on the server ends here.
    struct itimerval limit = {};
    double cap = seconds + 1.0;
    limit.it_value.tv_sec = (time_t)cap;
    limit.it_value.tv_usec = (suseconds_t)((cap - (double)(time_t)cap) * 1e6);
    setitimer(ITIMER_REAL, &limit, nullptr);

    Display *dpy = XOpenDisplay(display);
    if (!dpy) {
        Log(std::string("cannot open the display ") + XDisplayName(display));
        Tell("failed: cannot open the display");
        return 1;
    }
    XSetIOErrorHandler(ServerGone);
    randr::Server server(dpy);
    randr::Snapshot record;
    std::string error;
    if (!server.record(&record, &error)) {
        Log("cannot record the configuration: " + error);
        Tell("failed: " + error);
        return 1;
    }
    Tell("recorded");

    std::string word, why;
    const int xfd = ConnectionNumber(dpy);
    bool input_open = true;
    while (why.empty()) {
        if (stop_signal) {
            why = std::string("ended by ") + strsignal(stop_signal);
            break;
        }
        double left = deadline - now_s();
        if (left <= 0) {
            char b[64];
            snprintf(b, sizeof b, "no keep within %g s", seconds);
            why = b;
            break;
        }
        struct pollfd p[2] = {{0, POLLIN, 0}, {xfd, POLLIN, 0}};
        int n = poll(input_open ? p : p + 1, input_open ? 2 : 1, (int)(left * 1000) + 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) continue;
        struct pollfd &x = input_open ? p[1] : p[0];
        if (x.revents) {
            // Nothing is asked for; only the end of the connection comes.
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
            }
        }
        if (input_open && p[0].revents) {
            char buf[64];
            ssize_t r = read(0, buf, sizeof buf);
            if (r < 0 && errno == EINTR) continue;
            if (r > 0) word.append(buf, (size_t)r);
            size_t nl = word.find('\n');
            if (r <= 0 || nl != std::string::npos || word.size() > 32) {
                input_open = false;
                if (nl != std::string::npos) word.erase(nl);
                if (r <= 0 && word.empty())
                    why = "the window closed without keep";
                else if (word == "keep") {
                    Log("kept the new display settings");
                    Tell("kept");
                    return 0;
                } else if (word == "revert")
                    why = "told to revert";
                else
                    why = "a wrong word: " + word.substr(0, 32);
            }
        }
    }

    // Once more, if the first pass left anything different (a server
    // that adjusted one step to another).
    bool ok = server.restore(record, &error);
    randr::Snapshot after;
    if (ok && server.record(&after, &error) && !(after == record)) ok = server.restore(record, &error);
    if (!ok) {
        Log("could not restore the display settings (" + why + "): " + error);
        Tell("failed: " + error);
        return 1;
    }
    Log("restored the display settings of before (" + why + ")");
    Tell("restored");
    XCloseDisplay(dpy);
    return 3;
}
