// dpyconf as administrators run it: a real process on real X homes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "helpers.h"

using namespace dpytest;
using nlohmann::json;

namespace {

// Runs dpyconf with QUORHOME set to xhome (unset when empty).
Result dpyconf(const std::vector<std::string> &args, const std::string &xhome,
               const std::string &input = "")
{
    // A file that a write command generates stays in /tmp after this returns. The caller removes
    // it, either by the printed path or with remove_generated_by and the child's process id.
    return run_program(DPYCONF_PATH, args, xhome, input);
}

// Standard output of a --json command: one document and nothing else.
json doc(const std::string &out) { return json::parse(out); }

// A copy of the shipped X home, so that writing changes nothing shipped.
class SampleHome : public testing::Test {
  protected:
    // The copy is made anew for each test, so spoiling the database or rewriting lib/fs/config in
    // one does not reach another.
    void SetUp() override
    {
        fs::copy(DPY_SOURCE_XHOME, home.path(), fs::copy_options::recursive);
    }
    const std::string &xhome() { return home.path(); }
    TempDir home;
};

const std::string kMissingInclude = "Cannot open Vendor database file : ";

TEST_F(SampleHome, VendorsListsTheSampleDatabase)
{
    Result r = dpyconf({"--json", "vendors"}, xhome());
    ASSERT_EQ(r.status, 0) << r.err;
    // The layer's line about the missing include goes to standard error.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              kMissingInclude + xhome() + "/lib/display/retired.vinfo");
    json d = doc(r.out);
    // A lower bound, so boards can be added to the sample without changing the test.
    ASSERT_GE(d["count"].get<int>(), 12);
    ASSERT_EQ(d["entries"].size(), d["count"].get<size_t>());
    std::set<std::string> chipsets, libs;
    int without_info = 0;
    for (const json &e : d["entries"]) {
        // These keys must be strings for each entry. The exception is info2vendorlib, which is
        // null when the entry has none and is counted separately below.
        for (const char *key : {"vendor", "model", "chipset", "class",
                                "class_lib", "vendor_lib", "configfile",
                                "device", "preinstall_cmd", "postinstall_cmd",
                                "test_cmd", "description"})
            EXPECT_TRUE(e[key].is_string()) << e.dump() << " " << key;
        chipsets.insert(e["chipset"].get<std::string>());
        libs.insert(e["vendor_lib"].get<std::string>());
        without_info += e["info2vendorlib"].is_null();
    }
    // The first entry has to be the standard VGA: the exit status table further down expects "chip
    // 0" to suit any chip.
    EXPECT_EQ(d["entries"][0]["chipset"], "STDVGA");
    EXPECT_EQ(d["entries"][0]["test_cmd"], "builtin");
    EXPECT_GE(chipsets.size(), 9u);
    // The set is exact, so a sample entry with another vendor library needs its name added here.
    EXPECT_EQ(libs, (std::set<std::string>{"libdpysoft.so", "libdpyfb.so", "libdpykms.so"}));
    EXPECT_GT(without_info, 0);

    Result text = dpyconf({"vendors"}, xhome());
    EXPECT_NE(text.out.find("count: " + std::to_string(d["count"].get<int>())),
              std::string::npos);
}

TEST_F(SampleHome, EveryBoardButOneHasSortedModes)
{
    json vendors = doc(dpyconf({"--json", "vendors"}, xhome()).out);
    int missing = 0;
    std::set<int> depths;
    for (size_t i = 0; i < vendors["entries"].size(); i++) {
        // The index in "entries" is the number that the other commands take as the vendor.
        Result r = dpyconf({"--json", "modes", std::to_string(i)}, xhome());
        ASSERT_EQ(r.status, 0) << i << r.err;
        json d = doc(r.out);
        EXPECT_EQ(d["loaded"], 1);
        // A board whose mode file is missing still ends with status 0 and reports no modes. That
        // differs from a mode file that exists but is empty, which ends the program with 255 in
        // ExitStatusesAndMessages.
        if (d["mode_count"] == 0) {
            missing++;
            EXPECT_NE(r.err.find("no mode-information file"), std::string::npos);
            continue;
        }
        const json &m = d["modes"];
        ASSERT_EQ(m.size(), d["mode_count"].get<size_t>());
        for (size_t k = 0; k < m.size(); k++) {
            depths.insert(m[k]["fb_depth"].get<int>());
            if (k == 0)
                continue;
            // The sort order is model, width, height, rate, then depth. The rate is compared as
            // text, so "100" comes before "60", and a missing rate counts as an empty string and
            // comes first.
            auto key = [](const json &e) {
                return std::make_tuple(
                    e["model"].get<std::string>(), e["width"].get<int>(),
                    e["height"].get<int>(),
                    e["refresh_rate"].is_null()
                        ? std::string()
                        : e["refresh_rate"].get<std::string>(),
                    e["fb_depth"].get<int>());
            };
            // Equal neighbours are allowed; only a step backwards fails.
            EXPECT_LE(key(m[k - 1]), key(m[k])) << i << ":" << k;
        }
    }
    EXPECT_EQ(missing, 1);
    // Together the mode files must cover exactly these depths, so dropping the last mode of one
    // depth from the sample fails here.
    EXPECT_EQ(depths, (std::set<int>{4, 8, 16, 24, 32}));
}

TEST_F(SampleHome, ShippedConfigurationsReadBack)
{
    Result r = dpyconf({"--json", "read", xhome() + "/defaults/Quorconfig",
                        "--window"},
                       xhome());
    ASSERT_EQ(r.status, 0) << r.err;
    json d = doc(r.out);
    EXPECT_EQ(d["count"], 1);
    EXPECT_EQ(d["config"]["type_name"], "display");
    EXPECT_TRUE(d["config"]["vendor_string"].is_null());
    // The window finds its entry by vendor and configfile.
    json vendors = doc(dpyconf({"--json", "vendors"}, xhome()).out);
    // Adds 1 for each entry that matches both values. The total has to be exactly 1, because a
    // second match would leave it open which board the configuration belongs to.
    int found = 0;
    for (const json &e : vendors["entries"])
        found += e["vendor"] == d["gstate"]["vendor"] &&
                 e["configfile"] == d["gstate"]["configfile"];
    EXPECT_EQ(found, 1);

    Result ini = dpyconf({"--json", "read", xhome() + "/defaults/Quorconfig.ini"},
                         xhome());
    ASSERT_EQ(ini.status, 0);
    json c = doc(ini.out)["config"];
    EXPECT_EQ(c["chipset"], "STDVGA");
    // Without --window the document has no "gstate" at all, not an empty one.
    EXPECT_FALSE(doc(ini.out).contains("gstate"));

    Result cur = dpyconf({"--json", "current"}, xhome());
    // The whole object is compared, so an additional key fails as well as a wrong value.
    EXPECT_EQ(doc(cur.out), (json{{"result", 1},
                                  {"keyboard", "KEYBOARD = us"},
                                  {"fontpath", "FONTPATH = /usr/share/fonts/X11/misc,"
                                               "/usr/share/fonts/X11/75dpi,"
                                               "/usr/share/fonts/X11/100dpi"}}));
    // A home with nothing in it gives a result of 0 and still a valid document.
    TempDir empty;
    EXPECT_EQ(doc(dpyconf({"--json", "current"}, empty.path()).out)["result"], 0);
}

TEST_F(SampleHome, WriteGeneratesWhatReadAccepts)
{
    // Entry 1, its first mode (480 lines), 4 inches high: 100dpi first.
    Result r = dpyconf({"write", "1", "0", "6", "4", "1024"}, xhome());
    ASSERT_EQ(r.status, 0) << r.err;
    // The output ends in the generated path, whose last slash follows "/tmp". Going back 4
    // characters from it reaches the first slash, and pop_back removes the newline.
    std::string path = r.out.substr(r.out.rfind('/') - 4);
    path.pop_back();
    // Checks the cut before the path is used, since read_file and unlink act on it below.
    ASSERT_EQ(path.rfind("/tmp/QUORCONFIG.", 0), 0u) << r.out;
    std::string text = read_file(path);
    EXPECT_NE(text.find("         memory = 1024\t"), std::string::npos);
    // 480 / 4 = 120 dpi, so 100dpi moves ahead of 75dpi, while the misc directory keeps its place
    // in front.
    EXPECT_NE(text.find("FONTPATH = /usr/share/fonts/X11/misc,/usr/share/fonts/X11/100dpi,"
                        "/usr/share/fonts/X11/75dpi\n"),
              std::string::npos);
    std::string fsconf = read_file(xhome() + "/lib/fs/config");
    // Compares from the last "catalogue" to the end of the file, so the rewritten line must also
    // be the final one. It has the same order as the FONTPATH above.
    EXPECT_EQ(fsconf.substr(fsconf.rfind("catalogue")),
              "catalogue = /usr/share/fonts/X11/misc,/usr/share/fonts/X11/100dpi,"
              "/usr/share/fonts/X11/75dpi\n");
    Result back = dpyconf({"--json", "read", path}, xhome());
    EXPECT_EQ(doc(back.out)["count"], 1);
    EXPECT_EQ(doc(back.out)["config"]["memory"], 1024);
    unlink(path.c_str());
}

// The font server's file follows a write only once the configuration is
// whole: a write cut short (a full /tmp, here a file-size limit) leaves it
// as it was.
TEST_F(SampleHome, WriteThatFailsLeavesTheFontServerFile)
{
    const std::string fsconf = xhome() + "/lib/fs/config";
    const std::string before = read_file(fsconf);
    // Ignoring XFSZ survives exec, so going over the limit makes the write fail instead of killing
    // the program. Using exec also keeps the shell's process id, which lets remove_generated_by
    // find a file by r.pid. The limit of one block is smaller than a configuration.
    Result r = run_program("/bin/sh",
                           {"-c", std::string("trap '' XFSZ; ulimit -f 1; exec ") +
                                      DPYCONF_PATH + " write 1 0 6 4 1024"},
                           xhome());
    remove_generated_by(r.pid);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("dpyconf: cannot create the configuration file"), std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(fsconf), before);
}

