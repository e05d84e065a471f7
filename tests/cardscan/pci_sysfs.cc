// PCI configuration space read from the kernel's tree on Linux: a tree
// shaped as /sys/bus/pci/devices is, and this machine's own.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Pci.h"
#include "Probe.h"
#include "Trace.h"
#include "backend/backend.h"
#include "helpers.h"

namespace {

namespace fs = std::filesystem;

// The first 64 bytes of a device's configuration space, as a user may read
// them: the ids, the class code and the header type.
std::string config(uint16_t vendor, uint16_t device, uint32_t class_code, bool multi = false)
{
    std::string c(64, '\0');
    c[0] = char(vendor & 0xFF);
    c[1] = char(vendor >> 8);
    c[2] = char(device & 0xFF);
    c[3] = char(device >> 8);
    c[9] = char(class_code & 0xFF);
    c[10] = char((class_code >> 8) & 0xFF);
    c[11] = char(class_code >> 16);
    c[14] = multi ? char(0x80) : 0;
    return c;
}

class SysfsTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_root_ = PciSysfsRoot;
        root_ = tmp_.path();
        PciSysfsRoot = root_.c_str();
        set_io_backend(&LinuxBackend);
    }
    void TearDown() override
    {
        PciSysfsRoot = saved_root_;
        set_io_backend(nullptr);
    }
    void Device(const std::string &name, const std::string &bytes)
    {
        fs::create_directories(tmp_ / name);
        dpytest::write_file(tmp_ / (name + "/config"), bytes);
    }
    dpytest::TempDir tmp_;
    std::string root_;
    const char *saved_root_ = nullptr;
};

// Every display device on every bus and function, read without the I/O
// privilege (this machine refuses it, and the tree needs none); the names
// that are not a domain-0 device are passed over.
TEST_F(SysfsTree, ListsDisplayDevicesWithoutPorts)
{
    Device("0000:00:00.0", config(0x8086, 0x1237, 0x060000));
    Device("0000:00:02.0", config(0x1234, 0x1111, 0x030000));
    Device("0000:21:00.0", config(0x10de, 0x1eb8, 0x030200, true));
    Device("0000:21:00.1", config(0x10de, 0x10f8, 0x040300));
    Device("0000:21:00.3", config(0x10de, 0x1ad8, 0x038000));
    Device("0000:40:1f.0", config(0x1013, 0x00a0, 0x000100));
    Device("0001:00:02.0", config(0x1002, 0x5046, 0x030000));  // another domain
    fs::create_directories(tmp_ / "not-a-device");
    EXPECT_FALSE(pci_needs_ports());

    PciDisplayDevice list[8];
    Trace_Start();
    int n = cardscan_pci(list, 8);
    std::vector<std::string> trail = Trace_Lines();
    Trace_Stop();
    ASSERT_EQ(n, 4);
    struct {
        int bus, dev, fn, vendor, device, cls;
    } want[] = {{0x00, 2, 0, 0x1234, 0x1111, 0x030000},
                {0x21, 0, 0, 0x10de, 0x1eb8, 0x030200},
                {0x21, 0, 3, 0x10de, 0x1ad8, 0x038000},
                {0x40, 31, 0, 0x1013, 0x00a0, 0x000100}};
    for (int i = 0; i < n; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].bus, want[i].bus);
        EXPECT_EQ(list[i].device, want[i].dev);
        EXPECT_EQ(list[i].function, want[i].fn);
        EXPECT_EQ(list[i].vendor_id, want[i].vendor);
        EXPECT_EQ(list[i].device_id, want[i].device);
        EXPECT_EQ(list[i].class_code, want[i].cls);
    }
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail[0], "PCI: configuration space from " + root_);
    for (const std::string &l : trail)
        EXPECT_EQ(l.find("0xCF8"), std::string::npos) << l;
}

// The display-controller probes search the tree too: a Matrox Athena is
// found on bus 3 (buses 0-15 are searched), not on bus 16.
TEST_F(SysfsTree, ChipProbesSearchTheTree)
{
    Device("0000:00:00.0", config(0x8086, 0x1237, 0x060000));
    Device("0000:10:00.0", config(0x105D, 0x2309, 0x030000));
    int id = -1;
    EXPECT_FALSE(I128_Descriptor.probe(&id));
    EXPECT_EQ(id, -1);
    Device("0000:03:00.0", config(0x102B, 0x0D10, 0x030000));
    EXPECT_TRUE(Mga_Descriptor.probe(&id));
    EXPECT_EQ(id, 0x140104);
}

// Without the tree the ports are what is left; DPYTUNE_PCI=ports asks for
// them where the tree is there.
TEST_F(SysfsTree, AnEmptyOrMissingTreeOrAskingMeansThePorts)
{
    EXPECT_TRUE(pci_needs_ports());
    PciSysfsRoot = "/nonexistent/pci";
    EXPECT_TRUE(pci_needs_ports());
    PciSysfsRoot = root_.c_str();
    Device("0000:00:00.0", config(0x8086, 0x1237, 0x060000));
    EXPECT_FALSE(pci_needs_ports());
    setenv("DPYTUNE_PCI", "ports", 1);
    EXPECT_TRUE(pci_needs_ports());
    unsetenv("DPYTUNE_PCI");
}

// This machine's own devices: the display ones are those whose class the
// kernel names 0x03xxxx in its "class" attribute.
TEST(Sysfs, ThisMachinesDisplayDevices)
{
    const std::string root = "/sys/bus/pci/devices";
    if (!fs::is_directory(root) || fs::is_empty(root))
        GTEST_SKIP() << "no PCI devices in " << root;
    int want = 0;
    for (const auto &e : fs::directory_iterator(root)) {
        if (e.path().filename().string().rfind("0000:", 0) != 0)
            continue;
        std::string cls = dpytest::read_file(e.path() / "class");
        unsigned long c = strtoul(cls.c_str(), nullptr, 16);
        if ((c >> 16) == 0x03 || (c >> 8) == 0x0001)
            want++;
    }
    set_io_backend(&LinuxBackend);
    PciDisplayDevice list[32];
    EXPECT_EQ(cardscan_pci(list, 32), want);
    set_io_backend(nullptr);
}

}  // namespace
