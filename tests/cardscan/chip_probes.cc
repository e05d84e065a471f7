// The chipset and coprocessor probes on one simulated board per chip id:
// the whole result, and exactly which registers the probes left changed
// (every probe that ran before the match restored what it touched; the few
// registers the probes leave changed on purpose must show up).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Probe.h"
#include "backend/backend.h"
#include "backend/sim/SimBackend.h"
#include "board_files.h"
#include "harness.h"

namespace {

const char *const Null = "(null)";
const char *const Generic = "Generic 8-bit pseudo-color";
const char *const Bt485 = "BrookTree Bt485 24-bit TrueColor DAC w/cursor,pixel-interleave";
const char *const Bt484 = "BrookTree Bt484 24-bit TrueColor DAC";
const char *const CirrusDac = "Cirrus Logic Built-in 15/16/24-bit DAC";

struct Case {
    const char *board;  // without "chip-" and ".board"
    const char *chipset, *coproc;
    int memory;
    const char *ramdac;
    std::vector<std::string> changed;  // registers left changed, in name order
    const char *err = "";
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << "chip-" << c.board << ".board";
}

// Not recognised: the walk ends with a plain VGA and no RAMDAC probe.
Case unknown(const char *b, const char *err = "")
{
    return {b, "", Null, -1, Null, {}, err};
}

const std::vector<Case> &cases()
{
    static const std::vector<Case> c = {
        // Tseng: an ET3000 has no CR 37, so the floating bus reads as 2 MB.
        {"tseng-et3000", "Tseng ET3000", Null, 2048, Generic, {}},
        {"tseng-et4000", "Tseng ET4000", Null, 2048, Generic, {}},
        {"tseng-et4000-1m", "Tseng ET4000", Null, 1024, Generic, {}},
        {"tseng-et4000-mono", "Tseng ET4000", Null, 512, Generic, {}},
        {"tseng-w32", "Tseng ET4000/W32", Null, -1, Generic, {"0x217A"}},
        {"tseng-w32i", "Tseng ET4000/W32i", Null, -1, Generic, {"0x217A"}},
        {"tseng-w32i-b", "Tseng ET4000/W32i Revision B", Null, -1, Generic, {"0x217A"}},
        {"tseng-w32p-a", "Tseng ET4000/W32p Revision A", Null, -1, Generic, {"0x217A"}},
        {"tseng-w32p-b", "Tseng ET4000/W32p Revision B", Null, -1, Generic, {"0x217A"}},
        {"tseng-w32p-c", "Tseng ET4000/W32p Revision C", Null, -1, Generic, {"0x217A"}},

        // WD / Paradise; the 90C2x path leaves CR 34 at 0xA6 unless CR 32 reads non-zero.
        // No board is a 90C10: that answer needs an SR 10 whose eight bits all
        // take 0 and 1 but whose bit 2 alone does not.
        {"wd-pvga1", "WD/Paradise PVGA1", Null, -1, Generic, {}},
        {"wd-90c00", "WD/Paradise 90C00", Null, -1, Generic, {}},
        {"wd-90c11", "WD/Paradise 90C11", Null, -1, Generic, {}},
        {"wd-90c20", "WD/Paradise 90C20", Null, -1, Generic, {"CR34"}},
        {"wd-90c20a", "WD/Paradise 90C20A", Null, -1, Generic, {"CR34"}},
        {"wd-90c22", "WD/Paradise 90C22", Null, -1, Generic, {"CR34"}},
        {"wd-90c22-panel", "WD/Paradise 90C22", Null, -1, Generic, {}},
        {"wd-90c24", "WD/Paradise 90C24", Null, -1, Generic, {}},
        {"wd-90c26", "WD/Paradise 90C26", Null, -1, Generic, {}},
        {"wd-90c30", "WD/Paradise 90C30", Null, -1, Generic, {}},
        {"wd-90c31", "WD/Paradise 90C31", Null, -1, Generic, {}},

        // Trident: the version byte; 0x04 and 0x13 are both an 8900C.
        {"trident-unknown", "Trident (chipset unknown)", Null, 1024, Generic, {}},
        {"trident-8800br", "Trident 8800BR", Null, 512, Generic, {}},
        {"trident-8800cs", "Trident 8800CS", Null, 512, Generic, {}},
        {"trident-8900b", "Trident 8900B", Null, 1024, Generic, {}},
        {"trident-8900c", "Trident 8900C", Null, 1024, Generic, {}},
        {"trident-8900c-13", "Trident 8900C", Null, 768, Generic, {}},
        {"trident-8900cl", "Trident 8900CL", Null, 1024, Generic, {}},
        {"trident-9000", "Trident 9000", Null, 512, Generic, {}},
        {"trident-lcd9100", "Trident LCD9100", Null, 1024, Generic, {}},
        {"trident-lx9200", "Trident LX9200", Null, 256, Generic, {}},

        // Cirrus: CirrusMemory leaves the extensions unlocked (SR 06).
        {"cirrus-5420", "Cirrus CL-GD5420", Null, 512,
         "Cirrus Logic Built-in 8-bit pseudo-color DAC", {"SR06"}},
        {"cirrus-5422", "Cirrus CL-GD5422", Null, 1024, CirrusDac, {"SR06"}},  // CR 27 0x8D
        {"cirrus-5424", "Cirrus CL-GD5424", Null, 1024, CirrusDac, {"SR06"}},
        {"cirrus-5426", "Cirrus CL-GD5426", Null, 1024, CirrusDac, {"SR06"}},
        {"cirrus-5428", "Cirrus CL-GD5428", Null, 2048, CirrusDac, {"SR06"}},
        {"cirrus-5429", "Cirrus CL-GD5429", Null, 256, CirrusDac, {"SR06"}},
        {"cirrus-5430", "Cirrus CL-GD5430", Null, 1024, CirrusDac, {"SR06"}},
        {"cirrus-5434", "Cirrus CL-GD5434", Null, 2048, CirrusDac, {"SR06"}},
        unknown("cirrus-mono"),

        // ATI by its BIOS; without an engine no coprocessor is found.
        {"ati-unknown", "ATI ", Null, -1, Generic, {}},
        {"ati-18800", "ATI 18800", Null, -1, Generic, {}},
        {"ati-18800-1", "ATI 18800-1", Null, -1, Generic, {}},
        {"ati-28800-2", "ATI 28800-2", Null, -1, Generic, {}},
        {"ati-28800-4", "ATI 28800-4", Null, -1, Generic, {}},
        {"ati-28800-5", "ATI 28800-5", Null, -1, Generic, {}},
        {"ati-28800-a", "ATI 28800-A", Null, -1, "ATI 68830/75 15/16/24-bit DAC", {}},
        {"ati-28800-c", "ATI 28800-C", Null, -1, Generic, {}},
        unknown("ati-not31"),

        // NCR: SR 08 bits 4-7.
        {"ncr-77c22", "NCR 77C22", Null, -1, Generic, {}},
        {"ncr-77c21", "NCR 77C21", Null, -1, Generic, {}},
        {"ncr-77c22e", "NCR 77C22E", Null, -1, Generic, {}},
        {"ncr-77c22e-plus", "NCR 77C22E+", Null, -1, Generic, {}},
        {"ncr-77c22e-plus-f", "NCR 77C22E+", Null, -1, Generic, {}},
        {"ncr-unknown", "NCR (chipset unknown)", Null, -1, Generic, {}},
        {"ncr-unknown-7", "NCR (chipset unknown)", Null, -1, Generic, {}},

        // S3: CR 30, CR 36 for the 801/805, CR 2E for the 0xE1 parts.
        {"s3-unknown", "S3 (chipset unknown)", Null, 1024, Generic, {}},
        {"s3-unknown-8x", "S3 (chipset unknown)", Null, 1024, Generic, {}},
        {"s3-911", "S3 86C911", Null, 1024, Generic, {}},
        {"s3-924", "S3 86C924", Null, 1024, Generic, {}},
        {"s3-801-ab", "S3 86C801, A or B-step", Null, 1024, Generic, {}},
        {"s3-801-c", "S3 86C801, C-step", Null, 1024, Generic, {}},
        {"s3-801-d", "S3 86C801, D-step", Null, 2048, Generic, {}},
        {"s3-805-ab", "S3 86C805, A or B-step", Null, 1024, Generic, {}},
        {"s3-805-c", "S3 86C805, C-step", Null, 2048, Generic, {}},
        {"s3-805-d", "S3 86C805, D-step", Null, 1024, Generic, {}},
        {"s3-80x-unknown", "S3 (chipset unknown)", Null, 1024, Generic, {}},
        {"s3-80x-bus2", "S3 (chipset unknown)", Null, 1024, Generic, {}},
        {"s3-928-abcd", "S3 86C928, A,B,C, or D-step", Null, 1024, Generic, {}},
        {"s3-928-e", "S3 86C928, E-step", Null, 2048, Generic, {}},
        {"s3-928-g", "S3 86C928, G-step", Null, 4096, Generic, {}},
        {"s3-928-unknown", "S3 (chipset unknown)", Null, 1024, Generic, {}},
        {"s3-928-3m", "S3 86C928, A,B,C, or D-step", Null, 3072, Generic, {}},
        {"s3-928-6m", "S3 86C928, A,B,C, or D-step", Null, 6144, Generic, {}},
        {"s3-928-512k", "S3 86C928, A,B,C, or D-step", Null, 512, Generic, {}},
        {"s3-928-nomem", "S3 86C928, A,B,C, or D-step", Null, -1, Generic, {}},
        {"s3-928pci", "S3 86C928PCI", Null, 2048, Generic, {}},
        {"s3-vision864", "S3 Vision864", Null, 2048, Generic, {}},
        {"s3-vision964", "S3 Vision964", Null, 4096, Generic, {}},
        {"s3-vision964-bt485", "S3 Vision964", Null, 8192, Bt485, {}},
        {"s3-vision866", "S3 Vision866", Null, 1024, Generic, {}},
        {"s3-vision868", "S3 Vision868", Null, 2048, Generic, {}},
        {"s3-vision968", "S3 Vision968", Null, 4096, Generic, {}},
        {"s3-trio32", "S3 Trio32", Null, 1024, Generic, {}},
        {"s3-trio64", "S3 Trio64", Null, 2048, Generic, {}},
        {"s3-trio-unknown", "S3 (chipset unknown)", Null, 1024, Generic, {}},

        // Compaq: memory only from a QVision, the DAC from what it learnt.
        {"compaq-avga", "Compaq Advanced VGA", Null, -1, Bt485, {}},
        {"compaq-avga-16", "Compaq Advanced VGA", Null, -1, Bt485, {}},
        {"compaq-qvision1024", "Compaq QVision 1024", Null, -1, Bt485, {}},
        {"compaq-qvision1024-e14", "Compaq QVision 1024", Null, 1024, Bt484, {}},
        {"compaq-qvision1280", "Compaq QVision 1280", Null, 2048, Bt485, {}},
        {"compaq-qvision1280-dac-kept", "Compaq QVision 1280", Null, 2048, Bt485, {}},
        {"compaq-unknown", "Compaq (chipset unknown)", Null, -1, Bt485, {}},
        unknown("compaq-nosig"),
        unknown("compaq-bigbios"),

        // PCI boards.
        {"mga-atlas", "Matrox MGA - ATLAS", Null, 2048, Generic, {}},
        {"mga-athena", "Matrox MGA - ATHENA", Null, 2048, Generic, {}},
        {"mga-mech2", "Matrox MGA - ATHENA", Null, 2048, Generic, {}},
        unknown("mga-unknown-device"),
        unknown("mga-other-vendor"),
        unknown("mga-mech2-notdisplay"),
        {"i128", "Number Nine - IMAGINE 128", Null, 4096, Generic, {}},
        {"i128-mech2", "Number Nine - IMAGINE 128", Null, 4096, Generic, {}},

        // Coprocessors behind an ATI; their memory replaces the chipset's.
        // The Mach probe leaves its last destination X (0x8EE8) and the
        // 8514/A probe its last error term (0x92E8).
        {"8514", "ATI 28800-5", "8514/A (or true clone)", -1, Generic, {"0x92E8"}},
        {"mach8", "ATI 28800-5", "ATI Mach-8", 1024, Generic, {"0x8EE8"}},
        {"mach8-512k", "ATI 28800-5", "ATI Mach-8", 512, Generic, {"0x8EE8"}},
        {"mach8-nomem", "ATI 28800-5", "ATI Mach-8", -1, Generic, {"0x8EE8"}},
        {"mach32", "ATI 28800-C", "ATI Mach-32", 2048, Generic, {"0x8EE8"}},
        {"mach32-4m", "ATI 28800-C", "ATI Mach-32", 4096, Generic, {"0x8EE8"}},
        {"mach32-stuck", "ATI 28800-C", "ATI Mach-32", 1024, Generic, {"0x8EE8"}},
        // Its 0xDAEE readings fit neither engine: no Mach-64 either, so the
        // 8514/A test decides.
        {"mach32-narrow", "ATI 28800-C", "8514/A (or true clone)", -1, Generic,
         {"0x8EE8", "0x92E8"}},
        {"mach64", "ATI 28800-C", "ATI Mach-64", 2048, Generic, {}},
        {"mach64-8m", "ATI 28800-C", "ATI Mach-64", 8192, Generic, {}},
        {"mach64-nomem", "ATI 28800-C", "ATI Mach-64", -1, Generic, {}},

        // A probe that cannot read its BIOS data reports it; a later probe
        // still finds the chip.
        {"ncr-after-ati-fault", "NCR 77C22E", Null, -1, Generic, {},
         "cardscan: Failed to mmap() /dev/mem, addr=c0031\n"
         "cardscan: Failed to read ATI signature\n"},
        {"ncr-after-compaq-fault", "NCR 77C22", Null, -1, Generic, {},
         "cardscan: Failed to mmap() /dev/mem, addr=c7fea\n"
         "cardscan: Failed to read Compaq BIOS signature\n"},
    };
    return c;
}

std::string board_of(const Case &c)
{
    return board(std::string("chip-") + c.board + ".board");
}

class ChipBoards : public ::testing::TestWithParam<Case> {};

TEST_P(ChipBoards, ResultAndRegistersLeftChanged)
{
    const Case &c = GetParam();
    ScanRun r = scan_board(board_of(c));
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.rc, 1);
    EXPECT_EQ(r.chipset, c.chipset);
    EXPECT_TRUE(r.chipset_table);
    EXPECT_EQ(r.coproc, c.coproc);
    EXPECT_EQ(r.memory, c.memory);
    EXPECT_EQ(r.ramdac, c.ramdac);
    EXPECT_EQ(r.err, c.err);
    // The result block: the newline, and the generic line only without a match.
    EXPECT_EQ(r.out, *c.chipset ? "\n" : "\nGeneric VGA (or unknown SVGA)\n");
    EXPECT_EQ(r.changed, c.changed) << "register diff: " << join(r.diff);
}

