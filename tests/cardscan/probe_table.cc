// The driver on the standard, RAMDAC and failure boards: for each board the
// whole result, every line printed, and that the probes left the machine's
// registers as they found them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

// Checks cardscan against known boards in two ways. The rows of cases() become one ProbeTable test
// apiece, which runs its board through scan_board() and compares the ScanRun with the row. The
// Driver tests then take single boards for what a row has no field for: access counts, BIOS reads,
// the base chosen and reads of given ports. The strings that follow are shared by rows and tests,
// and stand above cases() because its table copies them, or points into them, when it is first
// built. Null is the harness's text for a null pointer, not a null pointer itself.
const char *const Null = "(null)";
// The leading newline is output that every successful row expects; the EGA row and the rows with a
// named chipset expect it alone.
const std::string Generic = "\nGeneric VGA (or unknown SVGA)\n";
// Rows keep only Ati.c_str(), so this string must be built before the table and must outlive it.
const std::string Ati = "ATI 28800-5";

// In rows with rc -1 the three name pointers are really null and memory is 0; these are
// placeholders that the test must not compare. A successful row uses the text Null instead, and
// its memory of -1 is a value to be matched.
struct Case {
    const char *board;
    int rc;
    const char *chipset, *coproc;
    int memory;
    const char *ramdac;
    std::string out, err;
    // Compared as a whole vector, so order counts as well as content. Only the two Cirrus rows
    // name a register, SR06; an empty list demands that nothing differs.
    std::vector<std::string> left_changed;  // registers the probes leave changed
};

// One line when the privilege is refused.
const std::string NoEnable = "cardscan: Cannot enable video\n";
// Expected on its own when no candidate is acceptable, and after the open errors when the memory
// device is absent.
const std::string NoBase = "cardscan: Could not determine BIOS base address\n";
const std::string OpenFail = "cardscan: cannot open /dev/mem\n";

// Gives n copies of s, and an empty string for zero or a negative n. The fail-nodev row uses 7,
// one open error for each BIOS candidate the search tries.
std::string repeat(const std::string &s, int n)
{
    std::string r;
    while (n-- > 0)
        r += s;
    return r;
}

