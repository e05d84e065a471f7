// A full cardscan on every test board: port accesses, BIOS reads and time on
// the simulated machine, checked against the bounds the probe must keep.
//   port_accesses     all port reads and writes of one scan
//   bios_reads        ReadBIOS calls of one scan (the BIOS search included)
//   herc_status_reads reads of 0x3BA (bound: 1 + 65,536 while watching the
//                     retrace bit, 1 for the model)
//   engine_reads      reads of the Mach engine status 0x9AE8 (bound: 100,000
//                     per wait, at most 8 waits: 4 in the probe, 4 in the
//                     memory function)
//   of_limit          plain colour VGA only: port_accesses / 2,000 (must be < 1)
//   scan_us           microseconds of the fastest scan of the run
//   accesses_ratio,   port accesses and time of one scan (trace off) against
//   time_ratio        the figures before the trace of --explain went into the
//                     helpers (before.txt); a summary line follows the table.
//                     The times are of this machine: on a shared one, take
//                     the least of a few runs
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Probe.h"
#include "board_files.h"
#include "backend/backend.h"
#include "backend/sim/SimBackend.h"

namespace {

const uint64_t HercBound = 65538;
const uint64_t EngineBound = 8 * 100000;
const uint64_t PlainVgaLimit = 2000;

// before.txt: board, port accesses, microseconds of the fastest scan.
struct Before {
    double accesses, micros;
};
std::map<std::string, Before> load_before()
{
    std::map<std::string, Before> out;
    std::ifstream in(DPY_BENCH_BEFORE);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string board;
        Before b;
        if (!line.empty() && line[0] != '#' && words >> board >> b.accesses >> b.micros)
            out[board] = b;
    }
    return out;
}
const std::map<std::string, Before> before = load_before();

// Ratios of the boards that before.txt has, for the summary.
std::vector<double> access_ratios, time_ratios;

void scan(benchmark::State &state, const std::string &path, const std::string &name,
          bool plain_vga)
{
    std::string err;
    if (!sim::load_board(path, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    set_io_backend(&sim::SimBackend);
    // Probe output would drown the report.
    FILE *devnull = fopen("/dev/null", "w");
    int saved_out = dup(1), saved_err = dup(2);
    fflush(stdout);
    dup2(fileno(devnull), 1);
    dup2(fileno(devnull), 2);

    uint64_t accesses = 0, herc = 0, engine = 0;
    unsigned long bios = 0;
    int rc = 0;
    // The fastest scan: each one starts on a fresh board, and the least time
    // is the one that other work on the machine did not stretch.
    std::chrono::steady_clock::duration fastest = std::chrono::steady_clock::duration::max();
    for (auto _ : state) {
        // A fresh machine and driver state: every iteration is a first run,
        // BIOS search included.
        state.PauseTiming();
        cardscan_reset();
        sim::load_board(path, &err);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        sim::Machine *m = sim::current_machine();
        m->reset_counters();
        unsigned long b0 = ReadBIOS_calls;
        ProbeResult r;
        rc = cardscan(&r);
        benchmark::DoNotOptimize(r);
        accesses = m->accesses();
        herc = m->reads_of(0x3BA);
        engine = m->reads_of(0x9AE8);
        bios = ReadBIOS_calls - b0;
        fastest = std::min(fastest, std::chrono::steady_clock::now() - t0);
    }
    fflush(stdout);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    fclose(devnull);

    state.counters["port_accesses"] = double(accesses);
    state.counters["bios_reads"] = double(bios);
    state.counters["herc_status_reads"] = double(herc);
    state.counters["engine_reads"] = double(engine);
    state.counters["result"] = rc;
    if (plain_vga)
        state.counters["of_limit"] = double(accesses) / PlainVgaLimit;
    double micros =
        state.iterations() > 0 ? std::chrono::duration<double, std::micro>(fastest).count() : 0;
    state.counters["scan_us"] = micros;
    auto b = before.find(name);
    if (b != before.end() && state.iterations() > 0) {
        // A run that fails before the first port (no BIOS) has 0 both times.
        double ar = b->second.accesses > 0 ? double(accesses) / b->second.accesses
                                           : accesses == 0 ? 1.0 : HUGE_VAL;
        state.counters["accesses_ratio"] = ar;
        double tr = micros / b->second.micros;
        state.counters["time_ratio"] = tr;
        access_ratios.push_back(ar);
        time_ratios.push_back(tr);
    }
    if (herc > HercBound)
        state.SkipWithError("Hercules status polled past its bound");
    else if (engine > EngineBound)
        state.SkipWithError("engine status polled past its bound");
    else if (plain_vga && accesses >= PlainVgaLimit)
        state.SkipWithError("plain VGA scan took 2,000 port accesses or more");
}


}  // namespace

int main(int argc, char **argv)
{
    for (const std::string &b : board_files(DPY_BOARDS_DIR)) {
        std::string path = std::string(DPY_BOARDS_DIR) + "/" + b;
        std::string name = b.substr(0, b.size() - 6);
        bool plain = b == "vga-plain.board";
        benchmark::RegisterBenchmark(
            ("cardscan/" + name).c_str(),
            [path, name, plain](benchmark::State &s) { scan(s, path, name, plain); })
            ->Unit(benchmark::kMicrosecond)
            // Each iteration reloads the board untimed; a fixed count keeps
            // the report of over a hundred boards to seconds.
            ->Iterations(50);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!access_ratios.empty()) {
        double lo = access_ratios[0], hi = access_ratios[0], logs = 0;
        for (double r : access_ratios) {
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        for (double r : time_ratios)
            logs += std::log(r);
        fprintf(stderr, "trace off, against before.txt (%zu boards): port accesses x%.3f to x%.3f, "
               "time x%.3f (geometric mean)\n",
               access_ratios.size(), lo, hi, std::exp(logs / double(time_ratios.size())));
    }
    return 0;
}