INSTANTIATE_TEST_SUITE_P(Chips, ChipBoards, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return test_name(info.param.board);
                         });

TEST(ChipBoards, EveryChipBoardIsInTheTable)
{
    std::vector<std::string> listed;
    for (const Case &c : cases())
        listed.push_back(std::string("chip-") + c.board + ".board");
    std::vector<std::string> missing;
    for (const std::string &f : board_files(DPY_BOARDS_DIR))
        if (f.rfind("chip-", 0) == 0 && std::find(listed.begin(), listed.end(), f) == listed.end())
            missing.push_back(f);
    EXPECT_TRUE(missing.empty()) << "boards without an expected result: " << join(missing);
}

// The engine wait polls at most 100,000 times: an engine that never goes
// idle costs eight full waits (four in the probe, four again when the
// memory function repeats it) and still gets found.
TEST(Engines, WaitIsBounded)
{
    ScanRun stuck = scan_board(board("chip-mach32-stuck.board"), 1, {0x9AE8});
    ASSERT_EQ(stuck.rc, 1);
    EXPECT_EQ(stuck.coproc, "ATI Mach-32");
    EXPECT_EQ(stuck.reads[0x9AE8], 8u * 100000u);

    // A slow engine: each wait ends at the first idle reading.
    ScanRun slow = scan_board(board("chip-mach32-4m.board"), 1, {0x9AE8});
    EXPECT_EQ(slow.reads[0x9AE8], 8u * 51u);

    // No engine at all: the status port floats busy, so the one wait the
    // failed pattern test makes runs to its bound.
    ScanRun none = scan_board(board("chip-ati-28800-5.board"), 1, {0x9AE8});
    EXPECT_EQ(none.reads[0x9AE8], 100000u);
}

