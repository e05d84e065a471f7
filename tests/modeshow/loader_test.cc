// The module loader's unload, including a dlclose that really fails.
#include <dlfcn.h>
#include <string>
#include <gtest/gtest.h>

#include "mode_test.h"

namespace {

TEST(Loader, FailedCloseIsReportedAndTriedAgain)
{
    // libdpyuser.so needs the module, so the module stays loaded when its
    // own handle is closed; closing that handle once more then fails in
    // the dynamic loader itself.
    char name[] = "libdpyshared.so";
    DM_InitFunc entry = nullptr;
    is_open = 0;
    ASSERT_EQ(LoadDisplayLibrary(name, &entry), 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(dl_flag, 1);
    void *h = handle;
    void *user = dlopen("libdpyuser.so", RTLD_NOW);
    ASSERT_NE(user, nullptr) << dlerror();
    ASSERT_EQ(dlclose(h), 0);

    testing::internal::CaptureStderr();
    EXPECT_EQ(UnloadDisplayLibrary(), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("dlclose failed, reason: ", 0), 0u) << err;
    EXPECT_NE(err.find("shared object not open"), std::string::npos) << err;
    EXPECT_EQ(dl_flag, 1);

    // Opened again, the next unload succeeds.
    ASSERT_EQ(dlopen(name, RTLD_NOW), h);
    EXPECT_EQ(UnloadDisplayLibrary(), 0);
    EXPECT_EQ(dl_flag, 0);
    EXPECT_EQ(UnloadDisplayLibrary(), 0) << "nothing loaded: nothing to do";
    dlclose(user);
}

TEST(Loader, RestoreEntryIsLookedUpAndOptional)
{
    struct Case {
        const char *name;
        bool has_restore;
    } cases[] = {{"libdpysoft.so", true}, {"libdpyfb.so", true}, {"libdpyshared.so", false}};
    is_open = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        DM_InitFunc entry = nullptr;
        ASSERT_EQ(LoadDisplayLibrary(name.data(), &entry), 1);
        void *sym = dlsym(handle, DM_RESTORE_SYMBOL);
        EXPECT_EQ(sym != nullptr, c.has_restore);
        EXPECT_EQ(reinterpret_cast<void *>(module_restore), sym);
        EXPECT_EQ(UnloadDisplayLibrary(), 0);
        EXPECT_EQ(module_restore, nullptr) << "nothing to call into once unloaded";
    }
}

} // namespace
