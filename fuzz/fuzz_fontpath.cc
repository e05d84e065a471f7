// Arbitrary FONTPATH lines and font-server configurations.
#include <sys/stat.h>

#include "harness.h"
#include "vconfig.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dpyfuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: the monitor height; up to the first NUL (at most 244
    // bytes): the FONTPATH list; the rest: the font-server configuration.
    int monitor = static_cast<int8_t>(data[0]);
    const uint8_t *list = data + 1;
    size_t len = strnlen(reinterpret_cast<const char *>(list), size - 1);
    if (len > 244)
        len = 244;
    char line[CONFIG_LINE_SIZE];
    snprintf(line, sizeof line, "FONTPATH = %.*s", static_cast<int>(len),
             reinterpret_cast<const char *>(list));
    size_t before = strlen(line);
    static const std::string config = dpyfuzz::xhome_path() + "/lib/fs/config";
    size_t rest = size - 1 - len;
    dpyfuzz::put_file(config, list + len, rest);
    WorkOn100dpiN75dpi(line, monitor, 768);
    if (strlen(line) != before || strncmp(line, "FONTPATH = ", 11) != 0)
        abort(); // the line keeps its prefix and its length
    return 0;
}
