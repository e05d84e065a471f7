#include <filesystem>
#include <map>
// The setup window in this process under Xvfb.  Test and Save: a test counts
// only when the user saw it.
#include "window_support.h"

#include "console/console.h"
#include "modeshow.h"
#include "util.h"

using namespace guitest;
namespace fs = std::filesystem;

// ---- a test that counts only when the user saw it ----

// One window, one test after another: the simulated console's keyboard
// answers (or not), the module starts (or not); the settings count as
// tested only after a complete, confirmed test, and a message says why
// otherwise.  With confirmTest False every test counts, as it once did.
TEST_F(WindowTest, BuiltInTestCountsOnlyWhenConfirmed) {
    setenv("DPYTUNE_CONSOLE", "sim", 1);
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    VendorEntry *v = vendordata[ci.vendor_index];
    ASSERT_STREQ(v->test_cmd, "builtin");
    const std::string lib = v->vendor_lib;
    modeshow_confirm_seconds = 1;   // no answer: one second, not fifteen
    modeshow_hold_seconds = 0;
    struct Case {
        const char *what;
        const char *keys;
        std::string info, module;
        bool confirm;
        int tested;
        const char *message;   // null: none
    } cases[] = {
        {"Y typed", "key=y@0.2", "", lib, true, 1, TXT_TEST_CONFIRMED},
        {"no answer", "", "", lib, true, 0, TXT_TEST_UNCONFIRMED},
        {"another key", "key=n@0.2", "", lib, true, 0, TXT_TEST_UNCONFIRMED},
        {"the module does not start", "key=y@0.2", ",initfail=1", lib, true, 0, TXT_TEST_NO_START},
        {"no such module", "key=y@0.2", "", "libdpy-nosuch.so", true, 0, TXT_TEST_NO_MODULE},
        {"confirmTest False", "", "", lib, false, 1, nullptr},
        {"confirmTest False, the module does not start", "", ",initfail=1", lib, false, 1, nullptr},
    };
    // The file tested holds the memory chosen; the detected one stays.
    int detected = memsize;
    ci.mem_choice = detected == 4096 ? 1024 : 4096;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dpy::sim_console().configure(c.keys));
        dpy::set_string(v->info2vendorlib, ("png=" + XHomeFile("test.png") + c.info).c_str());
        dpy::set_string(v->vendor_lib, c.module.c_str());
        rsc_table.confirmTest = c.confirm;
        ci.edit.tested = !c.tested;
        if (dialogs[DLG_TEST_RESULT]) XtUnmanageChild(dialogs[DLG_TEST_RESULT]);
        DoTest(ci.toplevel);
        Pump(100);
        EXPECT_EQ(ci.edit.tested, c.tested);
        EXPECT_EQ(memsize, detected);
        // The generated file is gone after the test; the test read it.
        ASSERT_TRUE(pSIScreen->config);
        EXPECT_EQ(pSIScreen->config->memory, ci.mem_choice);
        Widget d = dialogs[DLG_TEST_RESULT];
        if (c.message) {
            ASSERT_TRUE(d && XtIsManaged(d));
            EXPECT_EQ(MessageText(d), ggt(c.message));
        } else {
            EXPECT_FALSE(d && XtIsManaged(d));
        }
    }
}

// ---- what a test and a save leave ----

// Every file and folder under dir, with the contents of each file.
static std::map<std::string, std::string> TreeSnapshot(const std::string &dir) {
    std::map<std::string, std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(dir))
        out[fs::relative(e.path(), dir)] = e.is_regular_file() ? ReadFile(e.path()) : "/";
    return out;
}

// A test that is not saved changes nothing in the X home (the font
// server's file included) and leaves no generated file in /tmp, neither
// after the test nor after Cancel and No.
TEST_F(WindowTest, TestLeavesTheXHomeAsItWasAndNoGeneratedFile) {
    setenv("DPYTUNE_CONSOLE", "sim", 1);
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    modeshow_confirm_seconds = 1;
    modeshow_hold_seconds = 0;
    const std::string png = "/tmp/dpytune-gui-test-" + std::to_string(getpid()) + ".png";
    dpy::set_string(vendordata[ci.vendor_index]->info2vendorlib, ("png=" + png).c_str());
    const auto before = TreeSnapshot(xhome_);
    ASSERT_TRUE(dpy::sim_console().configure("key=y@0.2"));
    ci.edit.edited();
    DoTest(ci.toplevel);
    Pump(100);
    unlink(png.c_str());
    EXPECT_EQ(ci.edit.tested, 1);
    EXPECT_EQ(TreeSnapshot(xhome_), before);
    const std::string generated = "/tmp/QUORCONFIG." + std::to_string(getpid());
    EXPECT_FALSE(fs::exists(generated)) << "the generated file stayed after the test";
    XtCallCallbacks(Child(ci.toplevel, "*cancel"), XmNactivateCallback, nullptr);
    ASSERT_TRUE(Managed(dialogs[DLG_EXIT]));
    EXPECT_EXIT(XtCallCallbacks(XtNameToWidget(dialogs[DLG_EXIT], "btn4"), XmNactivateCallback,
                                nullptr),
                ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fs::exists(generated));
    EXPECT_EQ(TreeSnapshot(xhome_), before);
}

// With nothing installed yet, Save installs the configuration with no
// backup to make and says so in its notice; the next Save makes one.
TEST_F(WindowTest, FirstSaveWithoutAConfigurationSaysSo) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    const std::string config = XHomeFile("defaults/Quorconfig");
    fs::remove(config);
    ci.edit.edited();
    ci.edit.test_ended(true);
    DoSave(ci.toplevel, &the_window, nullptr);
    Pump(50);
    EXPECT_TRUE(fs::exists(config));
    EXPECT_FALSE(fs::exists(config + ".bak"));
    ASSERT_TRUE(Managed(dialogs[DLG_LOGOUT]));
    EXPECT_EQ(MessageText(dialogs[DLG_LOGOUT]),
              std::string(ggt(TXT_NO_BACKUP)) + "\n\n" + ggt(TXT_LOGOUT));
    XtUnmanageChild(dialogs[DLG_LOGOUT]);
    ci.edit.edited();
    DoSave(ci.toplevel, &the_window, nullptr);
    Pump(50);
    EXPECT_EQ(ReadFile(config + ".bak"), ReadFile(config));
    EXPECT_EQ(MessageText(dialogs[DLG_LOGOUT]), ggt(TXT_LOGOUT));
    // As leaving through the logout notice would.
    setup::remove_generated(newfile);
}