// No vendor database is a failure; an empty one is not.
TEST_F(SampleHome, VendorsWithoutTheDatabaseFails)
{
    const std::string db = xhome() + "/lib/display/VendorInfo";
    fs::remove(db);
    // Both output forms must fail with the same status; they differ only in the stream that
    // carries the message.
    for (bool as_json : {false, true}) {
        Result r = dpyconf(as_json ? std::vector<std::string>{"--json", "vendors"}
                                   : std::vector<std::string>{"vendors"},
                           xhome());
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        // With --json the data layer's line goes to standard error.
        const std::string &said = as_json ? r.err : r.out;
        EXPECT_NE(said.find("Cannot open Vendor database file : " + db), std::string::npos)
            << said;
    }
    // A database named on the command line is held to the same rule as the installed one.
    EXPECT_EQ(dpyconf({"vendors", xhome() + "/lib/display/nosuch"}, xhome()).status, 1);
    write_file(db, "# no boards yet\n");
    Result empty = dpyconf({"vendors"}, xhome());
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_NE(empty.out.find("count: 0"), std::string::npos);
}

// The shipped configurations are what the writer makes for their board
// and mode, byte for byte.
TEST_F(SampleHome, ShippedConfigurationsAreTheWritersOwn)
{
    json vendors = doc(dpyconf({"--json", "vendors"}, xhome()).out)["entries"];
    for (const char *name : {"Quorconfig", "Quorconfig.ini"}) {
        const std::string shipped = xhome() + "/defaults/" + name;
        json d = doc(dpyconf({"--json", "read", shipped, "--window"}, xhome()).out);
        const json &c = d["config"];
        int vendor = -1;
        // Finds the board by vendor name and chipset together. The search does not stop at a
        // match, so the last matching entry is used.
        for (size_t i = 0; i < vendors.size(); i++)
            if (vendors[i]["vendor"] == d["gstate"]["vendor"] &&
                vendors[i]["chipset"] == c["chipset"])
                vendor = static_cast<int>(i);
        ASSERT_GE(vendor, 0) << name;
        json modes = doc(dpyconf({"--json", "modes", std::to_string(vendor)},
                                 xhome()).out)["modes"];
        int mode = -1;
        for (size_t i = 0; i < modes.size(); i++) {
            const json &m = modes[i];
            // A missing rate counts as 0, which is also what the writer puts into the file for it.
            // The writer cuts rates to whole Hz, so a mode with 72.5 would not match a
            // configuration that says 72; the shipped files need modes with whole rates.
            double rate = m["refresh_rate"].is_null()
                              ? 0
                              : std::stod(m["refresh_rate"].get<std::string>());
            if (m["model"] == c["model"] && m["width"] == c["display_width"] &&
                m["height"] == c["display_height"] &&
                m["monitor"] == c["monitor"] && m["fb_depth"] == c["fb_depth"] &&
                rate == c["refresh_rate"].get<double>())
                mode = static_cast<int>(i);
        }
        ASSERT_GE(mode, 0) << name;
        // The monitor size and memory are taken from the shipped file as whole numbers, which is
        // the form the command line is given here.
        Result w = dpyconf({"write", std::to_string(vendor), std::to_string(mode),
                            std::to_string(c["monitor_width"].get<int>()),
                            std::to_string(c["monitor_height"].get<int>()),
                            std::to_string(c["memory"].get<int>())},
                           xhome());
        ASSERT_EQ(w.status, 0) << w.err;
        std::string path = w.out.substr(w.out.rfind("/tmp/QUORCONFIG."));
        path.pop_back();
        // Any change to the writer's layout, to the board's entry or to its mode means that the
        // shipped files have to be generated again.
        EXPECT_EQ(read_file(path), read_file(shipped)) << name;
        unlink(path.c_str());
    }
}

