// The register helpers, the BIOS reader and the RAMDAC tests, run directly
// on small simulated machines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Probe.h"
#include "backend/backend.h"
#include "backend/sim/DacModel.h"
#include "backend/sim/SimBackend.h"
#include "backend/sim/Vga.h"
#include "harness.h"

namespace {

class Access : public ::testing::Test {
  protected:
    // Loads a board given as text and makes the simulated machine current.
    sim::Machine &load(const std::string &text)
    {
        char path[] = "/tmp/dpy-board-XXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
        close(fd);
        std::string err;
        cardscan_reset();
        bool ok = sim::load_board(path, &err);
        unlink(path);
        EXPECT_TRUE(ok) << err;
        set_io_backend(&sim::SimBackend);
        return *sim::current_machine();
    }
    void TearDown() override
    {
        cardscan_reset();
        set_io_backend(nullptr);
    }
    sim::VgaCore &vga() { return *sim::current_machine()->vga(); }
};

TEST_F(Access, RdinxReadsInputStatusOnlyForTheAttributeController)
{
    sim::Machine &m = load("vga color\n");
    uint32_t before = m.reads_of(0x3DA);
    rdinx(0x3C4, 0x02);
    EXPECT_EQ(m.reads_of(0x3DA), before);
    // Even with the flip-flop left in the data state, the attribute read
    // resets it and gets the register.
    outp(0x3C0, 0x34);
    EXPECT_EQ(rdinx(0x3C0, 0x34), vga().attr().peek(0x14));
    EXPECT_EQ(m.reads_of(0x3DA), before + 1);
    EXPECT_TRUE(vga().attr_flipflop_data());

    sim::Machine &mono = load("vga mono\n");
    rdinx(0x3C0, 0x34);
    EXPECT_EQ(mono.reads_of(0x3BA), 1u);
    EXPECT_EQ(mono.reads_of(0x3DA), 0u);
}

TEST_F(Access, WritableBitTests)
{
    load("vga color\n");
    sim::IndexedRegs &sr = vga().seq();
    sr.define(0x20, 0x5A, 0x00);            // read-only
    sr.define(0x21, 0xFF, 0xFF).sticky = 0x0F;  // low bits stick at 1
    sr.define(0x22, 0x3C, 0xFF);            // fully writable
    sr.define(0x23, 0x81, 0xF0);            // high nibble writable

    EXPECT_EQ(testinx2(0x3C4, 0x20, 0xFF), 0);
    EXPECT_EQ(testinx2(0x3C4, 0x21, 0x0F), 0);
    EXPECT_EQ(testinx2(0x3C4, 0x21, 0xF0), 1);
    EXPECT_EQ(testinx(0x3C4, 0x22), 1);
    EXPECT_EQ(testinx2(0x3C4, 0x23, 0xF0), 1);
    EXPECT_EQ(testinx2(0x3C4, 0x23, 0xF8), 0);
    EXPECT_EQ(testinx(0x3C4, 0x7F), 0);  // absent
    EXPECT_EQ(sr.peek(0x20), 0x5A);
    EXPECT_EQ(sr.peek(0x22), 0x3C);
    EXPECT_EQ(sr.peek(0x23), 0x81);

    modinx(0x3C4, 0x22, 0x0F, 0xA5);
    EXPECT_EQ(sr.peek(0x22), 0x35);

    // Plain ports: the pixel mask holds all bits, an unanswered port none.
    EXPECT_EQ(tstrg(0x3C6, 0xFF), 1);
    EXPECT_EQ(tstrg(0x3C3, 0x01), 0);
    EXPECT_EQ(inp(0x3C6), 0xFF);
}

TEST_F(Access, DactocommReachesTheHiddenCommandRegister)
{
    load("vga color\nramdac sierra16\n");
    EXPECT_EQ(dactocomm(), 0xFF);  // the fourth read is still the pixel mask
    outp(0x3C6, 0xA0);
    EXPECT_EQ(vga().ramdac().command(), 0xA0);
    EXPECT_EQ(inp(0x3C6), 0xFF);   // after the write the mask again
    dactopel();
    EXPECT_EQ(inp(0x3C6), 0xFF);
}

TEST_F(Access, ReadBIOSChecksTheSignatureOffA32KBoundary)
{
    load("vga color\nrom 0xC0000 32K\nrom-data 0xFFE 1 2 3 4\n");
    unsigned char b[8];
    Bios_Base = 0;
    // Aligned: no signature needed, the floating bus reads 0xFF.
    EXPECT_EQ(ReadBIOS(0xD0000, b, 3), 3);
    EXPECT_EQ(b[0], 0xFF);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadBIOS(0xD0010, b, 3), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cardscan: BIOS sanity check failed, addr=d0010\n");

    // Relative to the base, across a page boundary.
    Bios_Base = 0xC0000;
    EXPECT_EQ(ReadBIOS(0xFFE, b, 4), 4);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(ReadBIOS(0x7FFE, b, 2), 2);
}

TEST_F(Access, ReadBIOSReportsDeviceAndMappingFailures)
{
    load("vga color\nrom 0xC0000 32K\nfault map 0xC0000 0x15\n");
    Bios_Base = 0xC0000;
    unsigned char b[8];
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadBIOS(0x10, b, 5), -1);
    EXPECT_EQ(ReadBIOS(0x10, b, 4), 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cardscan: Failed to mmap() /dev/mem, addr=c0010\n");

    load("vga color\nrom 0xC0000 32K\nfault open\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadBIOS(0, b, 3), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cardscan: cannot open /dev/mem\n");
}

TEST_F(Access, Width8CheckRestoresPaletteEntryZero)
{
    for (const char *dac : {"generic", "generic 8bit"}) {
        load(std::string("vga color\nramdac ") + dac + "\n");
        sim::DacModel &d = vga().ramdac();
        uint8_t r = d.palette(0, 0), g = d.palette(0, 1), bl = d.palette(0, 2);
        outp(0x3C6, 0x0F);
        EXPECT_EQ(Width8Check(), std::string(dac) == "generic 8bit" ? 1 : 0) << dac;
        EXPECT_EQ(d.palette(0, 0), r);
        EXPECT_EQ(d.palette(0, 1), g);
        EXPECT_EQ(d.palette(0, 2), bl);
        dactopel();
        EXPECT_EQ(inp(0x3C6), 0xFF);  // the pixel mask stays at 0xFF
    }
}

// The RAMDAC id with its flags, which the result's name drops.
TEST_F(Access, RamDacIdsCarryTheWidthFlags)
{
    struct {
        const char *dac;
        int id;
    } cases[] = {
        {"att20c491", 0x4A},       // programmable, 6-bit again after the probe
        {"att20c490", 0x49},
        {"att20c491 8bit", 0xCA},  // currently 8 bits wide
        {"generic 8bit", 0x80},
        {"sierra15", 3},
    };
    for (auto &c : cases) {
        sim::Machine &m = load(std::string("vga color\nramdac ") + c.dac + "\n");
        sim::Snapshot before = m.snapshot();
        vgaIOBase = 0x3D0;
        int id = -1;
        Probe_RamDac(MAKE_CHIP(16, 1, CLASS_VGA), &id);
        EXPECT_EQ(id, c.id) << c.dac;
        EXPECT_EQ(join(sim::diff(before, m.snapshot())), "") << c.dac;
    }
}

TEST_F(Access, CompaqRamDacSkipsEveryTest)
{
    sim::Machine &m = load("vga color\nramdac att20c491\n");
    uint64_t before = m.accesses();
    int id = -1;
    Probe_RamDac(MAKE_CHIP(7, 1, CLASS_VGA), &id);
    EXPECT_EQ(id, Compaq_RAMDAC());
    EXPECT_EQ(m.accesses(), before);
}

TEST_F(Access, StandardAdapterProbes)
{
    int id = -1;
    load("vga color\n");
    EXPECT_EQ(Probe_MDA(&id), 0);
    EXPECT_EQ(Probe_VGA(&id), 1);
    EXPECT_EQ(id, 4);
    id = -1;
    load("ega color\n");
    EXPECT_EQ(Probe_VGA(&id), 0);
    EXPECT_EQ(id, -1);
    load("vga mono\nadapter mcga\n");
    EXPECT_EQ(Probe_CGA(&id), 1);
    EXPECT_EQ(id, 5);
    load("vga color\nadapter hercules incolor\n");
    EXPECT_EQ(Probe_MDA(&id), 1);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Probe_Herc(&id), 1);
    EXPECT_EQ(id, 0x300);
}

// The Linux backend's mapping, on a file standing in for the memory device.
TEST(LinuxBackend, MapsPagesOfTheDevice)
{
    char path[] = "/tmp/dpy-mem-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string image(0xC2000, '\0');
    image[0xC0000] = 0x55;
    image[0xC0001] = (char)0xAA;
    image[0xC1FFF] = 0x42;
    ASSERT_EQ(write(fd, image.data(), image.size()), ssize_t(image.size()));
    close(fd);

    int mem = LinuxBackend.mem_open(path);
    ASSERT_GE(mem, 0);
    const unsigned char *p = static_cast<const unsigned char *>(
        LinuxBackend.mem_map(mem, 0x2000, 0xC0000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0x55);
    EXPECT_EQ(p[1], 0xAA);
    EXPECT_EQ(p[0x1FFF], 0x42);
    LinuxBackend.mem_unmap(p, 0x2000);
    EXPECT_EQ(LinuxBackend.mem_map(mem, 4096, 0xC0001), nullptr);  // not page aligned
    LinuxBackend.mem_close(mem);
    unlink(path);
    EXPECT_EQ(LinuxBackend.mem_open("/nonexistent/mem"), -1);
}

}  // namespace
