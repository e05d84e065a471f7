#include "backend.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../OS_SYSV.h"
#include "../Probe.h"
#include "sim/SimBackend.h"

const char *const MemDevice = "/dev/mem";

namespace {
const IoBackend *current = nullptr;
const IoBackend *tracer = nullptr;
const IoBackend *used = nullptr;  // what io_backend() gives: tracer or current
std::string loaded_board;  // the board file the sim backend holds, if any
}

const IoBackend *io_backend()
{
    if (used == nullptr)
        used = tracer ? tracer : io_backend_inner();
    return used;
}

const IoBackend *io_backend_inner()
{
    if (current == nullptr)
        current = &LinuxBackend;
    return current;
}

void set_io_backend(const IoBackend *backend)
{
    current = backend;
    used = nullptr;
}

void set_io_tracer(const IoBackend *backend)
{
    tracer = backend;
    used = nullptr;
}

int select_io_backend()
{
    const char *board = getenv("DPYTUNE_BOARD");
    if (board == nullptr || *board == '\0') {
        io_backend_inner();
        return 0;
    }
    // The same board stays loaded, so state a real machine would keep
    // between two probes (registers, the BIOS base) is kept too.
    if (current == &sim::SimBackend && loaded_board == board)
        return 0;
    std::string err;
    cardscan_reset();  // a new machine: nothing learnt on the last one holds
    if (!sim::load_board(board, &err)) {
        fprintf(stderr, "%s: %s\n", MyName, err.c_str());
        return -1;
    }
    loaded_board = board;
    set_io_backend(&sim::SimBackend);
    return 0;
}

void cardscan_reset()
{
    Bios_Base = 0;
    if (BIOS_fd != -1) {
        io_backend_inner()->mem_close(BIOS_fd);
        BIOS_fd = -1;
    }
}
