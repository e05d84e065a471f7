// dpyconf --json on hostile X homes: whatever the command and whatever the
// X home holds, standard output is exactly one JSON document, and what the
// data layer has to say reaches standard error.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "helpers.h"

using namespace dpytest;
using nlohmann::json;

namespace {

// Puts --json ahead of the command and removes whatever file the child generated, found by its
// process id. Callers can therefore judge a write by its output but cannot open the file it names.
Result dpyconf_json(const std::vector<std::string> &args, const std::string &xhome,
                    const std::string &input = "")
{
    std::vector<std::string> all = {"--json"};
    all.insert(all.end(), args.begin(), args.end());
    Result r = run_program(DPYCONF_PATH, all, xhome, input);
    remove_generated_by(r.pid);
    return r;
}

// A copy of the shipped X home, then spoiled by `spoil`.
struct Hostile {
    const char *name;
    // A plain function pointer, so the lambdas in kHomes cannot capture anything and work from the
    // path alone.
    void (*spoil)(const std::string &xhome);
};

std::string display(const std::string &xhome, const std::string &rel)
{
    return xhome + "/lib/display/" + rel;
}

// The include goes in front of the old text, which makes the added vendor entry 0, the one that
// "modes 0" and "write 0" ask for. The old VendorInfo is read while the argument is being built,
// before write_file replaces it.
void add_include(const std::string &xhome, const std::string &name, const std::string &text)
{
    write_file(display(xhome, name), text);
    write_file(display(xhome, "VendorInfo"),
               "#include " + name + "\n" + read_file(display(xhome, "VendorInfo")));
}

// A new row is run against the whole command list, so it needs no test of its own. The name
// appears in the trace of a failure.
const Hostile kHomes[] = {
    {"the shipped sample (an include is missing)", [](const std::string &) {}},
    {"no vendor database", [](const std::string &x) { fs::remove(display(x, "VendorInfo")); }},
    {"a folder as vendor database",
     [](const std::string &x) {
         // The file must go first, because a directory cannot be created over it.
         fs::remove(display(x, "VendorInfo"));
         fs::create_directory(display(x, "VendorInfo"));
     }},
    {"a FIFO as vendor database",
     [](const std::string &x) {
         fs::remove(display(x, "VendorInfo"));
         // An ordinary open of a FIFO for reading waits until a writer comes, and none does here.
         // A program that opens it that way would show up as hung.
         mkfifo(display(x, "VendorInfo").c_str(), 0644);
     }},
    {"more vendors than the table holds",
     [](const std::string &x) {
         std::string many;
         // The loop includes its upper bound, so it makes MAX_VENDORS + 1 entries, one more than
         // fits.
         for (int i = 0; i <= MAX_VENDORS; i++)
             many += vendor_entry("V" + std::to_string(i), "modes/stdvga.modes");
         write_file(display(x, "VendorInfo"), many);
     }},
    {"an empty mode file first",
     [](const std::string &x) {
         // A file with nothing but a comment exists and can be opened, yet gives no modes, which
         // is a different case from a missing file.
         write_file(display(x, "modes/empty.modes"), "# nothing\n");
         add_include(x, "empty.vinfo", vendor_entry("Empty", "modes/empty.modes"));
     }},
    {"more modes than the table holds first",
     [](const std::string &x) {
         // Again one line more than the table holds. The numbered monitor name keeps the lines
         // distinct, so they cannot be taken for duplicates.
         std::string modes;
         for (int i = 0; i <= MAX_MODES; i++)
             modes += "M\t640x480\tVGA_" + std::to_string(i) + "\t8\tPseudoColor\tlinear\n";
         write_file(display(x, "modes/many.modes"), modes);
         add_include(x, "many.vinfo", vendor_entry("Many", "modes/many.modes"));
     }},
    {"escapes, bad UTF-8 and quotes in the names",
     [](const std::string &x) {
         // The name mixes control characters, bytes that are not valid UTF-8, a backslash, a quote
         // and braces. Copied into the document as they are, these would break its syntax or its
         // encoding.
         add_include(x, "odd.vinfo",
                     vendor_entry("\x1b[2J\xff\xfe \\\" }{ \x01", "modes/stdvga.modes"));
     }},
    {"no installed configuration",
     [](const std::string &x) { fs::remove(x + "/defaults/Quorconfig"); }},
    {"a FONTPATH line longer than any reader buffer",
     [](const std::string &x) {
         write_file(x + "/defaults/Quorconfig",
                    "KEYBOARD = us\nFONTPATH = " + std::string(70000, 'f') + "\n");
     }},
    {"no font server configuration", [](const std::string &x) { fs::remove(x + "/lib/fs/config"); }},
};

// Every command, with good and bad arguments.
std::vector<std::vector<std::string>> commands(const std::string &xhome)
{
    // The paths lie in the spoiled home, so the same command meets different data in each round.
    // The list pairs usable arguments with missing, non-numeric and far too large ones, and ends
    // with an unknown command, no command and the help.
    const std::string config = xhome + "/defaults/Quorconfig";
    return {
        {"tokens", config},
        {"tokens"},
        {"tokens", xhome + "/missing"},
        {"vendors"},
        {"vendors", display(xhome, "VendorInfo")},
        {"modes", "0"},
        {"modes", "1"},
        {"modes", "99"},
        {"modes", "x"},
        {"modes"},
        {"chip", "0", "Tseng ET4000"},
        {"chip", "0"},
        {"read", config},
        {"read", config, "--window"},
        {"read", "/dev/null"},
        {"read", display(xhome, "modes/stdvga.modes")},
        {"current"},
        {"write", "0", "0", "13", "10", "1024"},
        {"write", "1", "0", "13", "10", "1024"},
        {"write", "0", "999", "13", "10", "1024"},
        {"write", "999", "0", "13", "10", "1024"},
        {"write", "0", "0", "13"},
        {"write", "0", "0", "13", "10", "1024", "--output", "VGA-1,999,13,10"},
        {"fontpath", "FONTPATH = a/75dpi,b/100dpi", "8", "768"},
        {"fontpath", "KEYBOARD = us", "8", "768"},
        {"frob"},
        {},
        {"--help"},
    };
}

TEST(DpyconfJson, OneDocumentWhateverHappens)
{
    for (const Hostile &h : kHomes) {
        // One copy serves all commands of a home, in list order, so a command sees what an earlier
        // write changed there. The next home starts from a fresh copy.
        TempDir home;
        fs::copy(DPY_SOURCE_XHOME, home.path(), fs::copy_options::recursive);
        h.spoil(home.path());
        for (const std::vector<std::string> &args : commands(home.path())) {
            SCOPED_TRACE(std::string(h.name) + ": dpyconf --json " + testing::PrintToString(args));
            // The input line is for "tokens" without a file name, which reads standard input.
            Result r = dpyconf_json(args, home.path(), "KEY = value\n");
            EXPECT_FALSE(r.hung);
            json d;
            // json::parse refuses anything before or after the one document.
            try {
                d = json::parse(r.out);
            } catch (const json::exception &e) {
                // Records the failure and moves on to the next command, so one broken output does
                // not hide the others.
                ADD_FAILURE() << e.what() << "\nstandard output:\n" << r.out;
                continue;
            }
            EXPECT_TRUE(d.is_object() || d.is_array()) << r.out;
            // A failure says so in the document, with the status it ends with.
            if (r.status != 0 && d.is_object() && !d.contains("count")) {
                // The default of -1 can never equal an exit status, so a missing "status" fails
                // too. Documents with a "count" are left out, because a read that finds no
                // complete screen ends with 255 and still reports its count of 0.
                EXPECT_EQ(d.value("status", -1), r.status) << r.out;
            }
        }
    }
}

// The data layer's lines reach standard error; a fatal one also stands in
// the failure's document.
TEST(DpyconfJson, TheLayersLinesGoToStandardError)
{
    TempDir home;
    fs::copy(DPY_SOURCE_XHOME, home.path(), fs::copy_options::recursive);
    Result r = dpyconf_json({"vendors"}, home.path());
    EXPECT_EQ(r.status, 0);
    // The whole of standard error is compared: the missing include yields this one line, and the
    // command still succeeds with the remaining entries.
    EXPECT_EQ(r.err, "Cannot open Vendor database file : " + home.path() +
                         "/lib/display/retired.vinfo\n");
    EXPECT_GT(json::parse(r.out)["count"].get<int>(), 0);

    write_file(display(home.path(), "modes/empty.modes"), "# nothing\n");
    // Places the vendor without modes at index 0, which the next command loads.
    add_include(home.path(), "empty.vinfo", vendor_entry("Empty", "modes/empty.modes"));
    r = dpyconf_json({"modes", "0"}, home.path());
    EXPECT_EQ(r.status, 255);
    const std::string line = "Error reading config file: modes/empty.modes for Vendor: Empty : " +
                             home.path() + "/lib/display/modes/empty.modes";
    EXPECT_NE(r.err.find(line + "\n"), std::string::npos) << r.err;
    json d = json::parse(r.out);
    EXPECT_EQ(d["status"], 255);
    EXPECT_EQ(d["error"], "the configuration data cannot be used");
    // Comparing the dumped forms includes the quotes and escapes, so the line must stand as a
    // complete string in "messages" and not as part of a longer one.
    EXPECT_NE(d["messages"].dump().find(json(line).dump()), std::string::npos) << d.dump();
}

} // namespace
