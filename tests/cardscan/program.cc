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
        const char *out;
    } cases[] = {
        {"--board " + board("vga-mda.board"), "", 0,
         "\nGeneric VGA (or unknown SVGA)\nSecond video: MDA\n"
         "chipset: \"\"\ncoproc:  none\nmemory:  unknown\nramdac:  none\n"},
        {"--board " + board("ramdac-cirrus5420.board"), "", 0,
         "\nchipset: \"Cirrus CL-GD5420\"\ncoproc:  none\nmemory:  512 KB\n"
         "ramdac:  \"Cirrus Logic Built-in 8-bit pseudo-color DAC\"\n"},
        {"--json --board " + board("vga-herc-standard.board"), "", 0,
         "\nGeneric VGA (or unknown SVGA)\nSecond video: Hercules\n\tCHIPSET:  Standard\n"
         "{\"result\": 1, \"chipset\": \"\", \"coproc\": null, \"memory\": -1, "
         "\"ramdac\": null, \"adapter\": \"VGA\", \"second_adapter\": \"Hercules\", "
         "\"pci\": []}\n"},
        // The environment variable selects the board as well.
        {"--json", "DPYTUNE_BOARD=" + board("fail-nobios.board"), 1,
         "cardscan: Could not determine BIOS base address\n"
         "{\"result\": -1, \"chipset\": null, \"coproc\": null, \"memory\": null, "
         "\"ramdac\": null, \"adapter\": null, \"second_adapter\": null, \"pci\": null}\n"},
        // --diff lists the registers the probes left changed.
        {"--diff --json --board " + board("ramdac-cirrus5428.board"), "", 0,
         "\nchanged: SR06 0x0F -> 0x12\n"
         "{\"result\": 1, \"chipset\": \"Cirrus CL-GD5428\", \"coproc\": null, "
         "\"memory\": 1024, \"ramdac\": \"Cirrus Logic Built-in 15/16/24-bit DAC\", "
         "\"adapter\": \"VGA\", \"second_adapter\": null, \"pci\": []}\n"},
    };
    for (const auto &c : cases) {
        Ran r = run(c.args, c.env.c_str());
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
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
    EXPECT_EQ(r.out,
              "Can not enable video \ncardscan: Cannot enable video\n"
              "{\"result\": -1, \"chipset\": null, \"coproc\": null, \"memory\": null, "
              "\"ramdac\": null, \"adapter\": null, \"second_adapter\": null, \"pci\": null}\n");
}

}  // namespace
