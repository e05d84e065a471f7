/*
 * Connects the probe's I/O interface to one simulated machine held in a global. Loading a board
 * fills that global; port calls then go to the machine, and memory mappings are handed out as
 * private copies. Before the first successful load, port reads give all ones, writes vanish, and
 * enabling or opening memory fails.
 */
#include "SimBackend.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

namespace sim {

namespace {

// Loaded boards: the machine refers to its description, so both live together.
struct Loaded {
    // Declared before the machine so that it is destroyed after it.
    BoardDescription board;
    Machine machine;
    std::vector<uint32_t> fault_hits;  // matching mappings seen, per fault
    // Live mappings: copies of the memory they show (nothing writes the
    // machine's memory after the board is built).
    std::vector<std::unique_ptr<uint8_t[]>> maps;
};
std::unique_ptr<Loaded> loaded;

// The memory device: one descriptor-like handle onto the machine's memory.
const int MemHandle = 0x5D00;
// A flag, not a count: one close ends access however many opens came before.
bool mem_open_flag = false;

int sim_enable()
{
    if (!loaded || loaded->machine.refuse_privilege)
        return -1;
    loaded->machine.privileged = true;
    return 0;
}

void sim_disable()
{
    if (loaded)
        loaded->machine.privileged = false;
}

unsigned sim_in(unsigned short port, int width)
{
    if (!loaded)
        return width == 1 ? 0xFF : width == 2 ? 0xFFFF : 0xFFFFFFFF;
    return loaded->machine.in(port, width);
}

void sim_out(unsigned short port, int width, unsigned value)
{
    if (loaded)
        loaded->machine.out(port, width, value);
}

int sim_mem_open(const char *)
{
    if (!loaded || loaded->board.fault_open) {
        errno = EACCES;
        return -1;
    }
    mem_open_flag = true;
    return MemHandle;
}

void sim_mem_close(int)
{
    mem_open_flag = false;
}

const void *sim_mem_map(int fd, size_t len, unsigned long offset)
{
    // The length is compared with the space left after the offset, so a huge len cannot wrap the
    // sum.
    if (!loaded || fd != MemHandle || !mem_open_flag || len == 0 || (offset & 0xFFF) ||
        offset >= Machine::PhysSize || len > Machine::PhysSize - offset)
        return nullptr;
    const auto &faults = loaded->board.fault_maps;
    for (size_t i = 0; i < faults.size(); i++)
        if (faults[i].addr == offset && faults[i].len == len &&
            loaded->fault_hits[i]++ >= faults[i].after)
            return nullptr;
    std::unique_ptr<uint8_t[]> copy(new uint8_t[len]);
    loaded->machine.read_phys(uint32_t(offset), copy.get(), len);
    loaded->maps.push_back(std::move(copy));
    return loaded->maps.back().get();
}

void sim_mem_unmap(const void *addr, size_t)
{
    if (!loaded)
        return;
    // Only the exact pointer that sim_mem_map returned matches; others are ignored.
    auto &maps = loaded->maps;
    for (auto it = maps.begin(); it != maps.end(); ++it)
        if (it->get() == addr) {
            maps.erase(it);
            return;
        }
}

void sim_sync()
{
    // Nothing to flush on a simulated machine.
}

}  // namespace

const IoBackend SimBackend = {
    "sim",        sim_enable,    sim_disable,   sim_in,        sim_out,
    sim_mem_open, sim_mem_close, sim_mem_map,   sim_mem_unmap, sim_sync,
};

// Builds the new board aside and swaps it in last, so a failure leaves the old one running.
// Success frees the old machine with its mappings, and pointers to them die.
bool load_board(const std::string &path, std::string *err)
{
    auto next = std::make_unique<Loaded>();
    if (!parse_board(path, &next->board, err))
        return false;
    if (!build_machine(next->board, &next->machine, err))
        return false;
    next->fault_hits.assign(next->board.fault_maps.size(), 0);
    loaded = std::move(next);
    mem_open_flag = false;
    return true;
}

Machine *current_machine()
{
    return loaded ? &loaded->machine : nullptr;
}

const BoardDescription *current_board()
{
    return loaded ? &loaded->board : nullptr;
}

}  // namespace sim