const std::vector<Case> &cases()
{
    // Built once, on the first call, so the reference handed out stays good for the rest of the
    // program.
    static const std::vector<Case> c = {
        // Adapters.
        {"vga-plain.board", 1, "", Null, -1, Null, Generic, "", {}},
        {"ega.board", 1, "", Null, -1, Null, "\n", "", {}},
        {"vga-mda.board", 1, "", Null, -1, Null, Generic + "Second video: MDA\n", "", {}},
        {"vga-herc-standard.board", 1, "", Null, -1, Null,
         Generic + "Second video: Hercules\n\tCHIPSET:  Standard\n", "", {}},
        {"vga-herc-plus.board", 1, "", Null, -1, Null,
         Generic + "Second video: Hercules\n\tCHIPSET:  Plus\n", "", {}},
        {"vga-herc-incolor.board", 1, "", Null, -1, Null,
         Generic + "Second video: Hercules\n\tCHIPSET:  InColor\n", "", {}},
        {"vgamono-cga.board", 1, "", Null, -1, Null, Generic + "Second video: CGA\n", "", {}},
        {"vgamono-mcga.board", 1, "", Null, -1, Null, Generic + "Second video: MCGA\n", "", {}},
        {"vga-bios-c8000.board", 1, "", Null, -1, Null, Generic, "", {}},
        {"pci-mech1-others.board", 1, "", Null, -1, Null, Generic, "", {}},
        {"pci-mech2-others.board", 1, "", Null, -1, Null, Generic, "", {}},

        // RAMDACs, behind an ATI found by its BIOS.
        {"ramdac-generic.board", 1, Ati.c_str(), Null, -1, "Generic 8-bit pseudo-color", "\n", "", {}},
        {"ramdac-ss2410.board", 1, Ati.c_str(), Null, -1, "Diamond SS2410", "\n", "", {}},
        {"ramdac-sierra15.board", 1, Ati.c_str(), Null, -1, "Sierra 15-bit HiColor", "\n", "", {}},
        {"ramdac-sierra16.board", 1, Ati.c_str(), Null, -1, "Sierra 15/16-bit HiColor", "\n", "", {}},
        {"ramdac-acumos.board", 1, Ati.c_str(), Null, -1, "AcuMos ADAC1 15/16/24-bit DAC", "\n", "", {}},
        {"ramdac-att20c490.board", 1, Ati.c_str(), Null, -1, "AT&T 20C490 15/16/24-bit DAC", "\n",
         "", {}},
        {"ramdac-att20c491.board", 1, Ati.c_str(), Null, -1,
         "AT&T 20C491 15/16/24-bit DAC with gamma correction", "\n", "", {}},
        {"ramdac-att20c492.board", 1, Ati.c_str(), Null, -1,
         "AT&T 20C492 15/16/18-bit DAC with gamma correction", "\n", "", {}},
        {"ramdac-att20c493.board", 1, Ati.c_str(), Null, -1, "AT&T 20C493 15/16/18-bit DAC", "\n",
         "", {}},
        {"ramdac-att20c497.board", 1, Ati.c_str(), Null, -1,
         "AT&T 20C497 24-bit wide, 8-bit pseudo-color DAC", "\n", "", {}},
        {"ramdac-ati68830.board", 1, Ati.c_str(), Null, -1, "ATI 68830/75 15/16/24-bit DAC", "\n",
         "", {}},
        {"ramdac-atibios-fault.board", 1, Ati.c_str(), Null, -1, "Generic 8-bit pseudo-color", "\n",
         "cardscan: Failed to mmap() /dev/mem, addr=c0044\n"
         "cardscan: Failed to read ATI BIOS data\n",
         {}},
        {"ramdac-cirrus5420.board", 1, "Cirrus CL-GD5420", Null, 512,
         "Cirrus Logic Built-in 8-bit pseudo-color DAC", "\n", "", {"SR06"}},
        {"ramdac-cirrus5428.board", 1, "Cirrus CL-GD5428", Null, 1024,
         "Cirrus Logic Built-in 15/16/24-bit DAC", "\n", "", {"SR06"}},
        {"ramdac-s3-bt485.board", 1, "S3 Vision864", Null, 2048,
         "BrookTree Bt485 24-bit TrueColor DAC w/cursor,pixel-interleave", "\n", "", {}},
        {"ramdac-s3-bt485-cr3.board", 1, "S3 Vision864", Null, 2048,
         "BrookTree Bt485 24-bit TrueColor DAC w/cursor,pixel-interleave", "\n", "", {}},
        {"ramdac-s3-bt484.board", 1, "S3 Vision864", Null, 2048, "Generic 8-bit pseudo-color", "\n",
         "", {}},
        {"ramdac-s3-att.board", 1, "S3 Vision864", Null, 2048,
         "AT&T 20C491 15/16/24-bit DAC with gamma correction", "\n", "", {}},
        {"ramdac-s3-911.board", 1, "S3 86C911", Null, 1024, "Generic 8-bit pseudo-color", "\n", "",
         {}},
        {"ramdac-compaq-bt485.board", 1, "Compaq Advanced VGA", Null, -1,
         "BrookTree Bt485 24-bit TrueColor DAC w/cursor,pixel-interleave", "\n", "", {}},
        {"ramdac-compaq-bt484.board", 1, "Compaq QVision 1280", Null, 1024,
         "BrookTree Bt484 24-bit TrueColor DAC", "\n", "", {}},

        // The driver gives up.
        {"fail-iopl.board", -1, nullptr, nullptr, 0, nullptr, "", NoEnable, {}},
        {"fail-nobios.board", -1, nullptr, nullptr, 0, nullptr, "", NoBase, {}},
        {"fail-smallbios.board", -1, nullptr, nullptr, 0, nullptr, "", NoBase, {}},
        {"fail-nodev.board", -1, nullptr, nullptr, 0, nullptr, "", repeat(OpenFail, 7) + NoBase, {}},
        {"fail-bios1e.board", -1, nullptr, nullptr, 0, nullptr, "",
         "cardscan: Failed to mmap() /dev/mem, addr=c001e\ncardscan: Failed to read BIOS\n", {}},

        // A chipset probe cannot read its BIOS data: it says so, the walk goes on.
        {"fail-ati-signature.board", 1, "", Null, -1, Null, Generic,
         "cardscan: Failed to mmap() /dev/mem, addr=c0031\n"
         "cardscan: Failed to read ATI signature\n",
         {}},
        {"fail-ati-data.board", 1, "", Null, -1, Null, Generic,
         "cardscan: Failed to mmap() /dev/mem, addr=c0040\n"
         "cardscan: Failed to read ATI BIOS data\n",
         {}},
        {"fail-compaq-size.board", 1, "", Null, -1, Null, Generic,
         "cardscan: Failed to mmap() /dev/mem, addr=c0002\n"
         "cardscan: Failed to find get Compaq BIOS address\n",
         {}},
        {"fail-compaq-signature.board", 1, "", Null, -1, Null, Generic,
         "cardscan: Failed to mmap() /dev/mem, addr=c7fea\n"
         "cardscan: Failed to read Compaq BIOS signature\n",
         {}},
    };
    return c;
}

