// Runs cardscan on a board file in a child process, so every run starts with
// the state of a fresh program (the BIOS base, the chip flags), and reports
// what the driver returned and printed, which registers the probes left
// changed, and how much they touched the machine.
//
//   ScanRun r = scan_board(board("vga-plain.board"));
//   EXPECT_EQ(r.rc, 1); EXPECT_EQ(r.chipset, ""); EXPECT_TRUE(r.changed.empty());
#ifndef DPY_TESTS_CARDSCAN_HARNESS_H
#define DPY_TESTS_CARDSCAN_HARNESS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Path of a file in tests/cardscan/boards.
std::string board(const std::string &name);

struct ScanRun {
    int rc = 0;                    // cardscan's result (of the last run)
    // The result fields as text; "(null)" for a null pointer.  `*_table`
    // is true when the pointer is an entry of its name table.
    std::string chipset, coproc, ramdac;
    bool chipset_table = false, coproc_table = false, ramdac_table = false;
    int memory = 0;
    std::string out, err;          // standard output and error of all runs
    std::vector<std::string> changed;      // names of registers left changed
    std::vector<std::string> diff;         // the register-diff report lines
    uint64_t accesses = 0;                 // port accesses of the first run
    uint64_t unprivileged = 0;             // accesses without the I/O privilege
    std::vector<unsigned long> bios_reads; // ReadBIOS calls per run
    std::vector<int> bios_base;            // Bios_Base after each run
    bool privileged_after = false;         // privilege still held at the end
    std::map<unsigned, uint64_t> reads, writes;  // counts for the ports asked for
    std::string adapter, second_adapter;   // cardscan_adapter() etc., "(null)"
    std::vector<std::string> trail;        // with explain: the trail of all runs
    bool crashed = false;
    std::string failure;                   // harness-level failure
};

// Runs cardscan `runs` times on the board in one child process; with
// `explain`, recording the trail.
ScanRun scan_board(const std::string &path, int runs = 1,
                   const std::vector<unsigned> &ports = {}, bool explain = false);

// "a, b, c" for messages.
std::string join(const std::vector<std::string> &v);

// A board name as a test name: every character but letters and digits is '_'.
std::string test_name(std::string name);

#endif
