// Loading the display module named by the configuration.
#include <dlfcn.h>
#include <stdio.h>

#include "mode_test.h"
#include "util.h"

void *handle = nullptr;
int dl_flag = 0;
SIFlags *pflags = nullptr;
SIFunctions *HWroutines = nullptr;
DM_RestoreFunc volatile module_restore = nullptr;

int LoadDisplayLibrary(char *name, DM_InitFunc *entry)
{
    handle = dlopen(name, RTLD_NOW);
    if (!handle) {
        ErrorF("dlopen <%s> failed\nReason: %s\n", name, dlerror());
        closevt();
        is_open = 0;
        return 0;
    }
    dl_flag = 1;

    // Optional: most modules have no restore of their own.
    module_restore = reinterpret_cast<DM_RestoreFunc>(dlsym(handle, DM_RESTORE_SYMBOL));
    dlerror();
    void *sym = dlsym(handle, "DM_InitFunction");
    if (!sym) {
        ErrorF("dlsym DisplayFuncs/DM_InitFunction in <%s> failed\nReason: %s\n", name,
               dpy::or_empty(dlerror()));
        module_restore = nullptr;
        dlclose(handle);
        handle = nullptr;
        dl_flag = 0;
        return 0;
    }
    *entry = reinterpret_cast<DM_InitFunc>(sym);
    return 1;
}

int UnloadDisplayLibrary(void)
{
    if (!handle || dl_flag != 1)
        return 0;
    // Not into a module on its way out, even if closing it fails.
    module_restore = nullptr;
    if (dlclose(handle) != 0) {
        fprintf(stderr, "dlclose failed, reason: %s\n", dpy::or_empty(dlerror()));
        return -1;
    }
    handle = nullptr;
    dl_flag = 0;
    return 0;
}

void module_restore_async(void)
{
    DM_RestoreFunc restore = module_restore;
    if (restore && dl_flag == 1 && HWroutines)
        restore();
}
