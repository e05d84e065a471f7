// dpytune-text with its answers piped in: the choose, test and save flow,
// the answers it refuses, the forms for scripts, the vendor's commands and
// the catalog.  The files afterwards are compared byte for byte with what
// the configuration writer makes of the same choice.
#include "harness.h"
#include "catalog_check.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace texttest {
namespace {

class Piped : public TextSession {};

const dpytest::SavedChoice kLarkspur16{"Larkspur Micro", "LM-22E", 1, 1024, 13, 10};

// Board by the start of its vendor name, mode 2, 17 inches, 1 MB; the test
// (after the chipset warning, the board does not suit the detected S3),
// then Save although unconfirmed, then Quit.
TEST_F(Piped, ChooseTestAndSave) {
    dpytest::Result r =
        Run({"--ignore-priv-check"}, "4\nlark\n2\n17 in\n1\nyes\nyes\nyes\nyes\n5\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("indicates you have a S3 Vision864 chipset."), std::string::npos);
    // The built-in test on the simulated console drew with the software module.
    EXPECT_EQ(dpytest::png_size(Png()), std::make_pair(640u, 480u));
    EXPECT_NE(r.out.find("The test was not confirmed. The settings are still untested."),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("These settings are untested. Save them anyway? [no]"),
              std::string::npos);
    EXPECT_NE(r.out.find("Your changes will not take effect until you logout."),
              std::string::npos);
    std::string fs_expected;
    EXPECT_EQ(read_file(Config()), Expected(kLarkspur16, &fs_expected));
    EXPECT_EQ(read_file(Backup()), original_);
    EXPECT_EQ(read_file(FontServer()), fs_expected);
    ExpectNoGeneratedFile(r.pid);
}

// Each way of giving the size and the memory ends in the file the window
// would write for it.
struct SaveCase {
    const char *name;
    const char *input;
    dpytest::SavedChoice saved;
    friend void PrintTo(const SaveCase &c, std::ostream *os) { *os << c.name; }
};

class Saves : public TextSession, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(Saves, AsTheWindowWritesThem) {
    const SaveCase &c = GetParam();
    dpytest::Result r = Run({"--ignore-priv-check"}, c.input);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(Config()), Expected(c.saved));
    EXPECT_EQ(read_file(Backup()), original_);
    ExpectNoGeneratedFile(r.pid);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Saves,
    ::testing::Values(
        // 43 cm is the same monitor as 17 inches.
        SaveCase{"ListedCentimetres", "4\nlark\n2\n43 cm\n2\nno\nyes\nyes\n5\n",
                 {"Larkspur Micro", "LM-22E", 1, 2048, 13, 10}},
        // Other in centimetres: the file holds whole inches, rounded.
        SaveCase{"OtherCentimetres", "4\nlark\n1\nother cm\n33\n30\n1/2\nno\nyes\nyes\n5\n",
                 {"Larkspur Micro", "LM-22E", 0, 512, 13, 12}},
        // The detected board by its number, the size typed in inches; the
        // same board keeps its test, so Save asks nothing more.
        SaveCase{"OtherInchesSameBoard", "4\n3\n\nOther\n15\n11\n3\n\n\n5\n",
                 {"Kestrel Imaging", "Falcon-864", 15, 3072, 15, 11}}),
    [](const auto &info) { return std::string(info.param.name); });

// Wrong answers get a line saying what is wanted and the question again;
// the end of the input then quits without changes.
TEST_F(Piped, RefusedAnswersAndEndOfInput) {
    dpytest::Result r = Run({"--ignore-priv-check"},
                            "0\nabc\n4\nzzz\nmarlowe\n99\norrin\nlark\n"
                            "0\nx\n2\n18 in\n17 furlongs\n17 in\n5\n1/2\nmaybe\nno\n1/2\nyes\n"
                            "no\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string &o = r.out;
    EXPECT_EQ(Count(o, "Type a number from 1 to 5."), 2);
    EXPECT_NE(o.find("No vendor name begins with \"zzz\"."), std::string::npos);
    EXPECT_NE(o.find("Several boards match \"marlowe\"; type the number of one."),
              std::string::npos);
    EXPECT_NE(o.find("Type a number from 1 to 16."), std::string::npos);
    EXPECT_NE(o.find("This board has no mode-information file (modes/orrin.modes); "
                     "choose another board."),
              std::string::npos);
    EXPECT_EQ(Count(o, "Type a number from 1 to 9."), 1);
    EXPECT_NE(o.find("No mode matches \"x\"."), std::string::npos);
    EXPECT_EQ(Count(o, "Type a listed size with its unit, for example 17 in or 43 cm, or Other."),
              2);
    EXPECT_NE(o.find("Type one of 1/2, 1, 2, 3, 4."), std::string::npos);
    // 640x480 at 65536 colours does not fit half a megabyte.
    EXPECT_NE(o.find("Displaying 65536 colors at the resolution you selected requires\n"
                     "0.59 megabytes of video memory. This is more memory than you\n"
                     "have indicated is available."),
              std::string::npos)
        << o;
    EXPECT_NE(o.find("Answer yes or no."), std::string::npos);
    // Not keeping the size the mode does not fit asks for the memory again.
    EXPECT_EQ(Count(o, "Keep this video memory size anyway? [no]: "), 3);
    EXPECT_EQ(Count(o, "Video memory in megabytes (1/2, 1, 2, 3, 4)"), 3);
    EXPECT_NE(o.find("Save these settings now? [no]: \nEnd of input: quitting without changes."),
              std::string::npos)
        << o;
    ExpectUntouched();
    ExpectNoGeneratedFile(r.pid);
}

TEST_F(Piped, SameChoiceHasNothingToSave) {
    dpytest::Result r = Run({"--ignore-priv-check"}, "4\n\n\n\n\n\n5\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Test these settings now? [no]"), std::string::npos);
    EXPECT_NE(r.out.find("Nothing to save: these are the saved settings."), std::string::npos);
    ExpectUntouched();
}

// What the program shows first: the saved configuration and the probe.
TEST_F(Piped, ShowsTheConfigurationAndTheProbe) {
    dpytest::Result r = Run({"--ignore-priv-check"}, "");
    ASSERT_EQ(r.status, 0);
    for (const char *line :
         {"  Board:                  Kestrel Imaging   Vision864  Kestrel Imaging Falcon-864",
          "  Mode:                   FALCON  1024x768  MULTISYNC_70, 70Hz  65536\n",
          "  Monitor size:           17 in\n", "  Video memory:           2 Megabytes\n",
          "  Hardware Detected:      S3 Vision864 chipset\n",
          "  Video Memory Detected:  2 Megabytes\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

// Without a readable configuration the program still starts, and the
// standard VGA file brings one back (with nothing to back up).
TEST_F(Piped, UnreadableConfigurationCanBeRestored) {
    fs::remove(Config());
    dpytest::Result r = Run({"--ignore-priv-check"}, "2\ny\n5\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Cannot open Quorconfig file: " + Config() + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("The configuration cannot be read."), std::string::npos);
    EXPECT_EQ(read_file(Config()), read_file(Ini()));
    EXPECT_FALSE(fs::exists(Backup()));
}

// ---- the forms for scripts ----

struct ScriptCase {
    const char *name;
    std::vector<std::string> args;
    std::function<void(TextSession &, const std::string &xhome)> before;
    const char *input;
    bool as_other_user;
    int status;
    enum Files { untouched, vga_installed, swapped } files;
    const char *message;  // on standard error, or null
    friend void PrintTo(const ScriptCase &c, std::ostream *os) { *os << c.name; }
};

class Scripts : public TextSession, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(Scripts, ExitStatusAndFiles) {
    const ScriptCase &c = GetParam();
    // A backup that differs from both other files.
    std::string backup_text = read_file(Ini()) + "# an older one\n";
    if (c.files == ScriptCase::swapped) write_file(Backup(), backup_text);
    if (c.before) c.before(*this, xhome_);
    std::string before_backup = fs::exists(Backup()) ? read_file(Backup()) : "";
    uid_t uid = 0;
    if (c.as_other_user) {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
        uid = 65534;
    }
    dpytest::Result r = Run(c.args, c.input, uid);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (c.message) {
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    switch (c.files) {
    case ScriptCase::untouched:
        EXPECT_EQ(read_file(Config()), original_);
        EXPECT_EQ(fs::exists(Backup()) ? read_file(Backup()) : "", before_backup);
        break;
    case ScriptCase::vga_installed:
        EXPECT_EQ(read_file(Config()), read_file(Ini()));
        EXPECT_EQ(read_file(Backup()), original_);
        break;
    case ScriptCase::swapped:
        EXPECT_EQ(read_file(Config()), backup_text);
        EXPECT_EQ(read_file(Backup()), original_);
        break;
    }
    EXPECT_FALSE(fs::is_regular_file(Config() + ".swap")) << "the file set aside stayed";
}

void RemoveIni(TextSession &, const std::string &xhome) {
    fs::remove(xhome + "/defaults/Quorconfig.ini");
}
void NoBackup(TextSession &, const std::string &xhome) {
    fs::remove(xhome + "/defaults/Quorconfig.bak");
}
// The place the installed file is set aside under is taken: the swap
// cannot begin.
void BlockAside(TextSession &, const std::string &xhome) {
    fs::create_directory(xhome + "/defaults/Quorconfig.swap");
}

const char kRefused[] = "Not changed: the privilege check refused changes to the configuration.";

INSTANTIATE_TEST_SUITE_P(
    Forms, Scripts,
    ::testing::Values(
        ScriptCase{"VgaYes", {"--restore-vga", "--yes", "--ignore-priv-check"}, nullptr, "",
                   false, 0, ScriptCase::vga_installed, nullptr},
        ScriptCase{"VgaAskedYes", {"--ignore-priv-check", "--restore-vga"}, nullptr, "y\n",
                   false, 0, ScriptCase::vga_installed, nullptr},
        ScriptCase{"VgaAskedNo", {"--ignore-priv-check", "--restore-vga"}, nullptr, "n\n",
                   false, 0, ScriptCase::untouched, nullptr},
        ScriptCase{"VgaAskedEndOfInput", {"--ignore-priv-check", "--restore-vga"}, nullptr, "",
                   false, 0, ScriptCase::untouched, nullptr},
        ScriptCase{"VgaMissing", {"--restore-vga", "--yes", "--ignore-priv-check"}, RemoveIni,
                   "", false, 1, ScriptCase::untouched, "Nothing was changed: cannot open "},
        ScriptCase{"BackupYes", {"--restore-backup", "--yes", "--ignore-priv-check"}, nullptr,
                   "", false, 0, ScriptCase::swapped, nullptr},
        ScriptCase{"BackupMissing", {"--restore-backup", "--yes", "--ignore-priv-check"},
                   NoBackup, "", false, 1, ScriptCase::untouched,
                   "Nothing was changed: cannot open "},
        // Through the journal (as where the file system cannot exchange two
        // names), the place of the set-aside file must be free.
        ScriptCase{"BackupCannotSetAside",
                   {"--restore-backup", "--yes", "--ignore-priv-check"},
                   [](TextSession &t, const std::string &x) {
                       dpytest::write_file(x + "/defaults/Quorconfig.bak", "older\n");
                       BlockAside(t, x);
                       setenv("DPYTUNE_TEST_NO_RENAME_EXCHANGE", "1", 1);
                   },
                   "", false, 1, ScriptCase::untouched,
                   "Nothing was changed: cannot exchange "},
        // The privilege check refuses any user but root; the files' own
        // rights still guard them when the check is ignored.
        ScriptCase{"OtherUserRefused", {"--restore-vga", "--yes"}, nullptr, "", true, 1,
                   ScriptCase::untouched, kRefused},
        ScriptCase{"OtherUserIgnoringTheCheck",
                   {"--restore-vga", "--yes", "--ignore-priv-check"}, nullptr, "", true, 1,
                   ScriptCase::untouched, "Nothing was changed: "},
        ScriptCase{"UnknownOption", {"--frobnicate"}, nullptr, "", false, 2,
                   ScriptCase::untouched, "unknown or misplaced option: --frobnicate"},
        ScriptCase{"YesAlone", {"--yes"}, nullptr, "", false, 2, ScriptCase::untouched,
                   "Usage: "},
        ScriptCase{"BothRestores", {"--restore-vga", "--restore-backup", "--yes"}, nullptr, "",
                   false, 2, ScriptCase::untouched, "Usage: "}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the vendor's commands ----

TEST_F(Piped, FailingVendorCommandEndsWithStatusOneBeforeInstalling) {
    for (const auto &[key, message] :
         {std::pair<std::string, std::string>{"PREINSTALL_CMD",
                                              "Error Vendor's PREINSTALL command failed\n"},
          {"POSTINSTALL_CMD", "Error Vendor's POSTINSTALL command failed\n"}}) {
        SCOPED_TRACE(key);
        std::string marker = work_ + "/ran";
        fs::remove(marker);
        SetEntryKey("Larkspur Micro", key, "\"echo ran > " + marker + "; exit 3\"");
        dpytest::Result r = Run({"--ignore-priv-check"}, "4\nlark\n2\n17 in\n1\nno\nyes\nyes\n5\n");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(marker));
        ExpectUntouched();
        ExpectNoGeneratedFile(r.pid);
        SetEntryKey("Larkspur Micro", key, "NONE");
    }
}

// The pre-install command runs once, before the first test; the
// post-install command runs before the new file is in place; a test
// command of the board's own runs instead of the built-in test and counts.
TEST_F(Piped, VendorCommandsInTheirOrder) {
    std::string pre = work_ + "/pre", post = work_ + "/post", tested = work_ + "/tested";
    write_file(work_ + "/original", original_);
    SetEntryKey("Larkspur Micro", "PREINSTALL_CMD", "\"echo p >> " + pre + "\"");
    SetEntryKey("Larkspur Micro", "POSTINSTALL_CMD",
                "\"cmp -s " + Config() + " " + work_ + "/original && echo before > " + post + "\"");
    SetEntryKey("Larkspur Micro", "TEST_CMD", "\"echo t >> " + tested + "\"");
    // Test (past the chipset warning), then Save: no untested question.
    dpytest::Result r = Run({"--ignore-priv-check"}, "4\nlark\n2\n17 in\n1\nyes\nyes\nyes\n5\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("The board's own test command ran; the settings count as tested."),
              std::string::npos);
    EXPECT_EQ(r.out.find("Save them anyway?"), std::string::npos);
    EXPECT_EQ(read_file(pre), "p\n");
    EXPECT_EQ(read_file(tested), "t\n");
    EXPECT_EQ(read_file(post), "before\n");
    EXPECT_FALSE(fs::exists(Png())) << "the built-in test ran as well";
    EXPECT_EQ(read_file(Backup()), original_);
    EXPECT_EQ(read_file(Config()), Expected(kLarkspur16));
}

// ---- the catalog ----

TEST_F(Piped, GermanCatalog) {
    if (!dpytest::german_environment()) GTEST_SKIP() << "cannot make the locale de_DE.UTF-8";
    dpytest::Result r = Run({"--ignore-priv-check"}, "9\n5\n");
    ASSERT_EQ(r.status, 0);
    for (const char *text : {"Aktuelle Konfiguration", "  Monitorgröße:              17 Zoll\n",
                             "  5  Beenden\n", "Geben Sie eine Zahl von 1 bis 5 ein.",
                             "  Erkannte Hardware:         S3 Vision864 Chipsatz\n"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
}

// Through every question, a test on the simulated console and a save:
// no English text is left beside the data (the board and mode rows and
// the Karte/Modus lines, which show the vendor database's own words) and
// the data layer's fixed lines (the test X home's missing include).
TEST_F(Piped, GermanLeavesNoEnglishText) {
    if (!dpytest::german_environment()) GTEST_SKIP() << "cannot make the locale de_DE.UTF-8";
    sim_console_ = "key=y@1";
    dpytest::Result r = Run({"--ignore-priv-check"},
                            "1\n9\n4\nlark\n2\n17 Zoll\n1\nja\nja\nja\nja\n5\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Der Test wurde bestätigt."), std::string::npos) << r.out;
    std::string program_text;
    std::istringstream lines(r.out + r.err);
    auto data = [](const std::string &line) {
        size_t digit = line.find_first_not_of(' ');
        size_t after = line.find_first_not_of("0123456789", digit);
        return (digit != std::string::npos && isdigit((unsigned char)line[digit]) &&
                after != std::string::npos && line[after] == ' ') ||
               line.rfind("  Karte: ", 0) == 0 || line.rfind("  Modus: ", 0) == 0 ||
               line.rfind("Cannot open Vendor database file : ", 0) == 0;
    };
    for (std::string line; std::getline(lines, line);)
        if (!data(line)) program_text += line + "\n";
    EXPECT_EQ(catalogtest::english_left(program_text), std::vector<std::string>{}) << program_text;
}

}  // namespace
}  // namespace texttest
