// Self-checks of the constant tables and of the board-file reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "Probe.h"
#include "backend/sim/Board.h"
#include "backend/sim/Machine.h"
#include "harness.h"

namespace {

TEST(Tables, DescriptorsAreTheFamiliesInProbeOrder)
{
    struct Row {
        const char *name;
        bool null_memory;
        int ports, high, bios, coproc;
    };
    const Row svga[] = {
        {"Number 9", false, 0, 0, 0, 0}, {"Matrox", false, 0, 0, 0, 0},
        {"S3", false, 2, 0, 0, 0},       {"Tseng", false, 5, 0, 0, 0},
        {"Cirrus", false, 6, 0, 0, 0},   {"ATI", true, 0, 0, 1, 1},
        {"Trident", false, 2, 0, 0, 0},  {"WD", false, 6, 0, 0, 0},
        {"Compaq", false, 4, 1, 1, 0},   {"NCR", true, 2, 0, 0, 0},
    };
    const Row coproc[] = {{"ATI_Mach", false, 7, 1, 0, 1}, {"8514/A", true, 2, 1, 0, 0}};
    auto check = [](ProbeDescriptor **table, const Row *rows, size_t n) {
        for (size_t i = 0; i < n; i++) {
            ProbeDescriptor *d = table[i];
            ASSERT_NE(d, nullptr);
            EXPECT_STREQ(d->name, rows[i].name);
            EXPECT_NE(d->probe, nullptr) << rows[i].name;
            EXPECT_EQ(d->memory_size == NullEntry, rows[i].null_memory) << rows[i].name;
            EXPECT_EQ(d->port_count, rows[i].ports) << rows[i].name;
            EXPECT_EQ(d->ports == nullptr, rows[i].ports == 0) << rows[i].name;
            EXPECT_EQ(d->high_ports, rows[i].high) << rows[i].name;
            EXPECT_EQ(d->reads_bios, rows[i].bios) << rows[i].name;
            EXPECT_EQ(d->probe_coprocessors, rows[i].coproc) << rows[i].name;
        }
        EXPECT_EQ(table[n], nullptr);
    };
    check(SVGA_Descriptors, svga, 10);
    check(CoProc_Descriptors, coproc, 2);
    EXPECT_STREQ(VGA_Descriptor.name, "VGA");
    EXPECT_EQ(VGA_Descriptor.memory_size, NullEntry);
    EXPECT_EQ(VGA_Descriptor.port_count, 2);
    EXPECT_EQ(NullEntry(), -1);
}

TEST(Tables, NameTablesHaveTheirRowsAndGaps)
{
    const int row_len[SVGA_VENDORS] = {1, 1, 3, 8, 1, 11, 22, 4, 3, 1, 5,
                                       5, 1, 1, 20, 9, 8, 5, 11, 1, 2, 1};
    for (int v = 0; v < SVGA_VENDORS; v++)
        for (int c = 0; c < SVGA_CHIPS; c++)
            EXPECT_EQ(SVGA_Names[v][c] != nullptr, c < row_len[v]) << v << "," << c;
    EXPECT_STREQ(SVGA_Names[0][0], "");
    EXPECT_STREQ(SVGA_Names[3][0], "ATI ");
    EXPECT_STREQ(SVGA_Names[14][2], "S3 86C924");
    EXPECT_STREQ(SVGA_Names[16][7], "Tseng ET4000/W32p Revision C");
    EXPECT_STREQ(SVGA_Names[18][10], "WD/Paradise 90C31");
    EXPECT_STREQ(SVGA_Names[21][0], "Number Nine - IMAGINE 128");

    for (int i = 0; i < 12; i++)
        EXPECT_EQ(CoProc_Names[i] != nullptr, i < 5) << i;
    EXPECT_STREQ(CoProc_Names[4], "ATI Mach-64");
    EXPECT_STREQ(Herc_Names[0], "");
    EXPECT_STREQ(Herc_Names[3], "InColor");
    for (const char *n : RamDac_Names)
        EXPECT_NE(n, nullptr);
    EXPECT_STREQ(RamDac_Names[1], "Avance Logc ALG1101");
    EXPECT_STREQ(RamDac_Names[14],
                 "BrookTree Bt485 24-bit TrueColor DAC w/cursor,pixel-interleave");
}

TEST(Tables, PrintHercName)
{
    testing::internal::CaptureStdout();
    Print_Herc_Name(0x200);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\tCHIPSET:  Plus\n");
}

std::string load_error(const std::string &text)
{
    char path[] = "/tmp/dpy-board-XXXXXX";
    int fd = mkstemp(path);
    if (write(fd, text.data(), text.size()) != ssize_t(text.size()))
        return "write failed";
    close(fd);
    sim::BoardDescription board;
    sim::Machine m;
    std::string err;
    bool ok = sim::parse_board(path, &board, &err) && sim::build_machine(board, &m, &err);
    unlink(path);
    if (ok)
        return "";
    // Drop the temporary path in front of ":LINE: why".
    return err.rfind(path, 0) == 0 ? err.substr(strlen(path)) : err;
}

TEST(BoardFile, RejectsWhatItCannotModel)
{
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
    b = a;
    b.set("CR34", 0xA6);
    b.port(0x217A, 0xEC);
    b.set("DAC.cmd", 0x10);
    EXPECT_EQ(join(sim::diff(a, b)), "0x217A 0x00 -> 0xEC, CR34 0x00 -> 0xA6, DAC.cmd - -> 0x10");
    EXPECT_EQ(join(sim::diff_names(a, b)), "0x217A, CR34, DAC.cmd");
    EXPECT_TRUE(sim::diff(a, a).empty());
}

}  // namespace
