// Start-up of dpytune, from exec to its shell's window mapped, on the sample
// X home with a simulated board, against a minimal Motif program (a shell
// with one label) in the same run.  Targets: at most 1.3 times its time and
// 1.3 times its peak memory.  The window reads no compose table (it takes
// digits only); the minimal program reads its locale's, so it also runs
// without one, to show what the window itself costs.
#include "testx.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

struct Run {
    double seconds;
    long peak_kb;
    double cpu_seconds;  // user + system, up to the kill just after the map
};

Display *dpy;
std::vector<Run> runs[3];   // 0 dpytune, 1 minimal, 2 minimal without a compose table

// Starts argv, waits for a top-level window to be mapped, ends the program
// and reads its peak resident size.
Run StartAndMap(const std::vector<std::string> &args, bool no_compose = false) {
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, True);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (no_compose) setenv("XCOMPOSEFILE", "/dev/null", 1);
        std::vector<char *> argv;
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    double seconds = -1;
    while (seconds < 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        // Motif's drag window (override-redirect, off screen) is mapped
        // by the first program that registers a drop site; it is not the
        // program's window.
        if (ev.type == MapNotify && ev.xmap.event == DefaultRootWindow(dpy) &&
            !ev.xmap.override_redirect)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    kill(pid, SIGKILL);
    int status;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    double cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
                 1e-6 * (double)(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
    return {seconds, ru.ru_maxrss, cpu};
}

const std::vector<std::string> programs[2] = {{DPYBENCH_BIN_DIR "/dpytune"},
                                              {DPYBENCH_MINIMAL}};

void BM_StartToMapped(benchmark::State &state, int which) {
    for (auto _ : state) {
        Run r = StartAndMap(programs[which]);
        runs[which].push_back(r);
        state.SetIterationTime(r.seconds);
        state.counters["peak_kB"] = (double)r.peak_kb;
    }
}
BENCHMARK_CAPTURE(BM_StartToMapped, dpytune, 0)
    ->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToMapped, minimal_motif, 1)
    ->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

double QuantileSeconds(std::vector<Run> v, double q) {
    std::sort(v.begin(), v.end(), [](const Run &a, const Run &b) { return a.seconds < b.seconds; });
    return v[(size_t)(q * (double)(v.size() - 1) + 0.5)].seconds;
}
double MedianSeconds(const std::vector<Run> &v) { return QuantileSeconds(v, 0.5); }
double MedianCpu(std::vector<Run> v) {
    std::sort(v.begin(), v.end(),
              [](const Run &a, const Run &b) { return a.cpu_seconds < b.cpu_seconds; });
    return v[v.size() / 2].cpu_seconds;
}
long MaxPeak(const std::vector<Run> &v) {
    long m = 0;
    for (const Run &r : v) m = std::max(m, r.peak_kb);
    return m;
}

}  // namespace

int main(int argc, char **argv) {
    testx::Xvfb server(false);
    if (!server.ok()) {
        fprintf(stderr, "bench_gui: cannot start Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QUORHOME", DPYBENCH_XHOME, 1);
    setenv("DPYTUNE_BOARD", DPYBENCH_BOARD, 1);
    setenv("XAPPLRESDIR", DPYBENCH_APP_DEFAULTS "/", 1);
    dpy = XOpenDisplay(server.display().c_str());
    if (!dpy) return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratios from pairs run one after the other, so that both programs
    // meet the same state of the machine and the server.
    for (std::vector<Run> &r : runs) r.clear();
    for (int i = 0; i < 41; i++)
        for (int which : {0, 1, 2})
            runs[which].push_back(StartAndMap(programs[which == 2 ? 1 : which], which == 2));

    // Two views of the same pairs: the medians, and the fastest quarter of
    // each program's runs (what is left when the machine's other load
    // stays out of the way).  The target holds when both are within it.
    double t = MedianSeconds(runs[0]) / MedianSeconds(runs[1]);
    double tq = QuantileSeconds(runs[0], 0.25) / QuantileSeconds(runs[1], 0.25);
    double m = (double)MaxPeak(runs[0]) / (double)MaxPeak(runs[1]);
    printf("dpytune start-up to mapped window: %.2f times the minimal Motif program's time "
           "(%.2f over the fastest quarter of the runs; target at most 1.3), "
           "%.2f times its peak memory (target at most 1.3)\n", t, tq, m);
    printf("medians: dpytune %.1f ms (cpu %.1f ms), minimal %.1f ms (cpu %.1f ms); "
           "peaks: dpytune %ld kB, minimal %ld kB\n",
           1e3 * MedianSeconds(runs[0]), 1e3 * MedianCpu(runs[0]), 1e3 * MedianSeconds(runs[1]),
           1e3 * MedianCpu(runs[1]), MaxPeak(runs[0]), MaxPeak(runs[1]));
    printf("without its compose table the minimal program takes %.1f ms: dpytune is %.2f times that\n",
           1e3 * MedianSeconds(runs[2]), MedianSeconds(runs[0]) / MedianSeconds(runs[2]));
    printf("ratio time=%.3f time_fastest_quarter=%.3f memory=%.3f\n", t, tq, m);
    XCloseDisplay(dpy);
    return 0;
}
