// Self-checks of the constant tables (invariants the driver and the rest of
// the system rely on, not a copy of the values) and of the board-file reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "Probe.h"
#include "backend/sim/Board.h"
#include "backend/sim/Machine.h"
#include "board_files.h"
#include "harness.h"

namespace {

// The probe tables, as the driver relies on them: null-terminated, every
// descriptor complete and named once, the standard VGA's in neither table.
TEST(Tables, DescriptorsAreCompleteAndNamedOnce)
{
    // The set starts with the standard VGA's name and is carried through both tables, so a name
    // that stands once in each table, or repeats the VGA's, fails as well as one repeated within a
    // table.
    std::set<std::string> names = {VGA_Descriptor.name};
    for (ProbeDescriptor **table : {SVGA_Descriptors, CoProc_Descriptors}) {
        int n = 0;
        for (; table[n] != nullptr; n++) {
            // The bound stops the walk over a table that lacks its null. Up to 32 entries pass,
            // because index 32 may still hold the null; a larger table needs a larger bound here.
            ASSERT_LT(n, 32) << "no null at the end of a probe table";
            const ProbeDescriptor *d = table[n];
            // This has to be an ASSERT: the lines below build a std::string from the name, which
            // must not be done from a null pointer.
            ASSERT_NE(d->name, nullptr);
            EXPECT_STRNE(d->name, "");
            EXPECT_TRUE(names.insert(d->name).second) << "named twice: " << d->name;
            EXPECT_NE(d->probe, nullptr) << d->name;
            EXPECT_NE(d->memory_size, nullptr) << d->name;
            // Compares addresses, so it catches the VGA descriptor itself in a table, while the
            // name set catches another descriptor that goes by its name.
            EXPECT_NE(d, &VGA_Descriptor);
        }
        EXPECT_GT(n, 0);
    }
    // A coprocessor walk starts only from a chipset; none starts another.
    for (ProbeDescriptor **d = CoProc_Descriptors; *d; d++)
        EXPECT_EQ((*d)->reads_bios, 0) << (*d)->name;
    EXPECT_EQ(VGA_Descriptor.probe_coprocessors, 0);
    EXPECT_EQ(NullEntry(), -1);
}

// Every name table row is dense from column 0 (a null ends it), every name
// is non-empty but the generic adapter's, and no name stands twice: the
// alias table and the window compare them byte for byte.
TEST(Tables, NameTablesAreDenseAndUnique)
{
    // One set serves all vendor rows, so the same name under two vendors is a failure too.
    std::set<std::string> seen;
    for (int v = 0; v < SVGA_VENDORS; v++) {
        SCOPED_TRACE(v);
        ASSERT_NE(SVGA_Names[v][0], nullptr) << "a vendor row without a name";
        bool ended = false;
        for (int c = 0; c < SVGA_CHIPS; c++) {
            const char *n = SVGA_Names[v][c];
            if (n == nullptr) {
                // Once set, the flag stays set for the rest of the row. A row of name, null, name
                // therefore fails at column 2, while a row that is null from some column to its
                // end passes.
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << "a gap before column " << c;
            // Compares two truth values, so it fails both ways: for an empty name anywhere but row
            // 0, column 0, and for a name that is not empty in that one place.
            EXPECT_EQ(*n == '\0', v == 0 && c == 0) << v << "," << c;
            EXPECT_TRUE(seen.insert(n).second) << "twice: \"" << n << "\"";
        }
    }
    // The same gap and duplicate check for a flat list of n pointers. The set is made anew in each
    // call, so two different tables may share a name, and an empty name is not refused here.
    auto dense = [](const char *const *names, int n, const char *what) {
        std::set<std::string> once;
        bool ended = false;
        for (int i = 0; i < n; i++) {
            if (names[i] == nullptr) {
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << what << ": a gap before " << i;
            EXPECT_TRUE(once.insert(names[i]).second) << what << ": twice \"" << names[i] << "\"";
        }
    };
    // The 12 entries are two rows of six, as the id lookup in the next test indexes them, so a
    // null in the first row allows no name in the second.
    dense(CoProc_Names, 12, "CoProc_Names");
    dense(Herc_Names, 4, "Herc_Names");
    dense(RamDac_Names, 16, "RamDac_Names");
    // The check above accepts nulls at the end of a table; this one refuses them, so the RAMDAC
    // table must be full.
    for (const char *n : RamDac_Names)
        EXPECT_NE(n, nullptr);
}

// What the probes report, over every test board: every chip id a probe
// stored names a slot of its table, every result is a table entry, and a
// family reads the BIOS only when its descriptor says so (and one that says
// so does on some board).  A new probe or a new id without its name row
// fails here.
TEST(Tables, ProbesAnswerWithTheirTablesAndAsDeclared)
{
    // Maps the family name that opens a trail line to its descriptor. The standard VGA is entered
    // by hand because it stands in neither table.
    std::map<std::string, const ProbeDescriptor *> by_name = {{"VGA", &VGA_Descriptor}};
    for (ProbeDescriptor **table : {SVGA_Descriptors, CoProc_Descriptors})
        for (ProbeDescriptor **d = table; *d; d++)
            by_name[(*d)->name] = *d;
    // Gathered over all boards and compared after the loop, since a family may read the BIOS on
    // one board and not on another.
    std::set<std::string> read_bios;
    int ids = 0;
    for (const std::string &name : board_files(DPY_BOARDS_DIR)) {
        SCOPED_TRACE(name);
        ScanRun r = scan_board(board(name), 1, {}, true);
        ASSERT_EQ(r.failure, "");
        // On another result the names are not checked, but the trail still is: families may have
        // answered or read the BIOS before the run ended.
        if (r.rc == 1) {
            EXPECT_TRUE(r.chipset_table);
            EXPECT_TRUE(r.coproc == "(null)" || r.coproc_table) << r.coproc;
            EXPECT_TRUE(r.ramdac == "(null)" || r.ramdac_table) << r.ramdac;
        }
        for (const std::string &line : r.trail) {
            // Without a colon find() gives npos and the whole line becomes the family, which the
            // lookups in by_name then turn away.
            std::string family = line.substr(0, line.find(':'));
            if (line.find(": read BIOS ") != std::string::npos && by_name.count(family))
                read_bios.insert(family);
            // A verdict: FAMILY: → "NAME" (id 0xID)
            const std::string arrow = ": → \"", idp = "\" (id 0x";
            // The id is searched from the end, so quotes or brackets within the name do not cut it
            // short.
            size_t a = line.find(arrow), i = line.rfind(idp);
            // The arrow must follow the family name directly. The order of the tests matters too:
            // line.back() is reached only once an arrow was found, so the line cannot be empty
            // there.
            if (!by_name.count(family) || a != family.size() || i == std::string::npos || i < a ||
                line.back() != ')')
                continue;
            std::string name = line.substr(a + arrow.size(), i - a - arrow.size());
            // The conversion stops at the closing bracket, the first character that is no hex
            // digit.
            int id = int(std::stoul(line.substr(i + idp.size()), nullptr, 16));
            const char *slot = nullptr;
            if (CHIP_CLASS(id) == CLASS_COPROC) {
                // Row times six plus column: vendor 1 with number 2 gives slot 8. Anything from 12
                // up lies outside the table and is left as null, to fail below.
                int i = CHIP_VENDOR(id) * 6 + CHIP_NUMBER(id);
                slot = i < 12 ? CoProc_Names[i] : nullptr;
            } else if (CHIP_CLASS(id) == CLASS_VGA && CHIP_VENDOR(id) < SVGA_VENDORS &&
                       CHIP_NUMBER(id) < SVGA_CHIPS) {
                slot = SVGA_Names[CHIP_VENDOR(id)][CHIP_NUMBER(id)];
            }
            ids++;
            // Must end the test on null, as the comparison below would read through the pointer.
            ASSERT_NE(slot, nullptr) << line << ": the id names no slot";
            EXPECT_EQ(name, slot) << line;
        }
    }
    // Guards the parsing itself: if the wording of the trail changed, no line would match and the
    // checks above would pass without having looked at anything.
    EXPECT_GT(ids, 100) << "the trail's verdict lines were not recognised";
    for (const auto &[family, d] : by_name)
        EXPECT_EQ(read_bios.count(family) != 0, d->reads_bios != 0)
            << family << (d->reads_bios ? " says it reads the BIOS and never did"
                                        : " read the BIOS without saying so");
}

TEST(Tables, PrintHercName)
{
    testing::internal::CaptureStdout();
    Print_Herc_Name(0x200);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\tCHIPSET:  Plus\n");
}

// Writes the text to a temporary file, loads it and returns the complaint, or an empty string if a
// machine could be built. A message such as "/tmp/dpy-board-abc123:2: a second vga/ega line" comes
// back as ":2: a second vga/ega line", so the expected texts need not know the random name.
std::string load_error(const std::string &text)
{
    // An array and not a pointer to a literal, because mkstemp() writes the chosen name over the
    // X's.
    char path[] = "/tmp/dpy-board-XXXXXX";
    int fd = mkstemp(path);
    if (write(fd, text.data(), text.size()) != ssize_t(text.size()))
        return "write failed";
    close(fd);
    sim::BoardDescription board;
    sim::Machine m;
    std::string err;
    // The machine is built only from a description that parsed; either step may leave its reason
    // in err.
    bool ok = sim::parse_board(path, &board, &err) && sim::build_machine(board, &m, &err);
    unlink(path);
    if (ok)
        return "";
    // Drop the temporary path in front of ":LINE: why".
    return err.rfind(path, 0) == 0 ? err.substr(strlen(path)) : err;
}

TEST(BoardFile, RejectsWhatItCannotModel)
{
    // An empty error means the text must load. Some values lie just past a limit: three bytes at
    // 0x3FFE end at 0x4001, one beyond a 16K ROM, and 32K from 0xFC000 ends at 0x104000, above the
    // first megabyte.
    struct {
        const char *text, *error;
    } cases[] = {
        {"vga color\nrom 0xC0000 32K\n# fine\n\n", ""},
        {"vga color\nvga mono\n", ":2: a second vga/ega line"},
        {"vga purple\n", ":1: expected \"vga color\" or \"vga mono\""},
        {"vga color\nframebuffer 1\n", ":2: unknown key \"framebuffer\""},
        {"vga color\nadapter cga\n", ": the cga would share the colour CRTC address with the VGA"},
        {"vga mono\nadapter hercules\n",
         ": the hercules would share the monochrome CRTC address with the VGA"},
        {"vga color\nadapter hercules turbo\n", ":2: hercules model must be standard, plus or incolor"},
        {"rom 0xC0000 16K\nrom-data 0x3FFE \"abc\"\n", ":2: rom-data runs past the end of the ROM"},
        {"rom-data 0 1\n", ":1: rom-data before any rom line"},
        {"rom 0xFC000 32K\n", ":1: expected rom ADDR SIZE inside the first megabyte"},
        {"rom 0xC0000 32K\nrom-data 0x10 \"abc\n", ":2: unterminated string"},
        {"ramdac bt999\n", ":1: unknown ramdac"},
        {"pci-device 0 32 0x8086 0x1237\n", ":1: expected pci-device BUS DEV VENDOR DEVICE [CLASS]"},
        {"vga color\npci-device 0 3 0x8086 0x1237\n", ": pci-device lines need a pci line"},
        {"vga color\nchip nosuchchip\n", ":2: no chip model \"nosuchchip\""},
        {"vga color\nchip cirrus cr27=0x88 sr99=1\n", ":2: chip cirrus does not take \"sr99\""},
        {"fault map 0xC0000\n", ":1: expected fault open or fault map ADDR LEN [after N]"},
        {"vga color\nedid 00 ff ff\nedid ff ff # more\nedid ffff00\n", ""},
        {"vga color\nedid 00 f\n", ":2: expected edid HEX... (pairs of hex digits)"},
        {"edid\n", ":1: expected edid HEX..."},
        {"output HDMI-A-1\nedid 00 ff\nmode 1920x1080@59.94 preferred\nmode 720x480@60i\n"
         "output DP-1 disconnected card=1\noutput DP-1\n", ""},
        {"mode 640x480\n", ":1: mode before any output line"},
        {"output HDMI-A-1\nmode 640x480@\n", ":2: expected mode WIDTHxHEIGHT[@RATE][i] [preferred]"},
        {"output HDMI-A-1\nmode 640x0\n", ":2: expected mode"},
        {"output HDMI-A-1\nmode 640x480@60 best\n", ":2: expected mode"},
        {"output HDMI-A-1\nmode 640x480@1e3\n", ":2: expected mode"},
        {"output HDMI/A\n", ":1: expected output NAME [connected|disconnected|unknown] [card=N]"},
        {"output DP-1 plugged\n", ":1: expected output NAME"},
        {"output DP-1\noutput DP-1 disconnected\n", ":2: a second output DP-1 on card 0"},
    };
    for (auto &c : cases) {
        std::string err = load_error(c.text);
        // The empty case needs its own exact comparison: any message begins with an empty string,
        // so the prefix test below would accept every failure.
        if (*c.error == '\0')
            EXPECT_EQ(err, "") << c.text;
        else
            EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.text << " gave: " << err;
    }
}

TEST(BoardFile, DiffReportNamesChangedRegisters)
{
    sim::Snapshot a, b;
    a.set("CR34", 0x00);
    a.set("SR06", 0x0F);
    a.port(0x217A, 0x00);
    // Copied before the changes, so SR06 is equal in both and must be missing from the report.
    b = a;
    b.set("CR34", 0xA6);
    b.port(0x217A, 0xEC);
    // Set in b alone: the report shows "-" for the value that a does not have.
    b.set("DAC.cmd", 0x10);
    EXPECT_EQ(join(sim::diff(a, b)), "0x217A 0x00 -> 0xEC, CR34 0x00 -> 0xA6, DAC.cmd - -> 0x10");
    EXPECT_EQ(join(sim::diff_names(a, b)), "0x217A, CR34, DAC.cmd");
    EXPECT_TRUE(sim::diff(a, a).empty());
}

}  // namespace
