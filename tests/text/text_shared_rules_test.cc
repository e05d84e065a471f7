// dpytune-text keeps the window's rules: the monitor line, the size it
// proposes and the warning before a test, and the standard VGA entry
// recognised in the file a restore wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness.h"
#include "pci_ids.h"

namespace fs = std::filesystem;

namespace texttest {
namespace {

using dpytest::read_file;
using dpytest::write_file;

class SharedRules : public TextSession {
protected:
    // The simulated board with a monitor's EDID ("QEMU Monitor", 32 x 20 cm,
    // 1280x800 at 75 Hz; it does not list 1024x768 at 70 Hz).
    void WithMonitor() {
        std::string board = fs::path(TEXT_BOARD).parent_path() / "s3-vision864-monitor.board";
        setenv("DPYTUNE_BOARD", board.c_str(), 1);
    }
    void StateNoSize() {
        std::string q = read_file(Config());
        size_t at = q.find("monitor_size = ");
        ASSERT_NE(at, std::string::npos);
        at += 15;
        q.replace(at, q.find_first_of(" \t\n", at) - at, "NONE");
        write_file(Config(), q);
    }
};

TEST_F(SharedRules, MonitorLineAndTheSizeItProposes) {
    WithMonitor();
    StateNoSize();
    dpytest::Result r = Run({"--ignore-priv-check"}, "5\nn\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("  Monitor Detected:       QEMU Monitor, 32 x 20 cm (15 in), "
                         "preferred mode 1280x800 at 75 Hz\n"),
              std::string::npos)
        << r.out;
    // The file states no size: the choice starts at the monitor's, 13 x 8
    // inches, which no listed size derives; it is unsaved.
    EXPECT_NE(r.out.find("  Monitor size:           Other: 13x8 in\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Do you want to save your changes before exiting?"), std::string::npos)
        << r.out;
}

TEST_F(SharedRules, WithoutAMonitorTheLineSaysSo) {
    dpytest::Result r = Run({"--ignore-priv-check"}, "5\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("  Monitor Detected:       Unable to detect the monitor\n"),
              std::string::npos)
        << r.out;
}

// A generic VGA with one PCI display device: the board line names it as the
// window's does (a hyphen in a terminal that is not UTF-8).
TEST_F(SharedRules, GenericBoardNamedByItsPciDevice) {
    std::string board = fs::path(TEXT_BOARD).parent_path() / "generic-one-pci.board";
    setenv("DPYTUNE_BOARD", board.c_str(), 1);
    dpytest::Result r = Run({"--ignore-priv-check"}, "5\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("  Hardware Detected:      Generic VGA - " +
                         dpytest::pci_ids_name(0x1013, 0x00b8) + "\n"),
              std::string::npos)
        << r.out;
}

// The configured 1024x768 at 70 Hz is not among the monitor's modes: the
// test is warned about as in the window, and "no" leaves it undone.
TEST_F(SharedRules, WarnsBeforeTestingAModeTheMonitorDoesNotList) {
    WithMonitor();
    dpytest::Result r = Run({"--ignore-priv-check"}, "4\n\n\n\n\nyes\nno\n5\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    size_t warning = r.out.find("The monitor reports that it cannot show 1024x768 at 70 Hz.\n");
    ASSERT_NE(warning, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Test these settings now? [no]", warning), std::string::npos);
    EXPECT_FALSE(fs::exists(Png())) << "the test ran although declined";
    ExpectUntouched();
}

// After "Restore the standard VGA configuration" the board shown is the
// standard VGA entry, also when its include is not the first.
TEST_F(SharedRules, TheRestoredStandardVgaIsItsEntry) {
    std::string info = read_file(xhome_ + "/lib/display/VendorInfo");
    const std::string include = "#include stdvga.vinfo\n";
    size_t at = info.find(include);
    ASSERT_NE(at, std::string::npos);
    info.erase(at, include.size());
    write_file(xhome_ + "/lib/display/VendorInfo", info + include);
    dpytest::Result r = Run({"--ignore-priv-check"}, "2\ny\n5\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(Config()), read_file(Ini()));
    size_t shown = r.out.find("Board:", r.out.find("The standard VGA configuration"));
    ASSERT_NE(shown, std::string::npos) << r.out;
    std::string line = r.out.substr(shown, r.out.find('\n', shown) - shown);
    EXPECT_NE(line.find("Standard VGA"), std::string::npos) << line;
    EXPECT_EQ(r.out.find("not in the vendor database"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Do you want to save your changes before exiting?"), std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace texttest
