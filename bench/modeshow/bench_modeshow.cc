// The drawing of one mode test (from the module's initialisation to just
// before the hold) at 1280 x 1024 x 32 and MODESHOW_DEMO=1000, against one
// memset of a frame buffer of that size, with the software module and with
// the mode-setting module (drawing into a memory mapping of its dumb
// buffer's size, as where no DRM device exists).  Target: the drawing
// costs at most 40 memsets.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "mode_test.h"

namespace {

constexpr int kW = 1280, kH = 1024;
std::string dir;

// A configuration for the module with its settings; returns the path.
std::string write_config(const char *name, const char *vendor_lib, const char *settings)
{
    std::string path = dir + "/" + name;
    FILE *f = fopen(path.c_str(), "w");
    fprintf(f,
            "DEFINE SCREEN 0\n"
            "        chipset = BENCH\n"
            "         memory = 8192\n"
            "          class = VGA256\n"
            "          model = BENCH\n"
            "     vendor_lib = %s\n"
            "   virtual_size = %dx%d\n"
            "   display_size = %dx%d\n"
            "         visual = TrueColor\n"
            "       fb_depth = 32\n"
            "         device = /dev/console\n"
            "        monitor = MULTISYNC_75\n"
            "   monitor_size = 17x13\n"
            "   refresh_rate = 75\n"
            "  monitor_specs = NONE\n"
            "  info2classlib = #\n"
            " info2vendorlib = \"%s\"\n"
            "         vendor = \"Bench\"\n"
            "     configfile = bench.vinfo\n"
            "END\n",
            vendor_lib, kW, kH, kW, kH, settings);
    fclose(f);
    return path;
}

std::string soft_config, kms_config;

double now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double draw_once(std::string &config_path)
{
    ModeTestOptions o = modeshow_default_options();
    o.hold_seconds = 0;
    ModeTestOutcome r = run_mode_test(config_path.c_str(), &o);
    if (r.status != 1) {
        fprintf(stderr, "bench_modeshow: the test did not complete\n");
        exit(1);
    }
    return r.draw_seconds;
}

std::vector<uint32_t> frame(static_cast<size_t>(kW) * kH);

double memset_once(int round)
{
    double t = now();
    memset(frame.data(), round & 0xFF, frame.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
    return now() - t;
}

void BM_Drawing(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(draw_once(soft_config));
}
BENCHMARK(BM_Drawing)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DrawingKms(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(draw_once(kms_config));
}
BENCHMARK(BM_DrawingKms)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Memset(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state)
        state.SetIterationTime(memset_once(++round));
}
BENCHMARK(BM_Memset)->UseManualTime()->Unit(benchmark::kMillisecond);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    setenv("DPYTUNE_CONSOLE", "sim", 1);
    setenv("MODESHOW_DEMO", "1000", 1);
    dpy::sim_console().configure("");
    char tmpl[] = "/tmp/bench-modeshow-XXXXXX";
    dir = mkdtemp(tmpl);
    soft_config = write_config("soft", "libdpysoft.so", "png=none");
    kms_config = write_config("kms", "libdpykms.so", "scanout=memory");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Side by side in one run: alternate the drawing and the memset and
    // compare medians.
    std::vector<double> soft, kms, fill;
    for (int i = 0; i < 15; ++i) {
        soft.push_back(draw_once(soft_config));
        fill.push_back(memset_once(i));
        kms.push_back(draw_once(kms_config));
        fill.push_back(memset_once(i));
    }
    // The memset right after a drawing finds a cold cache; the warm figure
    // (many memsets in a row) is printed as well.
    std::vector<double> warm;
    for (int i = 0; i < 200; ++i)
        warm.push_back(memset_once(i));
    const double m = median(fill), w = median(warm);
    printf("modeshow drawing %.3f ms, memset %.3f ms side by side: ratio %.1f (target at most 40)\n",
           median(soft) * 1e3, m * 1e3, median(soft) / m);
    printf("mode-setting module into a dumb-buffer-sized mapping: drawing %.3f ms: ratio %.1f (target at most 40)\n",
           median(kms) * 1e3, median(kms) / m);
    printf("against a warm memset (%.3f ms): ratio %.1f, mode-setting module %.1f\n", w * 1e3, median(soft) / w,
           median(kms) / w);
    unlink(soft_config.c_str());
    unlink(kms_config.c_str());
    rmdir(dir.c_str());
    return 0;
}
