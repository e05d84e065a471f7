// The drawing of one mode test (from the module's initialisation to just
// before the hold) at 1280 x 1024 x 32 and MODESHOW_DEMO=1000, with the
// software module and with the mode-setting module, against the
// memory-bandwidth limit: a warm memset of as many bytes as the test
// stores into the frame (counted by the software module; both modules
// draw the same picture).  Target: the drawing costs at most 3 times that.
//
// Where no DRM device exists the mode-setting module draws into a shared
// mapping of a dumb buffer's size, here of two kinds:
// - a file in memory standing for the board's video memory: its pages are
//   there before the test (and hold the last test's picture), as a dumb
//   buffer's are in a board's memory; the module maps and clears it;
// - fresh pages, as a driver gives that takes a dumb buffer's memory from
//   the kernel's page allocator when the buffer is made: the kernel's
//   work to allocate, zero and later free them adds to the test.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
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

std::string soft_config, kms_config, kms_fresh_config;
std::string memory_file; // the board's memory for kms_config

double now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double last_init = 0; // of the last draw_once: the module's initialisation

double draw_once(std::string &config_path)
{
    ModeTestOptions o = modeshow_default_options();
    o.hold_seconds = 0;
    ModeTestOutcome r = run_mode_test(config_path.c_str(), &o);
    if (r.status != 1) {
        fprintf(stderr, "bench_modeshow: the test did not complete\n");
        exit(1);
    }
    last_init = r.init_seconds;
    return r.draw_seconds;
}

std::vector<uint32_t> frame(static_cast<size_t>(kW) * kH);
uint64_t written = 0; // bytes one test stores into the frame

// The bytes the whole test stores, as the software module counts them.
uint64_t count_written()
{
    std::string count = dir + "/count";
    std::string config = write_config("count", "libdpysoft.so", ("png=none,count=" + count).c_str());
    draw_once(config);
    unsigned long long n = 0;
    FILE *f = fopen(count.c_str(), "r");
    if (!f || fscanf(f, "%llu", &n) != 1 || n == 0) {
        fprintf(stderr, "bench_modeshow: the software module counted nothing\n");
        exit(1);
    }
    fclose(f);
    unlink(count.c_str());
    unlink(config.c_str());
    return n;
}

// memset over the frame until as many bytes as the test writes are stored.
double memset_written(int round)
{
    const size_t frame_bytes = frame.size() * sizeof(uint32_t);
    double t = now();
    for (uint64_t left = written; left > 0;) {
        size_t n = left < frame_bytes ? static_cast<size_t>(left) : frame_bytes;
        memset(frame.data(), round & 0xFF, n);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
        left -= n;
    }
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

void BM_DrawingKmsFreshPages(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(draw_once(kms_fresh_config));
}
BENCHMARK(BM_DrawingKmsFreshPages)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MemsetOfTheBytesWritten(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state)
        state.SetIterationTime(memset_written(++round));
}
BENCHMARK(BM_MemsetOfTheBytesWritten)->UseManualTime()->Unit(benchmark::kMillisecond);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The board's memory: a file of one dumb buffer's size (pitch in 64-byte
// steps), its pages written once, in /dev/shm where there is one.
std::string make_memory_file()
{
    std::string path = dir + "/vram";
    const size_t len = static_cast<size_t>((kW * 4 + 63) / 64 * 64) * kH;
    FILE *f = fopen(path.c_str(), "w");
    std::vector<char> zeros(len);
    if (!f || fwrite(zeros.data(), 1, len, f) != len || fclose(f) != 0) {
        fprintf(stderr, "bench_modeshow: cannot write %s\n", path.c_str());
        exit(1);
    }
    chmod(path.c_str(), 0600);
    return path;
}

void print_line(const char *what, const std::vector<double> &t, const std::vector<double> &init, double m)
{
    const double d = median(t), i = median(init), least = *std::min_element(t.begin(), t.end());
    printf("%s: drawing %.3f ms: ratio %.2f (target at most 3; the least run %.2f); of it %.3f ms the module's "
           "initialisation, the rest %.2f times the memset\n",
           what, d * 1e3, d / m, least / m, i * 1e3, (d - i) / m);
}

} // namespace

int main(int argc, char **argv)
{
    setenv("DPYTUNE_CONSOLE", "sim", 1);
    setenv("MODESHOW_DEMO", "1000", 1);
    dpy::sim_console().configure("");
    char shm[] = "/dev/shm/bench-modeshow-XXXXXX";
    char tmp[] = "/tmp/bench-modeshow-XXXXXX";
    const char *made = mkdtemp(shm);
    dir = made ? made : mkdtemp(tmp);
    memory_file = make_memory_file();
    soft_config = write_config("soft", "libdpysoft.so", "png=none");
    kms_config = write_config("kms", "libdpykms.so", ("scanout=memory,memory=" + memory_file).c_str());
    kms_fresh_config = write_config("kms-fresh", "libdpykms.so", "scanout=memory");
    written = count_written();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Side by side in one run: the drawings alternated; the memsets warm,
    // many in a row.
    std::vector<double> soft, kms, fresh, soft_init, kms_init, fresh_init, fill;
    for (int i = 0; i < 15; ++i) {
        soft.push_back(draw_once(soft_config));
        soft_init.push_back(last_init);
        kms.push_back(draw_once(kms_config));
        kms_init.push_back(last_init);
        fresh.push_back(draw_once(kms_fresh_config));
        fresh_init.push_back(last_init);
    }
    for (int i = 0; i < 40; ++i)
        fill.push_back(memset_written(i));
    const double m = median(fill);
    const double frame_bytes = static_cast<double>(frame.size() * sizeof(uint32_t));
    printf("the test stores %.1f MB (%.1f frames); a warm memset of as many bytes: %.3f ms\n",
           static_cast<double>(written) / 1e6, static_cast<double>(written) / frame_bytes, m * 1e3);
    print_line("software module", soft, soft_init, m);
    print_line("mode-setting module into the board's memory", kms, kms_init, m);
    print_line("mode-setting module into fresh pages", fresh, fresh_init, m);
    for (const std::string &f : {soft_config, kms_config, kms_fresh_config, memory_file})
        unlink(f.c_str());
    rmdir(dir.c_str());
    return 0;
}
