// Arbitrary mode-information files through the window's loader.
#include "harness.h"

// No fatal-exit hook means no fuzzing past the first bad file, so init() has to run before any
// input is loaded.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dpyfuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path =
        dpyfuzz::xhome_path() + "/lib/display/fuzz.modes";
    dpyfuzz::put_file(path, data, size);
    VendorEntry entry{};
    entry.vendor = const_cast<char *>("Fuzz");
    entry.configfile = const_cast<char *>("fuzz.modes");
    VendorEntry *table[2] = {&entry, nullptr};
    // modedata outlives one input, and the count of stored entries further down stops at the first
    // null slot, so every slot is cleared first.
    for (int i = 0; i < MAX_MODES; i++)
        modedata[i] = nullptr;
    R_MODEINFO_forget();
    try {
        R_MODEINFO(table, 0, modedata, 0);
        for (int i = 1; i < mode_count; i++)
            if (CmpMdata(&modedata[i - 1], &modedata[i]) > 0)
                abort(); // not sorted
    } catch (const dpyfuzz::FatalExit &e) {
        if (e.status != -1)
            abort();
    }
    // Whatever the load stored, fatal or not.
    int stored = 0;
    // Counting slots instead of trusting mode_count keeps the cleanup right when a throw ended the
    // load part way; the MAX_MODES bound stops the scan in a full table.
    while (stored < MAX_MODES && modedata[stored])
        stored++;
    FreeModeInfo(table, 0, modedata, stored);
    mode_count = 0;
    return 0;
}
