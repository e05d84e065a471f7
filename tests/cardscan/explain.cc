// The trail of cardscan --explain: written while the probe runs, so it reads
// as the probe decided on every board, shows the register facts each answer
// rests on, and changes with the answer when the probing code changes.  And
// recording it changes nothing the probe does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board_files.h"
#include "harness.h"
#include "helpers.h"

namespace {

// In the order the walk tries them. expect_walk compares the trail with this table entry by entry,
// so a family probed in another place must move here too. Each name must match, letter for letter,
// the part of a trail line before its first ": ".
const std::vector<std::string> Families = {"Number 9", "Matrox", "S3",      "Tseng",  "Cirrus",
                                           "ATI",      "Trident", "WD",     "Compaq", "NCR"};
// These are probed only after an ATI match, the Mach test first. The 8514/A test is the fallback,
// so a board with a Mach verdict has no 8514/A line.
const std::vector<std::string> Coprocessors = {"ATI_Mach", "8514/A"};

// The step is what stands before the first ": ". Later colons do not matter: "RAMDAC: → id 0x08:
// ..." gives "RAMDAC".
std::string step_of(const std::string &line)
{
    // With no ": " in the line, find gives npos and the whole line comes back, which then fails
    // the known-step check in expect_reads_as_decided.
    return line.substr(0, line.find(": "));
}

// Whole strings must be equal. "ATI" does not match "ATI_Mach", which keeps the family walk and
// the coprocessor walk apart.
bool has(const std::vector<std::string> &v, const std::string &s)
{
    for (const std::string &x : v)
        if (x == s)
            return true;
    return false;
}

// The verdict lines ("STEP: → ...") of the given steps, in trail order.
std::vector<std::string> verdicts(const std::vector<std::string> &trail,
                                  const std::vector<std::string> &steps)
{
    // A verdict has its arrow straight after the step name: in "adapter: → MDA at 0x3B4" the ": →
    // " is at 7, the length of "adapter". A fact line may hold an arrow further on, as "BIOS:
    // candidate 0xC0000: 55 AA, size byte 0x2F → not valid" does, and is left out.
    std::vector<std::string> out;
    for (const std::string &l : trail)
        if (has(steps, step_of(l)) && l.find(": → ") == step_of(l).size())
            out.push_back(l);
    return out;
}

// What the walk over `table` says when it ends at `found` (an entry of the
// name tables) or finds nothing: "→ not F" for each family before the match.
void expect_walk(const std::vector<std::string> &trail, const std::vector<std::string> &table,
                 const std::string &found)
{
    // One verdict per family tried, so the count tells how far the walk got. The two assertions
    // keep got.back() and table[i] in range below. They leave only this helper when they fail; the
    // caller goes on with its other checks.
    std::vector<std::string> got = verdicts(trail, table);
    ASSERT_FALSE(got.empty());
    ASSERT_LE(got.size(), table.size());
    // All but the last verdict must be refusals, in table order. For a Tseng ET4000 the trail has
    // four: not Number 9, not Matrox, not S3, then the match at index 3.
    for (size_t i = 0; i + 1 < got.size(); i++)
        EXPECT_EQ(got[i], table[i] + ": → not " + table[i]);
    const std::string &last = got.back();
    size_t k = got.size() - 1;
    // Without a match the walk must have reached the end of the table. A shorter trail of refusals
    // would mean that some family was skipped.
    if (found.empty()) {
        EXPECT_EQ(got.size(), table.size());
        EXPECT_EQ(last, table[k] + ": → not " + table[k]);
    } else {
        // rfind from position 0 is a "starts with" test. The id digits are left open because the
        // scan result compared here gives the name only; the decisive lines further down pin the
        // ids of some boards.
        EXPECT_EQ(last.rfind(table[k] + ": → \"" + found + "\" (id 0x", 0), 0u) << last;
    }
}

// The driver's decisions, as the trail must show them, from the result.
void expect_reads_as_decided(const ScanRun &r)
{
    const std::vector<std::string> &t = r.trail;
    ASSERT_FALSE(t.empty());
    // A step name outside the known ones fails here, so a new kind of trail line needs its name
    // added to this list or to the tables.
    for (const std::string &l : t) {
        std::string s = step_of(l);
        EXPECT_TRUE(s == "BIOS" || s == "adapter" || s == "RAMDAC" || s == "memory" ||
                    has(Families, s) || has(Coprocessors, s))
            << l;
    }
    // Any return other than 1 means the run stopped before the adapters were looked at. There is
    // no answer to compare then, so the checks below are skipped.
    if (r.rc != 1) {
        for (const std::string &l : t)
            EXPECT_EQ(step_of(l), "BIOS") << "a run that cannot start probes nothing: " << l;
        return;
    }
    // Five hex digits with leading zeros, as the trail prints it: "0xC8000".
    char bios[64];
    snprintf(bios, sizeof bios, "BIOS: → video BIOS at 0x%05X", r.bios_base.at(0));
    EXPECT_TRUE(has(t, bios)) << bios;

    // Checked both ways: the EGA line must be there without a VGA and must be absent with one.
    bool vga = r.adapter == "VGA";
    EXPECT_EQ(has(t, "adapter: → no VGA: EGA assumed"), !vga);
    // Only these second adapters have their verdict checked here; any other value passes without a
    // check. The CGA and MCGA lines are expected at the colour CRTC address, 0x3D4.
    if (r.second_adapter == "MDA") {
        EXPECT_TRUE(has(t, "adapter: → a plain MDA, no Hercules"));
    } else if (r.second_adapter == "CGA" || r.second_adapter == "MCGA") {
        EXPECT_TRUE(has(t, "adapter: → " + r.second_adapter + " at 0x3D4"));
    }

    // The family walk belongs to a VGA. On any other adapter even a "not F" verdict is an error.
    if (vga)
        expect_walk(t, Families, r.chipset);
    else
        EXPECT_TRUE(verdicts(t, Families).empty());
    // The last family verdict decides whether coprocessors were tried. The opening quote in the
    // pattern tells a match, "ATI: → \"ATI 28800-C\"", from the refusal "ATI: → not ATI". The
    // result gives "(null)" for no coprocessor, while expect_walk wants an empty string.
    std::vector<std::string> svga = verdicts(t, Families);
    if (!svga.empty() && svga.back().rfind("ATI: → \"", 0) == 0)
        expect_walk(t, Coprocessors, r.coproc == "(null)" ? "" : r.coproc);
    else
        EXPECT_TRUE(verdicts(t, Coprocessors).empty());

    // A null RAMDAC in the result means that no DAC verdict may appear; otherwise there must be
    // exactly one. The name is searched for with its quotes, so a longer name that merely contains
    // it does not pass.
    std::vector<std::string> dac = verdicts(t, {"RAMDAC"});
    if (r.ramdac == "(null)") {
        EXPECT_TRUE(dac.empty());
    } else {
        ASSERT_EQ(dac.size(), 1u);
        EXPECT_NE(dac[0].find(": \"" + r.ramdac + "\""), std::string::npos) << dac[0];
    }

    // The memory verdict must be the last line of the whole trail. A negative size reads as
    // unknown; 2048 reads as "memory: → 2048 KB (". The reason in the brackets is left open.
    std::string mem = r.memory < 0 ? "memory: → unknown (" :
                                     "memory: → " + std::to_string(r.memory) + " KB (";
    EXPECT_EQ(t.back().rfind(mem, 0), 0u) << t.back();
}

// Each board is scanned twice, without and with the trail, and the two runs are compared before
// the trail itself is read. A new board file is covered without any change here.
TEST(Explain, EveryBoardsTrailReadsAsTheProbeDecided)
{
    std::vector<std::string> names = board_files(DPY_BOARDS_DIR);
    // A wrong or empty board directory would let the loop below pass without testing anything.
    ASSERT_GT(names.size(), 30u);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        ScanRun plain = scan_board(board(name));
        // The last argument turns the recording on; the empty list asks for no port counts.
        ScanRun r = scan_board(board(name), 1, {}, true);
        ASSERT_EQ(r.failure, "");
        // Recording leaves the probe as it is: the same port accesses, the
        // same answer, the same registers left changed, the same messages.
        EXPECT_EQ(r.accesses, plain.accesses);
        // Besides the accesses, everything the scan reports is compared, so a recording that
        // printed to the program's output or left a register altered would show up here.
        EXPECT_EQ(r.rc, plain.rc);
        EXPECT_EQ(r.chipset, plain.chipset);
        EXPECT_EQ(r.coproc, plain.coproc);
        EXPECT_EQ(r.memory, plain.memory);
        EXPECT_EQ(r.ramdac, plain.ramdac);
        EXPECT_EQ(r.diff, plain.diff);
        EXPECT_EQ(r.out, plain.out);
        EXPECT_EQ(r.err, plain.err);
        // Shows that the plain run really ran without recording. If both runs recorded, the
        // comparison above would prove nothing.
        EXPECT_TRUE(plain.trail.empty());
        expect_reads_as_decided(r);
    }
}

