// Arbitrary simulated-board files: the reader, the machine built from what
// it accepts, and the outputs it describes.
#include "harness.h"

#include "backend/sim/Board.h"
#include "backend/sim/Machine.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dpyfuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = dpyfuzz::sandbox() + "/fuzz.board";
    dpyfuzz::put_file(path, data, size);
    sim::BoardDescription board;
    std::string err;
    if (!sim::parse_board(path, &board, &err)) {
        if (err.empty())
            abort(); // a refusal always says why
        return 0;
    }
    sim::Machine machine;
    sim::build_machine(board, &machine, &err);
    // Each output's EDID read and its modes ordered, as cardscan shows them.
    for (const ProbeOutput &o : sim::board_outputs(board))
        if (o.modes.size() > 1 && o.modes[1].preferred && !o.modes[0].preferred)
            abort();  // the preferred come first
    return 0;
}
