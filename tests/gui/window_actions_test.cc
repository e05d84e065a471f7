// The setup window in this process under Xvfb.  Test and Save: a test counts
// only when the user saw it.
#include "window_support.h"

#include "console/console.h"
#include "modeshow.h"
#include "util.h"

using namespace guitest;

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
        {"Y typed", "key=y@0.2", "", lib, true, 1, nullptr},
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
        ASSERT_NE(newfile, nullptr);
        EXPECT_NE(ReadFile(newfile).find("memory = " + std::to_string(ci.mem_choice) + "\t"),
                  std::string::npos);
        Widget d = dialogs[DLG_TEST_RESULT];
        if (c.message) {
            ASSERT_TRUE(d && XtIsManaged(d));
            EXPECT_EQ(MessageText(d), ggt(c.message));
        } else {
            EXPECT_FALSE(d && XtIsManaged(d));
        }
    }
}