// The register facts and verdicts an answer rests on, in trail order (other
// lines may come between).
struct Decisive {
    // Without ".board"; the test adds it.
    const char *board;
    // Each is compared as a whole line, so a change in the trail's wording or number format must
    // be made here as well.
    std::vector<std::string> lines;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// Decisive. Failure messages then show the board's name.
void PrintTo(const Decisive &d, std::ostream *os)
{
    *os << d.board;
}

const std::vector<Decisive> &decisive()
{
    // In the "writable" facts, the bits must read 0 when cleared and all 1 when set. For bits 0-5
    // that is 0x00 and 0x3F. "CR31 bits 0-7 not writable (cleared 0x00, set 0x3F)" fails because
    // bits 6 and 7 stayed 0. "cleared 0x1F, set 0x1F" fails because nothing could be cleared.
    static const std::vector<Decisive> d = {
        // The BIOS search: the size byte decides, and the lowest valid wins.
        {"vga-bios-c8000",
         {"BIOS: candidate 0xC0000: 55 AA, size byte 0x2F → not valid",
          "BIOS: candidate 0xC8000: 55 AA, size byte 0x40 → valid",
          "BIOS: → video BIOS at 0xC8000", "BIOS: read BIOS 0xC801E, 3 bytes: 00 00 00"}},
        {"fail-smallbios",
         {"BIOS: candidate 0xC0000: 55 AA, size byte 0x2F → not valid", "BIOS: → no video BIOS"}},
        {"fail-nodev", {"BIOS: candidate 0xC0000: not readable", "BIOS: → no video BIOS"}},
        {"fail-bios1e",
         {"BIOS: → video BIOS at 0xC0000", "BIOS: read BIOS 0xC001E, 3 bytes: not readable"}},
        {"fail-iopl", {"BIOS: I/O privilege refused"}},
        // Adapters: the mono CRTC's cursor register, the retrace bit, the
        // attribute controller.
        {"vga-mda",
         {"adapter: in 0x3CC = 0x67", "adapter: CRTC at 0x3D4: colour",
          "adapter: CR0F at 0x3B4 bits 0-7 writable (cleared 0x00, set 0xFF)",
          "adapter: → MDA at 0x3B4", "adapter: 0x3BA bit 7 changed 0 times in 65,536 reads",
          "adapter: → a plain MDA, no Hercules", "adapter: → VGA (AR14 kept 0x0F)"}},
        {"vga-herc-plus",
         {"adapter: → MDA at 0x3B4", "adapter: in 0x3BA = 0x98", "adapter: → Hercules Plus"}},
        {"vgamono-mcga",
         {"adapter: CRTC at 0x3B4: mono",
          "adapter: CR0F bits 0-7 writable (cleared 0x00, set 0xFF)",
          "adapter: CR13 bits 0-7 writable (cleared 0x00, set 0xFF)", "adapter: → MCGA at 0x3D4"}},
        {"ega", {"adapter: → no VGA: EGA assumed", "memory: → unknown (no VGA)"}},
        // The chipset families.
        {"chip-tseng-et4000",
         {"S3: → not S3", "Tseng: 0x3CD bits 0-5 writable (cleared 0x00, set 0x3F)",
          "Tseng: CR1B bits 0-7 not writable (cleared 0xFF, set 0xFF)",
          "Tseng: CR30 bits 0-4 not writable (cleared 0x1F, set 0x1F)",
          "Tseng: → \"Tseng ET4000\" (id 0x100104)", "memory: out 0x3D4 := 0x37",
          "memory: in 0x3D5 = 0x83", "memory: → 2048 KB (Tseng)"}},
        {"chip-tseng-w32i",
         {"Tseng: CR30 bits 0-4 writable (cleared 0x00, set 0x1F)",
          "Tseng: out 0x217A := 0xEC", "Tseng: in 0x217B = 0x10",
          "Tseng: → \"Tseng ET4000/W32i\" (id 0x100304)", "memory: → unknown (Tseng)"}},
        {"vga-plain",
         {"Tseng: 0x3CD bits 0-5 not writable (cleared 0x3F, set 0x3F)", "Tseng: → not Tseng",
          "Cirrus: CR27 = 0xFF, not in the table", "Cirrus: → not Cirrus",
          "NCR: SR05 bits 0,2 not writable (cleared 0x05, set 0x05)", "NCR: → not NCR",
          "memory: → unknown (VGA)"}},
        {"chip-cirrus-5430",
         {"Cirrus: in 0x3D5 = 0xA0", "Cirrus: CR27 = 0xA0, in the table",
          "Cirrus: → \"Cirrus CL-GD5430\" (id 0x61404)",
          "RAMDAC: → id 0x08: \"Cirrus Logic Built-in 15/16/24-bit DAC\"",
          "memory: out 0x3C4 := 0x0A", "memory: in 0x3C5 = 0x10", "memory: → 1024 KB (Cirrus)"}},
        {"chip-s3-trio64",
         {"S3: CR35 bits 0-3 not writable (cleared 0x00, set 0x00)", "S3: CR38 := 0x48",
          "S3: CR35 bits 0-3 writable (cleared 0x00, set 0x0F)", "S3: CR30 = 0xE1",
          "S3: CR2E = 0x11", "S3: → \"S3 Trio64\" (id 0xE1304)", "memory: CR36 = 0x82",
          "memory: → 2048 KB (S3)"}},
        {"chip-ati-28800-c",
         {"ATI: read BIOS 0xC0031, 9 bytes: 37 36 31 32 39 35 35 32 30 \"761295520\"",
          "ATI: read BIOS 0xC0040, 4 bytes: 33 31 00 63", "ATI: → \"ATI 28800-C\" (id 0x30704)",
          "ATI_Mach: → not ATI_Mach", "8514/A: → not 8514/A"}},
        {"chip-ati-not31",
         {"ATI: read BIOS 0xC0040, 4 bytes: 33 30 00 35", "ATI: → not ATI"}},
        {"chip-trident-8900c",
         {"Trident: version 0x04; SR0E test byte 0x02, low bits 0x2 (a Trident gives 0x2)",
          "Trident: → \"Trident 8900C\" (id 0xF0404)"}},
        {"chip-wd-90c31",
         {"WD: GR09 bits 0-6 not writable (cleared 0x00, set 0x00)", "WD: GR0F := 0x05",
          "WD: GR09 bits 0-6 writable (cleared 0x00, set 0x7F)",
          "WD: CR2B bits 0-7 writable (cleared 0x00, set 0xFF)",
          "WD: SR14 bits 0-3 writable (cleared 0x00, set 0x0F)", "WD: CR34 := 0xA0",
          "WD: CR31 bits 0-7 not writable (cleared 0x00, set 0x3F)", "WD: CR37 = 0x31",
          "WD: → \"WD/Paradise 90C31\" (id 0x120A04)"}},
        {"chip-compaq-qvision1280",
         {"Compaq: read BIOS 0xC7FEA, 6 bytes: 43 4F 4D 50 41 51 \"COMPAQ\"",
          "Compaq: GR0C = 0x70", "Compaq: GR54 = 0x08", "Compaq: GR56 = 0x36",
          "Compaq: GR57 = 0x09", "Compaq: → \"Compaq QVision 1280\" (id 0x70304)",
          "RAMDAC: → id 0x4E: \"BrookTree Bt485 24-bit TrueColor DAC w/cursor,pixel-interleave\"",
          "memory: → 2048 KB (Compaq)"}},
        {"chip-ncr-77c22e",
         {"NCR: SR05 bits 0,2 writable (cleared 0x00, set 0x05)",
          "NCR: SR10 bits 0-7 not writable (cleared 0x00, set 0x00)", "NCR: SR05 := 0x01",
          "NCR: SR10 bits 0-7 writable (cleared 0x00, set 0xFF)", "NCR: SR08 = 0x20",
          "NCR: → \"NCR 77C22E\" (id 0xA0304)"}},
        // On the PCI bus.
        {"chip-i128",
         {"Number 9: 0xCF8 keeps 0x80000000: PCI", "Number 9: mechanism 1: 00:00 8086:1237",
          "Number 9: mechanism 1: 02:00 105d:2309",
          "Number 9: → \"Number Nine - IMAGINE 128\" (id 0x150004)",
          "memory: → 4096 KB (Number 9)"}},
        {"chip-mga-mech2",
         {"Number 9: mechanism 1 sees no device: mechanism 2", "Number 9: → not Number 9",
          "Matrox: mechanism 2: window 0xC600 102b:0d10, display class",
          "Matrox: → \"Matrox MGA - ATHENA\" (id 0x140104)"}},
        {"pci-mech1-others",
         {"Number 9: mechanism 1: 00:05 10ec:8029", "Number 9: → not Number 9"}},
        // Coprocessors, with the engine waits.
        {"chip-mach32",
         {"ATI_Mach: inw 0x52EE = 0x5555", "ATI_Mach: engine wait: 0x9AE8 idle after 3 reads",
          "ATI_Mach: inw 0x52EE = 0x2A2A", "ATI_Mach: inw 0xDAEE = 0x02AA",
          "ATI_Mach: inw 0xDAEE = 0x0555", "ATI_Mach: → \"ATI Mach-32\" (id 0x206)",
          "memory: inw 0x36EE = 0x0008", "memory: → 2048 KB (ATI_Mach)"}},
        {"chip-mach32-stuck",
         {"ATI_Mach: engine wait: 0x9AE8 still busy after 100000 reads, given up",
          "ATI_Mach: → \"ATI Mach-32\" (id 0x206)"}},
        {"chip-8514",
         {"ATI_Mach: → not ATI_Mach", "8514/A: inw 0x92E8 = 0x5A5A",
          "8514/A: inw 0x92E8 = 0x5555", "8514/A: → \"8514/A (or true clone)\" (id 0x6)",
          "memory: → unknown (8514/A)"}},
        // RAMDACs.
        {"ramdac-generic",
         {"RAMDAC: pixel mask := 0x00; after dactocomm 0x3C6 reads 0x00: the pixel mask, no "
          "command register",
          "RAMDAC: palette did not keep 0xFF: 6 bits wide",
          "RAMDAC: → id 0x00: \"Generic 8-bit pseudo-color\""}},
        {"ramdac-ss2410",
         {"RAMDAC: 0x3C6 gave 0x8E after dactocomm", "RAMDAC: → id 0x02: \"Diamond SS2410\""}},
        {"ramdac-att20c491",
         {"RAMDAC: pixel mask := 0xFF; after dactocomm 0x3C6 reads 0x00: a separate command "
          "register",
          "RAMDAC: command register := 0xE0", "RAMDAC: command register = 0xE0",
          "RAMDAC: command register := 0x60", "RAMDAC: command register = 0x60",
          "RAMDAC: palette kept 0xFF: 8 bits wide",
          "RAMDAC: → id 0x4A: \"AT&T 20C491 15/16/24-bit DAC with gamma correction\""}},
        {"ramdac-s3-bt485",
         {"RAMDAC: CR55 := 0x02", "RAMDAC: in 0x3C6 = 0x80",
          "RAMDAC: palette kept 0xFF: 8 bits wide",
          "RAMDAC: → id 0xCE: \"BrookTree Bt485 24-bit TrueColor DAC w/cursor,pixel-interleave\""}},
    };
    // The table is a function-local static, so it is built on the first call and the reference
    // stays valid.
    return d;
}

// Holds no state; it only carries the table entry to the test.
class ExplainDecisive : public ::testing::TestWithParam<Decisive> {};

// Looks for the wanted lines as a subsequence of the trail: the order counts, gaps are allowed.
TEST_P(ExplainDecisive, LinesInOrder)
{
    const Decisive &d = GetParam();
    ScanRun r = scan_board(board(std::string(d.board) + ".board"), 1, {}, true);
    ASSERT_EQ(r.failure, "");
    // Index of the first trail line not yet passed. Each search starts here, so a line that stands
    // before the previous match does not count.
    size_t at = 0;
    for (const std::string &want : d.lines) {
        size_t i = at;
        while (i < r.trail.size() && r.trail[i] != want)
            i++;
        // A missing line is reported but does not end the test. "at" stays where it was, so the
        // remaining lines are still searched for from the last match.
        if (i == r.trail.size()) {
            ADD_FAILURE() << "missing after line " << at << ": " << want;
            continue;
        }
        // Steps past the match, so that two equal wanted lines need two lines in the trail.
        at = i + 1;
    }
    // The full trail is printed only on failure, to show what the probe said instead.
    if (HasFailure())
        for (const std::string &l : r.trail)
            std::cout << "    " << l << "\n";
}

INSTANTIATE_TEST_SUITE_P(Boards, ExplainDecisive, ::testing::ValuesIn(decisive()),
                         [](const ::testing::TestParamInfo<Decisive> &i) {
                             // googletest wants these names unique within the suite, so a board
                             // should have one entry in the table; further lines for it belong in
                             // that entry.
                             return test_name(i.param.board);
                         });

// --explain --json of a program: the whole document.
nlohmann::json explain_json(const char *program, const std::string &board_name)
{
    // Here the board name includes ".board", unlike in Decisive.
    std::string out = dpytest::output_of(std::string(program) + " --explain --json --board " +
                                         board(board_name));
    // Text before the first brace is dropped. From there on the output must be one JSON document,
    // as parse throws on anything left over. Without a brace the result is a null value, which the
    // caller's is_object check turns into a failure.
    size_t brace = out.find('{');
    return brace == std::string::npos ? nlohmann::json() : nlohmann::json::parse(out.substr(brace));
}

// A document without "explain" gives an empty list. value() throws on anything but an object, so
// check is_object first.
std::vector<std::string> lines_of(const nlohmann::json &doc)
{
    return doc.value("explain", std::vector<std::string>{});
}

// The mutant is cardscan built with the verdict of Tseng's segment-register
// test (tstrg on 0x3CD) turned round.  The register and its line stay as they
// are; the trail shows the probe going the other way, and the answer goes
// with it.  A trail told by a second implementation would not move.
TEST(Explain, MutantFlipsTrailAndAnswerTogether)
{
    // The two boards cover both directions: the plain VGA becomes an ET4000 in the mutant, and the
    // ET4000 is no longer recognised. Each has one fact line, the same for both programs, and a
    // verdict for each program.
    struct {
        const char *board;
        std::string fact, plain_verdict, mutant_verdict, plain_chipset, mutant_chipset;
    } cases[] = {
        {"vga-plain.board", "Tseng: 0x3CD bits 0-5 not writable (cleared 0x3F, set 0x3F)",
         "Tseng: → not Tseng", "Tseng: → \"Tseng ET4000\" (id 0x100104)", "", "Tseng ET4000"},
        {"chip-tseng-et4000.board", "Tseng: 0x3CD bits 0-5 writable (cleared 0x00, set 0x3F)",
         "Tseng: → \"Tseng ET4000\" (id 0x100104)", "Tseng: → not Tseng", "Tseng ET4000", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.board);
        nlohmann::json plain = explain_json(DPY_CARDSCAN_BIN, c.board);
        nlohmann::json mutant = explain_json(DPY_CARDSCAN_MUTANT_BIN, c.board);
        // Must come before the lookups below, which need objects. A missing "chipset" key then
        // reads as null and fails the comparison.
        ASSERT_TRUE(plain.is_object() && mutant.is_object());
        EXPECT_EQ(plain["chipset"], c.plain_chipset);
        EXPECT_EQ(mutant["chipset"], c.mutant_chipset);
        std::vector<std::string> a = lines_of(plain), b = lines_of(mutant);
        // The same run up to the flipped verdict: the fact line is in both.
        size_t fact = 0;
        // Stops at a.size() if the fact is not in the plain trail.
        while (fact < a.size() && a[fact] != c.fact)
            fact++;
        // Proves that the fact was found and that at least one line follows it. The check on b
        // keeps the range below inside the shorter trail.
        ASSERT_LT(fact + 1, a.size());
        ASSERT_LT(fact + 1, b.size());
        EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + fact + 1),
                  std::vector<std::string>(b.begin(), b.begin() + fact + 1));
        // Each verdict must be in its own trail and absent from the other. Presence alone would
        // also accept a trail that held both.
        EXPECT_TRUE(has(a, c.plain_verdict));
        EXPECT_FALSE(has(a, c.mutant_verdict));
        EXPECT_TRUE(has(b, c.mutant_verdict));
        EXPECT_FALSE(has(b, c.plain_verdict));
    }
}

}  // namespace