// What a board's description says of its memory holds every mode of its
// mode file.
TEST_F(SampleHome, ModesFitTheBoardsMemory)
{
    json vendors = doc(dpyconf({"--json", "vendors"}, xhome()).out)["entries"];
    for (size_t i = 0; i < vendors.size(); i++) {
        const std::string desc = vendors[i]["description"].get<std::string>();
        long kb = 0;
        // Takes the largest number that is directly followed by MB or KB, in kilobytes: "2MB"
        // gives 2048 and "512KB" gives 512. Digits in a chip name such as ET4000 are passed over,
        // and so is a size with a blank before its unit.
        for (size_t at = 0; (at = desc.find_first_of("0123456789", at)) !=
                            std::string::npos;) {
            size_t end;
            long n = std::stol(desc.substr(at), &end);
            if (desc.compare(at + end, 2, "MB") == 0)
                kb = std::max(kb, n * 1024);
            else if (desc.compare(at + end, 2, "KB") == 0)
                kb = std::max(kb, n);
            // Moves past the digits just read. There is at least one, so the loop always advances.
            at += end;
        }
        // A description that states no size gives nothing to compare with.
        if (kb == 0)
            continue;
        json modes = doc(dpyconf({"--json", "modes", std::to_string(i)},
                                 xhome()).out)["modes"];
        for (const json &m : modes) {
            // Multiplying before dividing by 8 keeps depths below 8 from becoming 0: 640 x 480 at
            // 4 bits is 153600 bytes. A mode of 800 x 600 at 16 bits needs 960000 and fits into
            // 1024 KB, which is 1048576.
            long bytes = m["width"].get<long>() * m["height"].get<long>() *
                         m["fb_depth"].get<long>() / 8;
            EXPECT_LE(bytes, kb * 1024) << desc << ": " << m.dump();
        }
    }
}

