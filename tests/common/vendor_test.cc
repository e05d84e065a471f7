/*
 * Exercises r_vendorinfo by writing vendor files into an X home's display directory, reading them,
 * and comparing the returned count, the resulting table and the printed messages. A test writes
 * the included files first, then the root file, since reading starts as soon as the root is in
 * place. The tests share the global table vendordata, which has to be emptied between two reads
 * and is emptied again after a test. Files that cannot be opened are reported on stdout, refused
 * includes on stderr, so a test captures the stream it needs before the read.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "helpers.h"

using namespace dpytest;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

class VendorInfo : public testing::Test {
  protected:
    // Some tests have already freed the table when this runs, so free_vendorinfo must accept an
    // emptied table.
    void TearDown() override { free_vendorinfo(vendordata); }
    XHome home;
    // Replaces the root file and reads it; the null name selects VendorInfo in the display
    // directory. It does not free earlier entries, so a test that reads twice calls
    // free_vendorinfo in between.
    int read_root(const std::string &text)
    {
        write_file(home.display("VendorInfo"), text);
        return r_vendorinfo(vendordata, nullptr);
    }
};

TEST_F(VendorInfo, IncludesTakeTheirPlaceInOrder)
{
    write_file(home.display("two.vinfo"), vendor_entry("A") + vendor_entry("B"));
    write_file(home.display("none.vinfo"), "# nothing here\n");
    write_file(home.display("sub/three.vinfo"),
               vendor_entry("D") + vendor_entry("E") + vendor_entry("F"));
    int n = read_root(vendor_entry("Root1") + "#include two.vinfo\n"
                      "#include\tnone.vinfo\n"
                      "#include " + home.display("sub/three.vinfo") + "\n" +
                      vendor_entry("Root2"));
    // Root1, two from two.vinfo, none from the comment-only file, three from sub/three.vinfo and
    // Root2 make 7. The tab after the second #include separates as well as a space does.
    EXPECT_EQ(n, 7);
    // Asking for one name more than the count shows that the slot after the last entry is null.
    EXPECT_EQ(vendor_names(8), (std::vector<std::string>{
                                   "Root1", "A", "B", "D", "E", "F", "Root2",
                                   "<null>"}));
    const VendorEntry *a = vendordata[1];
    EXPECT_STREQ(a->model, "M");
    EXPECT_STREQ(a->chipset, "ET4000");
    EXPECT_STREQ(a->c_class, "VGA256");
    EXPECT_STREQ(a->class_lib, "libc.so");
    EXPECT_STREQ(a->vendor_lib, "libdpysoft.so");
    EXPECT_STREQ(a->configfile, "m.modes");
    EXPECT_STREQ(a->device, "/dev/console");
    EXPECT_STREQ(a->preinstall_cmd, "NONE");
    EXPECT_STREQ(a->postinstall_cmd, "NONE");
    EXPECT_STREQ(a->test_cmd, "builtin");
    // The value stands in quotes in the file and is stored without them.
    EXPECT_STREQ(a->info2vendorlib, "png=/tmp/x.png");
    EXPECT_STREQ(a->description, "A board");
    EXPECT_EQ(a->list_line, nullptr);
}

TEST_F(VendorInfo, IncludePathForms)
{
    // Inside the X home's display directory: used as it stands.  Anything
    // else is taken relative to that directory.
    write_file(home.display("sub/x.vinfo"), vendor_entry("X"));
    TempDir other;
    write_file(other / "y.vinfo", vendor_entry("Y"));
    CaptureStdout();
    // Both spellings of sub/x.vinfo reach the same file, and it is read twice: a repeated include
    // is no loop once the first reading has ended. The file in the other directory exists, but its
    // absolute path is appended to the display directory, so it is not found.
    int n = read_root("#include sub/x.vinfo\n"
                      "#include " + home.display("sub/x.vinfo") + "\n"
                      "#include " + (other / "y.vinfo") + "\n"
                      "#include missing.vinfo\n"
                      "#include a b\n#include\n");
    std::string out = GetCapturedStdout();
    EXPECT_EQ(n, 2);
    EXPECT_EQ(vendor_names(3), (std::vector<std::string>{"X", "X", "<null>"}));
    // Two messages for five lines that name something: the include with two words and the one with
    // no name are passed over silently.
    EXPECT_EQ(out,
              "Cannot open Vendor database file : " + home.display("") +
                  other.path() + "/y.vinfo\n"
                  "Cannot open Vendor database file : " +
                  home.display("missing.vinfo") + "\n");
}

TEST_F(VendorInfo, BareNameFallsBackToVinfoInTheXHome)
{
    write_file(home.display("acme.vinfo"), vendor_entry("Acme"));
    EXPECT_EQ(r_vendorinfo(vendordata, "acme"), 1);
    EXPECT_STREQ(vendordata[0]->vendor, "Acme");
    free_vendorinfo(vendordata);
    CaptureStdout();
    // When the name with the ending fails too, the message shows the name as it was given.
    EXPECT_EQ(r_vendorinfo(vendordata, "nosuch"), 0);
    EXPECT_EQ(GetCapturedStdout(),
              "Cannot open Vendor database file : nosuch\n");
    EXPECT_EQ(vendordata[0], nullptr);

    // The same for an include line: its name is put in the display folder
    // first, and the ending goes after the whole of it.
    write_file(home.display("VendorInfo"), "#include acme\n");
    EXPECT_EQ(r_vendorinfo(vendordata, nullptr), 1);
    EXPECT_STREQ(vendordata[0]->vendor, "Acme");
    free_vendorinfo(vendordata);
}

TEST_F(VendorInfo, MissingRootFileIsReported)
{
    CaptureStdout();
    EXPECT_EQ(r_vendorinfo(vendordata, nullptr), 0);
    EXPECT_EQ(GetCapturedStdout(), "Cannot open Vendor database file : " +
                                       home.display("VendorInfo") + "\n");
}



TEST_F(VendorInfo, IncludeInsideAnOpenEntryComesFirst)
{
    write_file(home.display("inc.vinfo"), vendor_entry("Inner"));
    std::string outer = vendor_entry("Outer");
    size_t cut = outer.find("DEVICE");
    // The cut falls after Outer's VENDOR line, so Outer is open while inc.vinfo is read. An entry
    // gets its slot when it is complete, not when it opens: Inner takes 0 and Outer, resumed after
    // the include, takes 1.
    int n = read_root(outer.substr(0, cut) + "#include inc.vinfo\n" +
                      outer.substr(cut));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(vendor_names(2), (std::vector<std::string>{"Inner", "Outer"}));
}

TEST_F(VendorInfo, CountingRules)
{
    // The lengths given to replace are those of the texts searched for, such as 9 for "MODEL = M",
    // so the line breaks survive. They must follow any change to the text vendor_entry produces;
    // if a text is not found, replace throws.
    std::string no_model = vendor_entry("NoModel");
    no_model.replace(no_model.find("MODEL = M"), 9, "MODEL =");
    std::string no_pre = vendor_entry("NoPre");
    no_pre.replace(no_pre.find("PREINSTALL_CMD = NONE"), 21, "PREINSTALL_CMD");
    std::string remark = vendor_entry("Remark");
    remark.replace(remark.find("\"png=/tmp/x.png\""), 16, "x # remark");
    std::string empty_info = vendor_entry("EmptyInfo");
    empty_info.replace(empty_info.find("\"png=/tmp/x.png\""), 16, "\"\"");
    std::string twice = vendor_entry("Twice");
    twice.replace(twice.find("CHIPSET = ET4000"), 16,
                  "CHIPSET = S3928\nCHIPSET = GD54xx");
    std::string comments = vendor_entry("Comments");
    // None of these lines may disturb the entry: comments, an unknown key, a blank line, and a
    // VENDOR line that neither renames the open entry nor starts another.
    comments.replace(comments.find("DEVICE"), 0,
                     "# include nothing.vinfo\n#DEVICE = /dev/null\n"
                     "UNKNOWN = 1\nVENDOR = \"Nested\"\n\n");

    // Order matters here. NoModel is one counted line short and takes MODEL from Swallowed, whose
    // remaining lines then belong to no entry and are dropped until After opens. Eight texts
    // therefore give seven entries.
    int n = read_root(no_pre + remark + empty_info + twice + comments +
                      no_model + vendor_entry("Swallowed") +
                      vendor_entry("After"));
    std::vector<std::string> names = vendor_names(7);
    EXPECT_EQ(names, (std::vector<std::string>{"NoPre", "Remark", "EmptyInfo",
                                               "Twice", "Comments", "NoModel",
                                               "After"}));
    EXPECT_EQ(n, 7);
    // A key with no equals sign still counts towards completing the entry but leaves its field
    // null; otherwise NoPre would have used up a line of Remark.
    EXPECT_EQ(vendordata[0]->preinstall_cmd, nullptr);
    // An unquoted value followed by a remark also counts and leaves null, whereas an empty pair of
    // quotes gives an empty string.
    EXPECT_EQ(vendordata[1]->info2vendorlib, nullptr);
    EXPECT_STREQ(vendordata[2]->info2vendorlib, "");
    // Counted twice, so the entry closes one line early, before DESCRIPTION.
    EXPECT_STREQ(vendordata[3]->chipset, "GD54xx");
    EXPECT_EQ(vendordata[3]->description, nullptr);
    EXPECT_STREQ(vendordata[4]->device, "/dev/console");
    // The entry without a model is completed by the next entry's first
    // counted line, whose value wins.
    EXPECT_STREQ(vendordata[5]->model, "M");
    EXPECT_STREQ(vendordata[5]->description, "NoModel board");
}

TEST_F(VendorInfo, VendorLineWithoutValueOpensNoEntry)
{
    // With no vendor value the entry never opens, so its other lines are ignored rather than being
    // added to Real.
    std::string e = vendor_entry("Ghost");
    e.replace(e.find("VENDOR = \"Ghost\""), 16, "VENDOR =");
    EXPECT_EQ(read_root(e + vendor_entry("Real")), 1);
    EXPECT_STREQ(vendordata[0]->vendor, "Real");
}

TEST_F(VendorInfo, EntryDoesNotSpanFiles)
{
    std::string e = vendor_entry("Split");
    size_t cut = e.find("DEVICE");
    write_file(home.display("head.vinfo"), e.substr(0, cut));
    // The end of head.vinfo drops the entry left open there, and the root's half has no VENDOR
    // line to open a new one. An open entry outlasts an include within it, but not its own file.
    EXPECT_EQ(read_root("#include head.vinfo\n" + e.substr(cut)), 0);
    EXPECT_EQ(vendordata[0], nullptr);
}

TEST_F(VendorInfo, IncludeLoopsStopWithOneLine)
{
    // Two files that include each other before any entry.
    write_file(home.display("a.vinfo"), "#include b.vinfo\n");
    write_file(home.display("b.vinfo"), "#include a.vinfo\n" +
                                            vendor_entry("B"));
    CaptureStderr();
    // The root opens a, a opens b, and b's include of a is refused because a is still being read.
    // Reading goes on with the rest of b, then the root, which gives B before Root.
    EXPECT_EQ(read_root("#include a.vinfo\n" + vendor_entry("Root")), 2);
    std::string err = GetCapturedStderr();
    EXPECT_EQ(err, "Vendor database includes itself, skipping: " +
                       home.display("a.vinfo") + "\n");
    EXPECT_EQ(vendor_names(3), (std::vector<std::string>{"B", "Root", "<null>"}));
    free_vendorinfo(vendordata);

    // A file that includes itself three times would otherwise be read
    // 3^16 times; the rest of it is read once.
    CaptureStderr();
    int n = read_root("#include VendorInfo\n#include VendorInfo\n" +
                      vendor_entry("Self") + "#include VendorInfo\n");
    err = GetCapturedStderr();
    // Each of the three include lines is refused by itself and prints one line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
    EXPECT_EQ(n, 1);
}

TEST_F(VendorInfo, IncludesNestSixteenDeep)
{
    // Every file includes the next before its own entry, so the deepest file that is read supplies
    // the first entry.
    for (int i = 1; i <= 20; i++)
        write_file(home.display("f" + std::to_string(i) + ".vinfo"),
                   "#include f" + std::to_string(i + 1) + ".vinfo\n" +
                       vendor_entry("F" + std::to_string(i)));
    CaptureStderr();
    int n = read_root("#include f1.vinfo\n" + vendor_entry("Root"));
    std::string err = GetCapturedStderr();
    // f1 to f16 are read and f17 is refused, giving 16 entries plus Root. F16 lands in slot 0, F1
    // in slot 15 and Root in slot 16.
    EXPECT_EQ(n, 17);
    EXPECT_STREQ(vendordata[0]->vendor, "F16");
    EXPECT_STREQ(vendordata[16]->vendor, "Root");
    EXPECT_EQ(err, "Vendor database includes nested too deep, skipping: " +
                       home.display("f17.vinfo") + "\n");
}

TEST_F(VendorInfo, TableFullEndsTheProgram)
{
    std::string many;
    for (int i = 0; i < MAX_VENDORS; i++)
        many += vendor_entry("V" + std::to_string(i));
    write_file(home.display("full.vinfo"), many);
    EXPECT_EQ(r_vendorinfo(vendordata, home.display("full.vinfo").c_str()),
              MAX_VENDORS);
    // A full table still ends in a null, so vendordata needs MAX_VENDORS + 1 slots.
    EXPECT_EQ(vendordata[MAX_VENDORS], nullptr);
    free_vendorinfo(vendordata);

    const std::string msg = "Number of vendors exceed max vendors supported";
    write_file(home.display("VendorInfo"), many + vendor_entry("Extra"));
    // EXPECT_EXIT runs the call in a child process, so the exit and the entries read there leave
    // this process's table empty. The message is matched against the child's stderr.
    EXPECT_EXIT(r_vendorinfo(vendordata, nullptr),
                testing::ExitedWithCode(255), msg);
    // With the table full, an include line is enough to end the program. This test writes no
    // empty.vinfo, so no further entry is involved.
    write_file(home.display("VendorInfo"), many + "#include empty.vinfo\n");
    EXPECT_EXIT(r_vendorinfo(vendordata, nullptr),
                testing::ExitedWithCode(255), msg);
    // The limit counts the whole table, not one call.
    write_file(home.display("one.vinfo"), vendor_entry("One"));
    // The table is empty here and the file holds one entry, yet starting at the last slot ends the
    // program: the limit goes by the position in vendordata.
    EXPECT_EXIT(r_vendorinfo(vendordata + MAX_VENDORS,
                             home.display("one.vinfo").c_str()),
                testing::ExitedWithCode(255), msg);
}

} // namespace
