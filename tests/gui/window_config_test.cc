// The setup window in this process under Xvfb.  Reset and Standard VGA: the
// saved configuration and the standard VGA file.
#include "window_support.h"

#include <filesystem>

#include <Xm/ToggleB.h>

using namespace guitest;
namespace fs = std::filesystem;

// ---- Reset and Standard VGA ----

// The file a standard VGA restore wrote (the text front end's, or a save of
// it) is the standard VGA entry also when its include is not the first; a
// failed probe proposes nothing, so leaving asks nothing.
TEST_F(WindowTest, StandardVgaFileIsItsEntryAndNothingChanged) {
    std::string info = ReadFile(XHomeFile("lib/display/VendorInfo"));
    const std::string include = "#include stdvga.vinfo\n";
    size_t at = info.find(include);
    ASSERT_NE(at, std::string::npos);
    info.erase(at, include.size());
    WriteFile(XHomeFile("lib/display/VendorInfo"), info + include);
    WriteFile(XHomeFile("defaults/Quorconfig"), ReadFile(XHomeFile("defaults/Quorconfig.ini")));
    ASSERT_EQ(Start(StartOptions().Board("")), 1);
    CurrInfo &ci = *infoptr;
    EXPECT_EQ(ci.vendor_index, VendorIndexOf("Standard VGA", "STDVGA"));
    EXPECT_NE(ci.vendor_index, 0);
    EXPECT_EQ(modedata[ci.mode_index]->width, 640);
    EXPECT_EQ(ci.size_choice, 2);   // 11x8
    EXPECT_EQ(ci.mem_choice, 0);    // 256 KB is no size one states
    EXPECT_EQ(ci.edit.changed, 0);
    EXPECT_FALSE(ci.edit.unsaved()) << "Escape would ask";
    // Standard VGA on it changes nothing either.
    XtCallCallbacks(Child(ci.toplevel, "*restore"), XmNactivateCallback, nullptr);
    EXPECT_EQ(ci.vendor_index, VendorIndexOf("Standard VGA", "STDVGA"));
    EXPECT_FALSE(ci.edit.unsaved());
    // A real change still counts, and the same press keeps it.
    Pick(ci.inch_size_combo, 5);
    EXPECT_TRUE(ci.edit.unsaved());
    XtCallCallbacks(Child(ci.toplevel, "*restore"), XmNactivateCallback, nullptr);
    EXPECT_TRUE(ci.edit.unsaved());
}

TEST_F(WindowTest, ResetAndStandardVgaOnTheSampleXHome) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    std::string saved_file = ReadFile(XHomeFile("defaults/Quorconfig"));
    int configured = ci.vendor_index;
    Widget option_menu = Child(ci.toplevel, "*option_menu");
    Widget reset = Child(ci.toplevel, "*reset");
    Widget restore = Child(ci.toplevel, "*restore");

    // Change everything, then Reset.
    ShowFullList(ci.vendor_list, nullptr, nullptr);
    Pick(ci.vendor_combo, FullListPosition(VendorIndexOf("Standard VGA", "STDVGA")));
    XmToggleButtonSetState(mem_info[4].toggle, True, True);
    Pick(ci.inch_size_combo, 0);
    XtCallCallbacks(reset, XmNactivateCallback, nullptr);
    EXPECT_EQ(ci.vendor_index, configured);
    EXPECT_EQ(LabelText(Child(ci.vendor_combo, "Label")), Line(configured));
    EXPECT_EQ(ci.mem_choice, 2048);
    EXPECT_TRUE(XmToggleButtonGetState(mem_info[2].toggle));
    EXPECT_FALSE(XmToggleButtonGetState(mem_info[4].toggle));
    EXPECT_EQ(ci.size_choice, 5);
    EXPECT_EQ(ci.mon_width, 13);
    EXPECT_EQ(ci.mon_height, 10);
    EXPECT_EQ(ci.edit.changed, 1);   // Reset does not undo "changed"
    EXPECT_EQ(ci.edit.tested, 0);

    // Standard VGA: the window shows Quorconfig.ini, the file stays as it was.
    XtCallCallbacks(restore, XmNactivateCallback, nullptr);
    EXPECT_STREQ(vendordata[ci.vendor_index]->chipset, "STDVGA");
    EXPECT_EQ(ci.mem_choice, 0);          // 256 KB is not among the sizes
    for (const MemOption &m : mem_info) EXPECT_FALSE(XmToggleButtonGetState(m.toggle));
    EXPECT_EQ(ci.size_choice, 2);         // 11x8
    EXPECT_EQ(ci.edit.tested, 1);
    EXPECT_EQ(modedata[ci.mode_index]->width, 640);
    EXPECT_EQ(ReadFile(XHomeFile("defaults/Quorconfig")), saved_file);
    for (auto &e : fs::directory_iterator(XHomeFile("defaults")))
        EXPECT_TRUE(e.path().filename() == "Quorconfig" ||
                    e.path().filename() == "Quorconfig.ini")
            << e.path();
    (void)option_menu;

    // A missing Quorconfig.ini: the message, status 255, the saved file untouched.
    fs::remove(XHomeFile("defaults/Quorconfig.ini"));
    EXPECT_EXIT(XtCallCallbacks(restore, XmNactivateCallback, nullptr),
                ::testing::ExitedWithCode(255), "");
    EXPECT_EQ(ReadFile(XHomeFile("defaults/Quorconfig")), saved_file);
}

TEST_F(WindowTest, ResetFromDetectedViewFallsBackToAllChoices) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    ASSERT_EQ(ci.view, VIEW_DETECTED);
    ConfigureVendor("Marlowe Systems", "modes/marlowe4000.modes");
    XtCallCallbacks(Child(ci.toplevel, "*reset"), XmNactivateCallback, nullptr);
    EXPECT_EQ(ci.view, VIEW_ALL);
    EXPECT_EQ(ci.vendor_index, VendorIndexOf("Marlowe Systems", "ET4000"));
    EXPECT_EQ(SelectedPosition(ci.vendor_combo), ci.full_list_pos);
    EXPECT_EQ(ListItems(ci.vendor_combo).size(), (size_t)ci.vendor_count);
    Widget history = nullptr;
    XtVaGetValues(Child(ci.toplevel, "*option_menu"), XmNmenuHistory, &history, nullptr);
    EXPECT_EQ(history, view_items[0]);
    EXPECT_FALSE(XtIsSensitive(view_items[0]));
}
