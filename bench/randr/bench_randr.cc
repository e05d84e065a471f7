// Apply's change against `xrandr --output DUMMY0 --mode MODE` for the same
// change, side by side in one run on Debian's Xorg with the dummy driver,
// and what the guardian's start adds.  Each round changes 800x600 to
// 1024x768 (a real mode switch with a larger screen) and back, untimed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "guard_client.h"
#include "live.h"
#include "randr.h"
#include "xorg_server.h"

extern char **environ;
using Clock = std::chrono::steady_clock;

namespace {

std::string display;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool SetMode(int w, int h) {
    Display *dpy = XOpenDisplay(display.c_str());
    if (!dpy) return false;
    bool ok;
    {
        randr::Server s(dpy);
        std::string error;
        ok = s.apply({{"DUMMY0", true, w, h, 0, 0, 0, 0, true}}, &error);
        if (!ok) fprintf(stderr, "bench_randr: %s\n", error.c_str());
    }
    XCloseDisplay(dpy);
    return ok;
}

double Xrandr() {
    std::vector<std::string> args = {"xrandr", "-display", display, "--output", "DUMMY0",
                                     "--mode", "1024x768"};
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto t0 = Clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, "xrandr", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int st;
    waitpid(pid, &st, 0);
    return Ms(t0, Clock::now());
}

}  // namespace

int main() {
    xorgtest::Xorg server({});
    if (!server.ok()) {
        printf("bench_randr: skipped: %s\n", server.why().c_str());
        return 0;
    }
    display = server.display();
    const std::string guard = DPYTUNE_GUARD;
    // The guardian's line per round is not the benchmark's output.
    int err = dup(2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    const int rounds = 41;
    std::vector<double> xr, apply, guard_start, live;
    for (int i = 0; i < rounds; i++) {
        // xrandr
        SetMode(800, 600);
        xr.push_back(Xrandr());
        // Apply's change: its own connection, the record, the change
        SetMode(800, 600);
        auto t0 = Clock::now();
        SetMode(1024, 768);
        apply.push_back(Ms(t0, Clock::now()));
        // the guardian's start, to its record
        SetMode(800, 600);
        {
            randr::GuardClient g;
            std::string error;
            auto g0 = Clock::now();
            if (!g.start(guard, display, 30, &error)) {
                dprintf(err, "bench_randr: %s\n", error.c_str());
                return 1;
            }
            guard_start.push_back(Ms(g0, Clock::now()));
            g.send("keep");
            g.wait_end(2000);
        }
        // the whole of what the window's Apply does before its dialog
        SetMode(800, 600);
        {
            randr::LiveChange c;
            std::string error;
            auto l0 = Clock::now();
            if (!c.begin(display, guard, 30, 1024, 768, 0, {}, &error)) {
                dprintf(err, "bench_randr: %s\n", error.c_str());
                return 1;
            }
            live.push_back(Ms(l0, Clock::now()));
            c.keep();
        }
    }
    dup2(err, 2);
    double x = Median(xr), a = Median(apply), g = Median(guard_start), l = Median(live);
    printf("median of %d changes 800x600 -> 1024x768 on the dummy Xorg:\n", rounds);
    printf("  xrandr --output DUMMY0 --mode 1024x768   %7.2f ms\n", x);
    printf("  Apply's change                           %7.2f ms\n", a);
    printf("  the guardian's start (to its record)     %7.2f ms\n", g);
    printf("  Apply with the guardian (before dialog)  %7.2f ms\n", l);
    printf("Apply's change / xrandr = %.2f (target: at most 1.2)\n", a / x);
    printf("the guardian adds %.2f ms (target: at most 20 ms)\n", l - a);
    return 0;
}
