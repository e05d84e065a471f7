// Every board in boards/ (the chip boards included): it loads, the probe
// holds the I/O privilege only while it runs, keeps the polling bounds, and
// leaves no register changed but the few the probes are known to leave:
// SR06 (Cirrus memory sizing), CR34 (WD 90C20/20A/22), the pixel mask
// (Width8Check), 0x217A (Tseng W32 identification index), 0x8EE8 (Mach
// engine pattern writes) and 0x92E8 (8514/A pattern test).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board_files.h"
#include "harness.h"

namespace {

TEST(AllBoards, ProbesRestoreRegistersAndKeepTheirBounds)
{
    const std::set<std::string> may_stay = {"SR06", "CR34", "DAC.mask", "0x217A", "0x8EE8",
                                           "0x92E8"};
    std::vector<std::string> names = board_files(DPY_BOARDS_DIR);
    ASSERT_GT(names.size(), 30u);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        ScanRun r = scan_board(board(name), 1, {0x3BA, 0x9AE8});
        ASSERT_EQ(r.failure, "");
        for (const std::string &d : r.diff)
            EXPECT_TRUE(may_stay.count(d.substr(0, d.find(' ')))) << "left changed: " << d;
        EXPECT_EQ(r.unprivileged, 0u);
        EXPECT_FALSE(r.privileged_after);
        EXPECT_LE(r.reads[0x3BA], 65538u);
        EXPECT_LE(r.reads[0x9AE8], 8u * 100000u);
        if (r.rc == 1) {
            EXPECT_TRUE(r.chipset_table);
            EXPECT_EQ(r.out.rfind("\n", 0), 0u) << "the driver's lines start with a newline";
        }
    }
}

}  // namespace