// One run of dpyconf and how it must end. The message only has to occur somewhere in the named
// stream, so other lines around it do no harm.
struct ExitCase {
    const char *what;
    std::vector<std::string> args;
    int status;
    const char *stream; // "out" or "err"
    std::string message;
};

TEST_F(SampleHome, ExitStatusesAndMessages)
{
    write_file(xhome() + "/lib/display/modes/empty.modes", "# nothing\n");
    write_file(xhome() + "/lib/display/empty.vinfo",
               vendor_entry("Empty", "modes/empty.modes", "X"));
    // The include is added at the end, so the sample entries keep their indexes and the new one
    // gets the last, count - 1. Adding it in front would shift the entries that the table below
    // refers to.
    std::string root = read_file(xhome() + "/lib/display/VendorInfo");
    write_file(xhome() + "/lib/display/VendorInfo",
               root + "#include empty.vinfo\n");
    json vendors = doc(dpyconf({"--json", "vendors"}, xhome()).out);
    const std::string empty = std::to_string(vendors["count"].get<int>() - 1);
    // Status 255 comes with an error in the data or an index the writer refuses, and with a read
    // that finds no screen. Status 1 is a file that cannot be used, and 2 a wrong command line. A
    // bad vendor index therefore differs by command: "modes 70" ends with 2, while "write 100"
    // ends with 255 and the writer's message.
    const ExitCase cases[] = {
        {"empty mode file", {"modes", empty}, 255, "out",
         "Error reading config file: modes/empty.modes for Vendor: Empty : " +
             xhome() + "/lib/display/modes/empty.modes\n"},
        {"mode index past the modes", {"write", "1", "200", "13", "10", "1024"},
         255, "err", "Invalid mode \n"},
        {"mode index out of range", {"write", "1", "256", "13", "10", "1024"},
         255, "err", "Invalid mode \n"},
        {"vendor index past the entries", {"write", "100", "0", "13", "10", "1"},
         255, "err", "Specified vendor number does exist \n"},
        {"no complete screen", {"read", xhome() + "/lib/display/modes/empty.modes"},
         255, "out", "count: 0"},
        {"a device in place of a file", {"read", "/dev/null"}, 1, "err",
         "dpyconf: cannot open /dev/null: not a regular file"},
        {"unknown command", {"frob"}, 2, "err", "unknown command"},
        {"not a number", {"modes", "x"}, 2, "err", "not a number"},
        {"no such entry", {"modes", "70"}, 2, "err", "no vendor entry 70"},
        {"chip", {"chip", "0", "anything"}, 0, "out", "suits: 1"},   // the standard VGA
    };
    for (const ExitCase &c : cases) {
        Result r = dpyconf(c.args, xhome());
        // A writer that dies on a bad index leaves its empty file behind.
        remove_generated_by(r.pid);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
        const std::string &s = std::string(c.stream) == "out" ? r.out : r.err;
        EXPECT_NE(s.find(c.message), std::string::npos) << c.what << ": " << s;
    }

    // The same file is included MAX_VENDORS + 1 times and adds one entry each time, so the last
    // include is the one too many.
    std::string many;
    for (int i = 0; i < MAX_VENDORS + 1; i++)
        many += "#include empty.vinfo\n";
    write_file(xhome() + "/lib/display/VendorInfo", many);
    Result full = dpyconf({"vendors"}, xhome());
    EXPECT_EQ(full.status, 255);
    // The complete text of standard error is compared, including the blank before the newline.
    EXPECT_EQ(full.err, "Number of vendors exceed max vendors supported \n");
}

