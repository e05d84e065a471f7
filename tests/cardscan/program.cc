// The cardscan program: its output, JSON document and exit status, on
// simulated boards and on this machine's real hardware.
#include <gtest/gtest.h>

#include <sys/io.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness.h"

namespace {

struct Ran {
    int status;
    std::string out;
};

Ran run(const std::string &args, const char *env = "")
{
    std::string cmd = std::string(env) + " " + DPY_CARDSCAN_BIN + " " + args + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    Ran r{-1, ""};
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The driver's own lines come first, then the result lines or, with --json,
// one JSON document; the status says whether cardscan returned 1.
TEST(Program, OutputAndStatus)
{
    struct {
        std::string args, env;
        int status;
        std::string out;
    } cases[] = {
        {"--board " + board("vga-mda.board"), "", 0,
         "\nGeneric VGA (or unknown SVGA)\nSecond video: MDA\n"
         "chipset: \"\"\ncoproc:  none\nmemory:  unknown\nramdac:  none\nmonitor: none\n"},
        {"--board " + board("ramdac-cirrus5420.board"), "", 0,
         "\nchipset: \"Cirrus CL-GD5420\"\ncoproc:  none\nmemory:  512 KB\n"
         "ramdac:  \"Cirrus Logic Built-in 8-bit pseudo-color DAC\"\nmonitor: none\n"},
        {"--json --board " + board("vga-herc-standard.board"), "", 0,
         "\nGeneric VGA (or unknown SVGA)\nSecond video: Hercules\n\tCHIPSET:  Standard\n"
         "{\"result\": 1, \"chipset\": \"\", \"coproc\": null, \"memory\": -1, "
         "\"ramdac\": null, \"monitor\": null}\n"},
        // The environment variable selects the board as well.
        {"--json", "DPYTUNE_BOARD=" + board("fail-nobios.board"), 1,
         "cardscan: Could not determine BIOS base address\n"
         "{\"result\": -1, \"chipset\": null, \"coproc\": null, \"memory\": null, "
         "\"ramdac\": null, \"monitor\": null}\n"},
        // --diff lists the registers the probes left changed.
        {"--diff --json --board " + board("ramdac-cirrus5428.board"), "", 0,
         "\nchanged: SR06 0x0F -> 0x12\n"
         "{\"result\": 1, \"chipset\": \"Cirrus CL-GD5428\", \"coproc\": null, "
         "\"memory\": 1024, \"ramdac\": \"Cirrus Logic Built-in 15/16/24-bit DAC\", "
         "\"monitor\": null}\n"},
        // The monitor's line: from the board's EDID, also when the port
        // probe cannot run; an EDID that fails its checksum is none.
        {"--board " + board("monitor-qemu.board"), "", 0,
         "\nGeneric VGA (or unknown SVGA)\n"
         "chipset: \"\"\ncoproc:  none\nmemory:  unknown\nramdac:  none\n"
         "monitor: \"QEMU Monitor\", 32 x 20 cm (14.9 in), preferred 1280x800 at 75 Hz, "
         "18 modes\n"},
        {"--board " + board("monitor-bad-checksum.board"), "", 0,
         "\nGeneric VGA (or unknown SVGA)\n"
         "chipset: \"\"\ncoproc:  none\nmemory:  unknown\nramdac:  none\n"
         "monitor: none (no usable EDID: " + board("monitor-bad-checksum.board") +
             ": EDID checksum wrong (sum 0x01, not 0))\n"},
    };
    for (const auto &c : cases) {
        Ran r = run(c.args, c.env.c_str());
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
}

// The monitor stands beside the probe's result in the JSON document, also
// when the port probe could not run.
TEST(Program, MonitorInJson)
{
    Ran r = run("--json --board " + board("monitor-no-ports.board"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("{\"result\": -1, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"monitor\": {\"name\": \"QEMU Monitor\", \"manufacturer\": \"RHT\", "
                         "\"product\": 4660, \"width_cm\": 26, \"height_cm\": 19, "
                         "\"diagonal_in\": 12.7, \"preferred\": {\"width\": 1024, "
                         "\"height\": 768, \"refresh\": 74.99, \"interlaced\": false}, "
                         "\"modes\": [{\"width\": 1024, \"height\": 768, \"refresh\": 74.99, "
                         "\"interlaced\": false, \"source\": \"detailed\"}, "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("{\"width\": 640, \"height\": 480, \"refresh\": 60, \"interlaced\": "
                         "false, \"source\": \"established\"}], \"range\": {\"min_vrate\": 50, "
                         "\"max_vrate\": 125, \"min_hrate_khz\": 30, \"max_hrate_khz\": 160, "
                         "\"max_clock_mhz\": 2550}}}\n"),
              std::string::npos)
        << r.out;
}

TEST(Program, BadBoardFileAndArguments)
{
    Ran r = run("--board /nonexistent/x.board");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cardscan: cannot open board file /nonexistent/x.board"),
              std::string::npos)
        << r.out;
    r = run("--frobnicate");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("usage: cardscan"), std::string::npos);
}

TEST(Program, RealHardwareFailsCleanlyWithoutPortAccess)
{
    if (iopl(3) == 0) {
        iopl(0);
        GTEST_SKIP() << "this machine grants port access; not probing real hardware from a test";
    }
    Ran r = run("--json", "env -u DPYTUNE_BOARD");
    EXPECT_EQ(r.status, 1);
    // The monitor is whatever this machine's kernel shows (null without DRM).
    const std::string head = "Can not enable video \ncardscan: Cannot enable video\n"
                             "{\"result\": -1, \"chipset\": null, \"coproc\": null, "
                             "\"memory\": null, \"ramdac\": null, \"monitor\": ";
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "}\n");
}

}  // namespace
