// The cardscan program: its output, JSON document and exit status, on
// simulated boards and on this machine's real hardware.
#include <gtest/gtest.h>

#include <sys/io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness.h"
#include "helpers.h"
#include "pci_ids.h"

namespace {

struct Ran {
    int status;
    std::string out;  // standard output and standard error, in one
};

Ran run(const std::string &args, const char *env = "")
{
    Ran r{-1, ""};
    r.out = dpytest::output_of(std::string(env) + " " + DPY_CARDSCAN_BIN + " " + args + " 2>&1",
                               &r.status);
    return r;
}

// Standard output and standard error apart.  env is what env(1) takes
// before the program ("VAR=value", "env -u VAR"); the words of both are
// split at blanks, as the shell would split these.
using Split = dpytest::Result;

Split run_split(const std::string &args, const std::string &env = "")
{
    std::vector<std::string> argv;
    std::istringstream words(env + " " + DPY_CARDSCAN_BIN + " " + args);
    for (std::string w; words >> w;)
        argv.push_back(w);
    if (!argv.empty() && argv[0] == "env")
        argv.erase(argv.begin());
    return dpytest::run_program("/usr/bin/env", argv, "");
}

// The driver's own lines come first, then the result lines; the status
// says whether cardscan returned 1.
TEST(Program, OutputAndStatus)
{
    struct {
        std::string args;
        int status;
        std::string out;
    } cases[] = {
        {"--board " + board("vga-mda.board"), 0,
         "\nGeneric VGA (or unknown SVGA)\nSecond video: MDA\n"
         "chipset: \"\"\ncoproc:  none\nmemory:  unknown\nramdac:  none\nmonitor: none\n"},
        {"--board " + board("ramdac-cirrus5420.board"), 0,
         "\nchipset: \"Cirrus CL-GD5420\"\ncoproc:  none\nmemory:  512 KB\n"
         "ramdac:  \"Cirrus Logic Built-in 8-bit pseudo-color DAC\"\nmonitor: none\n"},
        // --diff lists the registers the probes left changed.
        {"--diff --board " + board("ramdac-cirrus5428.board"), 0,
         "\nchanged: SR06 0x0F -> 0x12\nchipset: \"Cirrus CL-GD5428\"\ncoproc:  none\n"
         "memory:  1024 KB\nramdac:  \"Cirrus Logic Built-in 15/16/24-bit DAC\"\nmonitor: none\n"},
        // The monitor's line: from the board's EDID; the output it is on
        // follows.  An EDID that fails its checksum is none.
        {"--board " + board("monitor-qemu.board"), 0,
         "\nGeneric VGA (or unknown SVGA)\n"
         "chipset: \"\"\ncoproc:  none\nmemory:  unknown\nramdac:  none\n"
         "monitor: \"QEMU Monitor\", 32 x 20 cm (14.9 in), preferred 1280x800 at 75 Hz, "
         "24 modes\n"
         "output:  card0 VGA-1 connected, \"QEMU Monitor\", 24 kernel modes, preferred "
         "1280x800 at 74.99 Hz\n"},
        {"--board " + board("monitor-bad-checksum.board"), 0,
         "\nGeneric VGA (or unknown SVGA)\n"
         "chipset: \"\"\ncoproc:  none\nmemory:  unknown\nramdac:  none\n"
         "monitor: none (no usable EDID: " + board("monitor-bad-checksum.board") +
             ": EDID checksum wrong (sum 0x01, not 0))\n"
             "output:  card0 VGA-1 connected, monitor none (EDID checksum wrong (sum 0x01, "
             "not 0)), 0 kernel modes\n"},
        // Without a probe: one line on standard error, and on standard
        // output only what is known (here the monitor).
        {"--board " + board("fail-nobios.board"), 1,
         "cardscan: Could not determine BIOS base address\n"},
        {"--board " + board("monitor-no-ports.board"), 1,
         "cardscan: Cannot enable video\n"
         "monitor: \"QEMU Monitor\", 26 x 19 cm (12.7 in), preferred 1024x768 at 75 Hz, "
         "18 modes\n"
         "output:  card0 VGA-1 connected, \"QEMU Monitor\", 18 kernel modes, preferred "
         "1024x768 at 74.99 Hz\n"},
    };
    for (const auto &c : cases) {
        Ran r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
}

// With --json, standard output is the document alone; the driver's lines
// go to standard error.
TEST(Program, JsonDocumentAndDriverLines)
{
    using nlohmann::json;
    struct {
        std::string args, env;
        int status;
        std::string err;
        json doc;
    } cases[] = {
        {"--json --board " + board("vga-herc-standard.board"), "", 0,
         "\nGeneric VGA (or unknown SVGA)\nSecond video: Hercules\n\tCHIPSET:  Standard\n",
         {{"result", 1}, {"chipset", ""}, {"coproc", nullptr}, {"memory", -1},
          {"ramdac", nullptr}, {"monitor", nullptr}, {"adapter", "VGA"},
          {"second_adapter", "Hercules"}, {"pci", json::array()}, {"outputs", json::array()}}},
        // The environment variable selects the board as well.
        {"--json", "DPYTUNE_BOARD=" + board("fail-nobios.board"), 1,
         "cardscan: Could not determine BIOS base address\n",
         {{"result", -1}, {"chipset", nullptr}, {"coproc", nullptr}, {"memory", nullptr},
          {"ramdac", nullptr}, {"monitor", nullptr}, {"adapter", nullptr},
          {"second_adapter", nullptr}, {"pci", nullptr}, {"outputs", json::array()}}},
        // --diff: the registers the probes left changed, in the document.
        {"--diff --json --board " + board("ramdac-cirrus5428.board"), "", 0, "\n",
         {{"result", 1}, {"chipset", "Cirrus CL-GD5428"}, {"coproc", nullptr}, {"memory", 1024},
          {"ramdac", "Cirrus Logic Built-in 15/16/24-bit DAC"}, {"monitor", nullptr},
          {"adapter", "VGA"}, {"second_adapter", nullptr}, {"pci", json::array()},
          {"outputs", json::array()}, {"changed", {"SR06 0x0F -> 0x12"}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        Split r = run_split(c.args, c.env);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.back(), '\n');
        EXPECT_EQ(json::parse(r.out), c.doc);
        // The members in their documented order.
        std::vector<std::string> keys;
        for (auto it = c.doc.begin(); it != c.doc.end(); ++it)
            keys.push_back(it.key());
        nlohmann::ordered_json got = nlohmann::ordered_json::parse(r.out);
        std::vector<std::string> order;
        for (auto it = got.begin(); it != got.end(); ++it)
            order.push_back(it.key());
        std::vector<std::string> want = {"result", "chipset", "coproc", "memory", "ramdac",
                                         "monitor", "adapter", "second_adapter", "pci", "outputs"};
        if (c.doc.contains("changed"))
            want.push_back("changed");
        EXPECT_EQ(order, want);
    }
}

// The monitor stands beside the probe's result in the JSON document, also
// when the port probe could not run.
TEST(Program, MonitorInJson)
{
    Split r = run_split("--json --board " + board("monitor-no-ports.board"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cardscan: Cannot enable video\n");
    nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["result"], -1);
    nlohmann::json mon = doc["monitor"];
    nlohmann::json head = nlohmann::json::parse(R"({"name": "QEMU Monitor", "manufacturer": "RHT",
        "product": 4660, "width_cm": 26, "height_cm": 19, "diagonal_in": 12.7,
        "preferred": {"width": 1024, "height": 768, "refresh": 74.99, "interlaced": false},
        "range": {"min_vrate": 50, "max_vrate": 125, "min_hrate_khz": 30, "max_hrate_khz": 160,
                  "max_clock_mhz": 2550}})");
    for (auto it = head.begin(); it != head.end(); ++it)
        EXPECT_EQ(mon[it.key()], it.value()) << it.key();
    ASSERT_EQ(mon["modes"].size(), 18u);
    EXPECT_EQ(mon["modes"].front(),
              nlohmann::json::parse(R"({"width": 1024, "height": 768, "refresh": 74.99,
                                        "interlaced": false, "source": "detailed"})"));
    EXPECT_EQ(mon["modes"].back(),
              nlohmann::json::parse(R"({"width": 640, "height": 480, "refresh": 60,
                                        "interlaced": false, "source": "established"})"));
    // The rate of a whole number of hertz is an integer in the text.
    EXPECT_NE(r.out.find(R"("refresh":60,)"), std::string::npos);
    // The same object on the output it came from.
    ASSERT_EQ(doc["outputs"].size(), 1u);
    EXPECT_EQ(doc["outputs"][0]["monitor"], mon);
}

// A board with two monitors and an empty connector: one "output:" line
// each, the "monitor:" line for the first connected one; in JSON each
// output with its monitor (the top-level one is the first's) and the
// kernel's modes, the preferred first.
TEST(Program, SeveralOutputs)
{
    Ran text = run("--board " + board("outputs-two.board"));
    EXPECT_EQ(text.status, 0);
    const std::string tail =
        "monitor: \"QEMU Monitor\", 48 x 27 cm (21.7 in), preferred 1920x1080 at 75 Hz, 24 modes\n"
        "output:  card0 eDP-1 connected, \"QEMU Monitor\", 4 kernel modes, preferred 1920x1080 "
        "at 60 Hz\n"
        "output:  card0 HDMI-A-1 connected, \"QEMU Monitor\", 24 kernel modes, preferred "
        "1600x1200 at 75 Hz\n"
        "output:  card0 DP-1 disconnected, 0 kernel modes\n";
    ASSERT_GE(text.out.size(), tail.size());
    EXPECT_EQ(text.out.substr(text.out.size() - tail.size()), tail) << text.out;

    Split r = run_split("--json --board " + board("outputs-two.board"));
    nlohmann::json doc = nlohmann::json::parse(r.out);
    const nlohmann::json &outs = doc["outputs"];
    ASSERT_EQ(outs.size(), 3u);
    EXPECT_EQ(outs[0]["name"], "eDP-1");
    EXPECT_EQ(outs[0]["status"], "connected");
    EXPECT_EQ(outs[0]["monitor"], doc["monitor"]);
    EXPECT_EQ(outs[0]["modes"],
              nlohmann::json::parse(R"([
        {"width": 1920, "height": 1080, "refresh": 60, "interlaced": false, "preferred": true},
        {"width": 1920, "height": 1080, "refresh": 59.94, "interlaced": false, "preferred": false},
        {"width": 1280, "height": 720, "refresh": 60, "interlaced": false, "preferred": false},
        {"width": 1024, "height": 768, "refresh": 60, "interlaced": false, "preferred": false}])"));
    EXPECT_EQ(outs[1]["name"], "HDMI-A-1");
    EXPECT_EQ(outs[1]["monitor"]["width_cm"], 40);
    // Its kernel modes are its EDID's, the EDID's preferred one first.
    ASSERT_EQ(outs[1]["modes"].size(), outs[1]["monitor"]["modes"].size());
    EXPECT_EQ(outs[1]["modes"][0]["preferred"], true);
    EXPECT_EQ(outs[1]["modes"][0]["width"], 1600);
    EXPECT_EQ(outs[1]["modes"][1]["preferred"], false);
    EXPECT_EQ(outs[2]["name"], "DP-1");
    EXPECT_EQ(outs[2]["status"], "disconnected");
    EXPECT_TRUE(outs[2]["monitor"].is_null());
    EXPECT_EQ(outs[2]["no_monitor"], "no EDID");
    EXPECT_EQ(outs[2]["modes"], nlohmann::json::array());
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
    return nlohmann::json::parse(out);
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
        nlohmann::json doc = document(run_split("--json --board " + board(c.board)).out);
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
        Split json = run_split("--explain --json --board " + board(b));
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
    // One line on standard error; on standard output only what the kernel
    // shows without privilege (the outputs, and the monitor if there is one).
    Split text = run_split("", "env -u DPYTUNE_BOARD");
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.err, "cardscan: Cannot enable video\n");
    EXPECT_EQ(text.out.find("monitor: none"), std::string::npos) << text.out;
    for (const std::string &l : lines(text.out))
        EXPECT_TRUE(l.rfind("output:  ", 0) == 0 || l.rfind("monitor: ", 0) == 0) << l;

    Split r = run_split("--json", "env -u DPYTUNE_BOARD");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cardscan: Cannot enable video\n");
    nlohmann::json doc = nlohmann::json::parse(r.out);
    for (const char *key : {"chipset", "coproc", "memory", "ramdac", "adapter", "second_adapter",
                            "pci"})
        EXPECT_TRUE(doc[key].is_null()) << key;
    EXPECT_EQ(doc["result"], -1);
    EXPECT_TRUE(doc["outputs"].is_array());
}

}  // namespace
