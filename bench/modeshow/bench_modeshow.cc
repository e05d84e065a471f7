// The drawing of one mode test (from the module's initialisation to just
// before the hold) with the software module at 1280 x 1024 x 32 and
// MODESHOW_DEMO=1000, against one memset of a frame buffer of that size.
// Target: the drawing costs at most 40 memsets.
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
std::string config_path;

void write_config()
{
    char dir[] = "/tmp/bench-modeshow-XXXXXX";
    config_path = std::string(mkdtemp(dir)) + "/Quorconfig";
    FILE *f = fopen(config_path.c_str(), "w");
    fprintf(f,
            "DEFINE SCREEN 0\n"
            "        chipset = BENCH\n"
            "         memory = 8192\n"
            "          class = VGA256\n"
            "          model = BENCH\n"
            "     vendor_lib = libdpysoft.so\n"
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
            " info2vendorlib = \"png=none\"\n"
            "         vendor = \"Bench\"\n"
            "     configfile = bench.vinfo\n"
            "END\n",
            kW, kH, kW, kH);
    fclose(f);
}

double now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double draw_once()
{
    if (testmode(config_path.data()) != 1) {
        fprintf(stderr, "bench_modeshow: the test did not complete\n");
        exit(1);
    }
    return modeshow_last_draw_seconds;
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
        state.SetIterationTime(draw_once());
}
BENCHMARK(BM_Drawing)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    modeshow_hold_seconds = 0;
    write_config();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Side by side in one run: alternate the two and compare medians.
    std::vector<double> draw, fill;
    for (int i = 0; i < 15; ++i) {
        draw.push_back(draw_once());
        fill.push_back(memset_once(i));
    }
    // The memset right after a drawing finds a cold cache; the warm figure
    // (many memsets in a row) is printed as well.
    std::vector<double> warm;
    for (int i = 0; i < 200; ++i)
        warm.push_back(memset_once(i));
    double ratio = median(draw) / median(fill);
    printf("modeshow drawing %.3f ms, memset %.3f ms side by side: ratio %.1f (target at most 40)\n",
           median(draw) * 1e3, median(fill) * 1e3, ratio);
    printf("against a warm memset (%.3f ms): ratio %.1f\n", median(warm) * 1e3, median(draw) / median(warm));
    unlink(config_path.c_str());
    rmdir(config_path.substr(0, config_path.rfind('/')).c_str());
    return 0;
}