// Holds no state of its own: what a test needs is in its Case, and scan_board() gives it a new
// child process.
class ProbeTable : public ::testing::TestWithParam<Case> {};

TEST_P(ProbeTable, ResultOutputAndRegisters)
{
    const Case &c = GetParam();
    ScanRun r = scan_board(board(c.board));
    // Stops here if the harness itself failed, since the remaining fields might then hold only
    // their defaults.
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.rc, c.rc);
    // The guard is needed: in the failing rows these pointers are null, and making or comparing a
    // std::string from one is undefined. Output, registers and privilege are checked below for
    // failing boards too.
    if (c.rc == 1) {
        EXPECT_EQ(r.chipset, c.chipset);
        // Holds for an unidentified board as well: its chipset is the empty string, but still an
        // entry of the table, not a null pointer.
        EXPECT_TRUE(r.chipset_table) << "chipset must point into SVGA_Names";
        EXPECT_EQ(r.coproc, c.coproc);
        // Wrapping in std::string compares the text; two bare pointers would be compared by
        // address. A name must come from the table, and "(null)" must not count as an entry.
        EXPECT_EQ(r.coproc_table, std::string(c.coproc) != Null);
        EXPECT_EQ(r.memory, c.memory);
        EXPECT_EQ(r.ramdac, c.ramdac);
        EXPECT_EQ(r.ramdac_table, std::string(c.ramdac) != Null);
    }
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);

    // Exactly the registers the probes are known to leave changed differ.
    EXPECT_EQ(r.changed, c.left_changed) << "register diff: " << join(r.diff);

    // Ports only while the privilege is held, and it is dropped on every way out.
    EXPECT_EQ(r.unprivileged, 0u);
    EXPECT_FALSE(r.privileged_after);
}

INSTANTIATE_TEST_SUITE_P(Boards, ProbeTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string n = info.param.board;
                             // "vga-plain.board" is cut at the first dot to "vga-plain" and
                             // becomes "vga_plain". GoogleTest needs unique names, so two boards
                             // must not differ in punctuation alone.
                             return test_name(n.substr(0, n.find('.')));
                         });

