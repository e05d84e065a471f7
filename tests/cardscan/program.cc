// The cardscan program: its output, JSON document and exit status, on
// simulated boards and on this machine's real hardware.
#include <gtest/gtest.h>

#include <sys/io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness.h"
#include "helpers.h"
#include "pci_ids.h"

namespace {

struct Ran {
    int status;
    std::string out;
};

Ran run(const std::string &args, const char *env = "")
{
    Ran r{-1, ""};
    r.out = dpytest::output_of(std::string(env) + " " + DPY_CARDSCAN_BIN + " " + args + " 2>&1",
                               &r.status);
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
         "\"ramdac\": null, \"monitor\": null, \"adapter\": \"VGA\", \"second_adapter\": \"Hercules\", "
         "\"pci\": []}\n"},
        // The environment variable selects the board as well.
        {"--json", "DPYTUNE_BOARD=" + board("fail-nobios.board"), 1,
         "cardscan: Could not determine BIOS base address\n"
         "{\"result\": -1, \"chipset\": null, \"coproc\": null, \"memory\": null, "
         "\"ramdac\": null, \"monitor\": null, \"adapter\": null, \"second_adapter\": null, "
         "\"pci\": null}\n"},
        // --diff lists the registers the probes left changed.
        {"--diff --json --board " + board("ramdac-cirrus5428.board"), "", 0,
         "\nchanged: SR06 0x0F -> 0x12\n"
         "{\"result\": 1, \"chipset\": \"Cirrus CL-GD5428\", \"coproc\": null, "
         "\"memory\": 1024, \"ramdac\": \"Cirrus Logic Built-in 15/16/24-bit DAC\", "
         "\"monitor\": null, \"adapter\": \"VGA\", \"second_adapter\": null, \"pci\": []}\n"},
        // The monitor's line: from the board's EDID, also when the port
        // probe cannot run; an EDID that fails its checksum is none.
        {"--board " + board("monitor-qemu.board"), "", 0,
         "\nGeneric VGA (or unknown SVGA)\n"
         "chipset: \"\"\ncoproc:  none\nmemory:  unknown\nramdac:  none\n"
         "monitor: \"QEMU Monitor\", 32 x 20 cm (14.9 in), preferred 1280x800 at 75 Hz, "
         "24 modes\n"},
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
                         "\"max_clock_mhz\": 2550}}, "),
              std::string::npos)
        << r.out;
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    size_t at = 0, nl;
    while ((nl = text.find('\n', at)) != std::string::npos) {
        out.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return out;
}

nlohmann::json document(const std::string &out)
{
    return nlohmann::json::parse(out.substr(out.find('{')));
}

// The PCI display devices: "pci:" lines after the result, "pci" in the JSON
// document, names as the machine's pci.ids has them; devices of other
// classes are left out.
TEST(Program, PciDisplayDevices)
{
    using dpytest::pci_ids_name;
    struct {
        const char *board;
        std::vector<std::string> text;
        nlohmann::json json;
    } cases[] = {
        {"pci-two-displays.board",
         {"pci:     00:02.0 1234:1111 class 030000 \"" + pci_ids_name(0x1234, 0x1111) + "\"",
          "pci:     21:00.0 10de:1eb8 class 030200 \"" + pci_ids_name(0x10de, 0x1eb8) + "\""},
         {{{"slot", "00:02.0"}, {"vendor", "1234"}, {"device", "1111"}, {"class", "030000"},
           {"name", pci_ids_name(0x1234, 0x1111)}},
          {{"slot", "21:00.0"}, {"vendor", "10de"}, {"device", "1eb8"}, {"class", "030200"},
           {"name", pci_ids_name(0x10de, 0x1eb8)}}}},
        // Mechanism 2, and a VGA device of before the class codes.
        {"pci-mech2-oldvga.board",
         {"pci:     00:05.0 1013:00a0 class 000100 \"" + pci_ids_name(0x1013, 0x00a0) + "\""},
         {{{"slot", "00:05.0"}, {"vendor", "1013"}, {"device", "00a0"}, {"class", "000100"},
           {"name", pci_ids_name(0x1013, 0x00a0)}}}},
        {"pci-mech1-others.board", {}, nlohmann::json::array()},
        {"vga-plain.board", {}, nlohmann::json::array()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.board);
        std::vector<std::string> text = lines(run("--board " + board(c.board)).out);
        std::vector<std::string> pci;
        for (const std::string &l : text)
            if (l.rfind("pci:", 0) == 0)
                pci.push_back(l);
        EXPECT_EQ(pci, c.text);
        ASSERT_FALSE(text.empty());
        if (!c.text.empty()) {
            // After the result, before the monitor's line.
            ASSERT_GE(text.size(), 2u);
            EXPECT_EQ(text[text.size() - 2], c.text.back()) << "the pci lines end the result";
            EXPECT_EQ(text.back().rfind("monitor:", 0), 0u);
        }
        nlohmann::json doc = document(run("--json --board " + board(c.board)).out);
        EXPECT_EQ(doc["pci"], c.json);
        EXPECT_EQ(doc["adapter"], "VGA");
        EXPECT_FALSE(doc.contains("explain"));
    }
    // A name the database knows, as a check that the lookup reads it.
    EXPECT_EQ(pci_ids_name(0x1013, 0x00b8).rfind("Cirrus Logic ", 0), 0u);
}

// --explain prints the trail after the result; --json --explain carries the
// same lines in "explain".  The PCI walk is part of it.
TEST(Program, ExplainTextAndJson)
{
    for (const char *b : {"pci-two-displays.board", "chip-s3-vision864.board",
                          "fail-nobios.board"}) {
        SCOPED_TRACE(b);
        Ran text = run("--explain --board " + board(b));
        Ran json = run("--explain --json --board " + board(b));
        EXPECT_EQ(text.status, json.status);
        std::vector<std::string> out = lines(text.out);
        size_t head = 0;
        while (head < out.size() && out[head] != "explain:")
            head++;
        ASSERT_LT(head, out.size()) << text.out;
        std::vector<std::string> trail;
        for (size_t i = head + 1; i < out.size(); i++) {
            ASSERT_EQ(out[i].rfind("  ", 0), 0u) << out[i];
            trail.push_back(out[i].substr(2));
        }
        nlohmann::json doc = document(json.out);
        EXPECT_EQ(doc["explain"], nlohmann::json(trail));
        EXPECT_GT(trail.size(), 5u);
    }
    Ran r = run("--explain --board " + board("pci-two-displays.board"));
    std::vector<std::string> out = lines(r.out);
    for (const char *want :
         {"  PCI: 0xCF8 keeps 0x80000000: PCI", "  PCI: 00:00.0 8086:1237 class 060000",
          "  PCI: 00:02.0 1234:1111 class 030000, display",
          "  PCI: 21:00.0 10de:1eb8 class 030200, display", "  PCI: → 2 display devices"})
        EXPECT_NE(std::find(out.begin(), out.end(), want), out.end()) << want;
    Ran help = run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char *word : {"--explain", "\"pci:\"", "\"adapter\"", "\"second_adapter\"",
                             "\"explain\""})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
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
    const std::string tail = ", \"adapter\": null, \"second_adapter\": null, \"pci\": null}\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

}  // namespace
