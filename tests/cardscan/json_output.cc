// `cardscan --json` writes exactly one JSON document on standard output,
// whatever the board and whatever else the run has to say: every test board
// with and without --explain and --diff, and inputs meant to break it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board_files.h"
#include "harness.h"
#include "edid.h"
#include "helpers.h"

namespace {

// Parses the whole of standard output as one document (a second one, or
// anything after the first, fails the parse).
void expect_one_document(const std::string &args, const std::string &what)
{
    dpytest::TempDir tmp;
    int status = -1;
    std::string out = dpytest::output_of(std::string(DPY_CARDSCAN_BIN) + " " + args + " 2>" +
                                             dpytest::sh_word(tmp / "err"),
                                         &status);
    SCOPED_TRACE(what + ": cardscan " + args);
    EXPECT_TRUE(status == 0 || status == 1 || status == 2) << status;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(out);
    } catch (const nlohmann::json::exception &e) {
        ADD_FAILURE() << e.what() << "\n" << out;
        return;
    }
    ASSERT_TRUE(doc.is_object()) << out;
    EXPECT_TRUE(doc.contains("result"));
    if (status != 2) {
        EXPECT_EQ(doc["result"] == 1, status == 0);
        EXPECT_TRUE(doc["outputs"].is_array());
        EXPECT_EQ(doc.contains("explain"), args.find("--explain") != std::string::npos);
    }
}

TEST(JsonOutput, EveryBoardGivesOneDocument)
{
    std::vector<std::string> names = board_files(DPY_BOARDS_DIR);
    ASSERT_GT(names.size(), 150u);
    for (const std::string &name : names)
        for (const char *flags : {"--json", "--json --explain", "--json --diff",
                                  "--explain --diff --json"})
            expect_one_document(std::string(flags) + " --board " + dpytest::sh_word(board(name)),
                                name);
}

// A board file whose EDID names its monitor with quotes, backslashes,
// control characters and bytes that are not UTF-8 (the checksum made right).
std::string hostile_edid_board()
{
    std::string text = dpytest::read_file(std::string(DPY_EDID_DIR) + "/qemu-vga-1024x768.hex");
    std::vector<uint8_t> b;
    EXPECT_TRUE(monitor::parse_hex(text, &b));
    b.resize(128);
    // The descriptor that holds the name (tag 0xFC).
    for (int d = 54; d < 126; d += 18)
        if (b[d] == 0 && b[d + 1] == 0 && b[d + 3] == 0xFC) {
            const uint8_t name[13] = {'"', '\\', '}', 0x01, 0x1B, '[', '2', 'J', 0xC3, 0x28,
                                      0xFE, '"', '\n'};
            std::copy(name, name + 13, b.begin() + d + 5);
        }
    uint8_t sum = 0;
    for (int i = 0; i < 127; i++)
        sum += b[i];
    b[127] = uint8_t(0x100 - sum);
    std::string board = "vga color\nrom 0xC0000 32K\noutput HDMI-A-1\n";
    for (size_t i = 0; i < b.size(); i++) {
        char hex[4];
        snprintf(hex, sizeof hex, "%02x", b[i]);
        board += (i % 16 ? " " : "edid ") + std::string(hex) + (i % 16 == 15 ? "\n" : "");
    }
    return board;
}

TEST(JsonOutput, HostileInputsStillGiveOneDocument)
{
    dpytest::TempDir tmp;
    dpytest::write_file(tmp / "name.board", hostile_edid_board());
    // A path that is not UTF-8 and carries a quote and a newline ends up in
    // the reasons the document gives.
    std::string odd = tmp / "b\xff\xfe\"q\nx.board";
    dpytest::write_file(odd, "vga color\nrom 0xC0000 32K\nedid 00 ff ff ff\n");
    dpytest::write_file(tmp / "garbage.board", std::string("\x01\x02\xff{\"}\n", 7));
    dpytest::write_file(tmp / "badline.board", "vga color\nframebuffer \xc3\x28 \"\\\n");
    dpytest::write_file(tmp / "huge-output-list.board", [] {
        std::string t = "vga color\nrom 0xC0000 32K\n";
        for (int i = 1; i <= 200; i++)
            t += "output DP-" + std::to_string(i) + " disconnected\n";
        return t;
    }());
    mkdir((tmp / "dir.board").c_str(), 0755);
    const std::vector<std::string> cases = {
        "--json --board " + dpytest::sh_word(tmp / "name.board"),
        "--json --explain --diff --board " + dpytest::sh_word(odd),
        "--json --board " + dpytest::sh_word(tmp / "garbage.board"),
        "--json --board " + dpytest::sh_word(tmp / "badline.board"),
        "--json --explain --board " + dpytest::sh_word(tmp / "huge-output-list.board"),
        "--json --board " + dpytest::sh_word(tmp / "dir.board"),
        "--json --board /nonexistent/x.board",
        "--json --board /dev/zero",
        "--json --no-such-option",
        "--json --board",
        "--explain --json --board " + dpytest::sh_word(board("fail-iopl.board")),
    };
    for (const std::string &args : cases)
        expect_one_document(args, "hostile");
    // With standard error closed, the driver's lines still stay out of the
    // document.
    int status = -1;
    std::string out = dpytest::output_of(std::string(DPY_CARDSCAN_BIN) + " --json --board " +
                                             dpytest::sh_word(board("vga-mda.board")) + " 2>&-",
                                         &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(nlohmann::json::parse(out)["second_adapter"], "MDA") << out;
}

}  // namespace
