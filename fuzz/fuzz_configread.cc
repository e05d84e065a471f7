// Arbitrary configuration files through the screen-block reader and the
// KEYBOARD/FONTPATH scan.
#include "harness.h"
#include "vconfig.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dpyfuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the mode and whether the reader starts fresh.
    int mode = data[0] & 1;
    if (data[0] & 2)
        r_configfile_reset();
    FILE *f = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "r");
    if (!f)
        return 0;
    int n = r_configfile(f, pSIScreen, mode);
    fclose(f);
    if (n < 0 || n > SI_MAX_SCREENS)
        abort();
    for (int i = 0; i < n; i++)
        if (!siscreens[i].config || !siscreens[i].flags || !siscreens[i].funcs)
            abort();

    static const std::string installed =
        dpyfuzz::xhome_path() + "/defaults/Quorconfig";
    dpyfuzz::put_file(installed, data + 1, size - 1);
    char keyboard[CONFIG_LINE_SIZE], fontpath[CONFIG_LINE_SIZE];
    if (get_current_data(keyboard, fontpath) != 1)
        abort();
    if (strlen(keyboard) >= CONFIG_LINE_SIZE || strlen(fontpath) >= CONFIG_LINE_SIZE)
        abort();
    return 0;
}