TEST(Driver, PlainVgaScanIsCheap)
{
    ScanRun r = scan_board(board("vga-plain.board"));
    // Checked first because a scan that gave up early would also stay under the limit.
    ASSERT_EQ(r.rc, 1);
    EXPECT_LT(r.accesses, 2000u);
}

TEST(Driver, RefusedPrivilegeTouchesNoPort)
{
    ScanRun r = scan_board(board("fail-iopl.board"));
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.accesses, 0u);
    // No BIOS read either: the privilege is asked for before the search for the base begins. at()
    // throws if the run recorded no count, where [] would be undefined.
    EXPECT_TRUE(r.bios_reads.at(0) == 0);
}

TEST(Driver, LowestValidBiosCandidateIsTheBase)
{
    // 0xC0000 carries the signature with a size byte of 0x2F; 0xC8000 is valid.
    ScanRun r = scan_board(board("vga-bios-c8000.board"));
    ASSERT_EQ(r.rc, 1);
    // The table expects the same result and text for this board as for vga-plain, so only the
    // recorded base shows which candidate was taken.
    EXPECT_EQ(r.bios_base.at(0), 0xC8000);
}

TEST(Driver, SecondScanDoesNotSearchTheBiosAgain)
{
    // Both runs share one child process, so the base found by the first is still set for the
    // second.
    ScanRun r = scan_board(board("vga-plain.board"), 2);
    ASSERT_EQ(r.rc, 1);
    ASSERT_EQ(r.bios_reads.size(), 2u);
    // The first run reads the seven candidates, the second only what the
    // probes read.
    EXPECT_EQ(r.bios_reads[0], r.bios_reads[1] + 7);
    EXPECT_EQ(r.bios_base[0], 0xC0000);
    EXPECT_EQ(r.bios_base[1], 0xC0000);
    // Output of both runs is collected in one string, so the text appears twice.
    EXPECT_EQ(r.out, Generic + Generic);
}

TEST(Driver, PciSearchFollowsTheMechanismFound)
{
    // Only ports listed here are counted. Indexing the map with another port yields 0, so dropping
    // one from the list would let the zero checks below pass without testing anything. 0xCFC is
    // the mechanism-1 data port; 0xC008 lies in the mechanism-2 window, at device 0, register 8.
    const std::vector<unsigned> ports = {0xCFC, 0xC008, 0xCF8};
    // No PCI host: 0xCF8 does not keep the enable bit, neither mechanism runs.
    ScanRun none = scan_board(board("vga-plain.board"), 1, ports);
    EXPECT_EQ(none.reads[0xCFC], 0u);
    EXPECT_EQ(none.reads[0xC008], 0u);
    // Mechanism 1 sees other devices: the mechanism-2 windows stay untouched.
    ScanRun m1 = scan_board(board("pci-mech1-others.board"), 1, ports);
    // Shows that mechanism 1 really ran, without which the zero on the next line would prove
    // little.
    EXPECT_GT(m1.reads[0xCFC], 0u);
    EXPECT_EQ(m1.reads[0xC008], 0u);
    // Mechanism 1 finds nothing on a mechanism-2 host, which is then searched.
    ScanRun m2 = scan_board(board("pci-mech2-others.board"), 1, ports);
    EXPECT_GT(m2.reads[0xC008], 0u);
    EXPECT_EQ(m2.rc, 1);
}

TEST(Driver, HerculesStatusIsPolledWithinItsBound)
{
    ScanRun r = scan_board(board("vga-herc-plus.board"), 1, {0x3BA});
    ASSERT_EQ(r.rc, 1);
    // One reading, 65,536 more while watching bit 7, one for the model.
    EXPECT_EQ(r.reads[0x3BA], 65538u);
    ScanRun mda = scan_board(board("vga-mda.board"), 1, {0x3BA});
    // An MDA has no model to read, which leaves 1 + 65,536 = 65,537.
    EXPECT_EQ(mda.reads[0x3BA], 65537u);
}

}  // namespace
