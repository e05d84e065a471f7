// The simulated PC as an I/O backend.
#ifndef DPY_SIM_SIMBACKEND_H
#define DPY_SIM_SIMBACKEND_H

#include <string>

#include "../backend.h"
#include "Board.h"
#include "Machine.h"

namespace sim {

extern const IoBackend SimBackend;

// Loads a board file into a fresh machine that the backend then drives;
// false with a reason in *err (the previous machine stays).
bool load_board(const std::string &path, std::string *err);
// The machine of the last load_board, or null.
Machine *current_machine();
// The description that machine was built from, or null.
const BoardDescription *current_board();

}  // namespace sim

#endif