TEST(Engines, CoprocessorsOnlyAfterAnAtiMatchAnd8514OnlyWithoutMach)
{
    const std::vector<unsigned> ports = {0x52EE, 0x92E8};
    ScanRun ncr = scan_board(board("chip-ncr-77c22.board"), 1, ports);
    EXPECT_EQ(ncr.writes[0x52EE] + ncr.writes[0x92E8], 0u);
    ScanRun mach = scan_board(board("chip-mach32.board"), 1, ports);
    EXPECT_GT(mach.writes[0x52EE], 0u);
    EXPECT_EQ(mach.writes[0x92E8], 0u);
    ScanRun ibm = scan_board(board("chip-8514.board"), 1, ports);
    EXPECT_EQ(ibm.writes[0x92E8], 2u);
}

// A board line the chip model does not understand is refused with a reason,
// so a misspelt board cannot pass for a plain VGA.
TEST(ChipModels, RejectBadChipLines)
{
    const char *const lines[] = {
        "chip wd 90c99",        "chip wd 90c10",            "chip tseng et4000 cr38=1", "chip s3",
        "chip cirrus cr27=0x1FF", "chip mach mach32 busy=soon", "chip trident version=x",
        "chip tseng et4000 key=maybe",
    };
    for (const char *line : lines) {
        std::string path = ::testing::TempDir() + "chip-bad.board";
        std::ofstream(path) << "vga color\nrom 0xC0000 32K\n" << line << "\n";
        std::string err;
        EXPECT_FALSE(sim::load_board(path, &err)) << line;
        EXPECT_NE(err, "") << line;
        remove(path.c_str());
    }
}

}  // namespace
