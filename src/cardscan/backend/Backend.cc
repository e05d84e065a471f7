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
std::string loaded_board;  // the board file the sim backend holds, if any
}

const IoBackend *io_backend()
{
    if (current == nullptr)
        current = &LinuxBackend;
    return current;
}

void set_io_backend(const IoBackend *backend)
{
    current = backend;
}

int select_io_backend()
{
    const char *board = getenv("DPYTUNE_BOARD");
    if (board == nullptr || *board == '\0') {
        if (current == nullptr)
            current = &LinuxBackend;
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
    current = &sim::SimBackend;
    return 0;
}

void cardscan_reset()
{
    Bios_Base = 0;
    if (BIOS_fd != -1) {
        io_backend()->mem_close(BIOS_fd);
        BIOS_fd = -1;
    }
}
