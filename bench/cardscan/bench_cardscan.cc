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
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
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

void scan(benchmark::State &state, const std::string &path, bool plain_vga)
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
    for (auto _ : state) {
        // A fresh machine and driver state: every iteration is a first run,
        // BIOS search included.
        state.PauseTiming();
        cardscan_reset();
        sim::load_board(path, &err);
        state.ResumeTiming();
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
        bool plain = b == "vga-plain.board";
        benchmark::RegisterBenchmark(("cardscan/" + b.substr(0, b.size() - 6)).c_str(),
                                     [path, plain](benchmark::State &s) { scan(s, path, plain); })
            ->Unit(benchmark::kMicrosecond)
            // Each iteration reloads the board untimed; a fixed count keeps
            // the report of over a hundred boards to seconds.
            ->Iterations(50);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