TEST(Dpyconf, TokensFromStandardInput)
{
    // The quoted "a  b" stays one token with both blanks and loses its quotes, and # is a token
    // like any other here. The empty line gives an entry with no tokens. The backslash at the end
    // of the third line joins it to the fourth, so the two yield the single token "joined".
    Result r = dpyconf({"--json", "tokens"}, "",
                       "KEY = \"a  b\" # c\n\n  \\\n joined\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(doc(r.out),
              json::parse(R"([{"count":5,"tokens":["KEY","=","a  b","#","c"]},
                              {"count":0,"tokens":[]},
                              {"count":1,"tokens":["joined"]}])"));
    const char binary[] = "\xff\xfe bad\0utf8\n";
    // Giving the length keeps the zero byte inside the data, where a constructor from a C string
    // would stop. Subtracting 1 drops just the terminator of the array.
    Result bin = dpyconf({"--json", "tokens"}, "",
                         std::string(binary, sizeof binary - 1));
    EXPECT_EQ(bin.status, 0) << bin.err;
    // The bytes that are not UTF-8 must neither break the document nor the count: the blank
    // separates two tokens.
    EXPECT_EQ(doc(bin.out)[0]["count"], 2);
}

TEST(Dpyconf, FontpathAndChip)
{
    XHome home;
    // 768 / 8 = 96 dpi is enough to put 100dpi first, where the 60 dpi of the writer's tests puts
    // 75dpi first.
    Result r = dpyconf({"fontpath", "FONTPATH = a/75dpi,b/100dpi", "8", "768"},
                       home.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "FONTPATH = b/100dpi,a/75dpi\n");
    // The home has no font server file at this point. The command reports that and still ends with
    // 0, because the reordered path was printed.
    EXPECT_EQ(r.err, "can't open fontserver config file: " + home.path() +
                         "/lib/fs/config\n");
    // The match is looser than a plain text search, since "ETW32" does not occur as such in "Tseng
    // ET4000/W32i".
    write_file(home.display("VendorInfo"), vendor_entry("A", "m", "ETW32"));
    EXPECT_EQ(doc(dpyconf({"--json", "chip", "0", "Tseng ET4000/W32i"},
                          home.path())
                      .out),
              (json{{"suits", 1}}));
    // The standard VGA suits any chip, as in the front ends.
    write_file(home.display("VendorInfo"), vendor_entry("V", "m", "STDVGA"));
    EXPECT_EQ(doc(dpyconf({"--json", "chip", "0", "S3 Vision864"}, home.path()).out),
              (json{{"suits", 1}}));
    EXPECT_EQ(dpyconf({"--help"}, "").status, 0);
    // Asking for help succeeds, while giving no command counts as a usage error.
    EXPECT_EQ(dpyconf({}, "").status, 2);
}

} // namespace
