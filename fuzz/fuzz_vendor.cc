// Arbitrary vendor databases, including others from the sandbox.
#include "harness.h"

namespace {

const char kEntry[] =
    "VENDOR = \"Fuzz\"\nMODEL = M\nCHIPSET = ET4000\nCLASS = C\n"
    "CLASS_LIB = l\nVENDOR_LIB = v\nCONFIGFILE = c\nDEVICE = d\n"
    "PREINSTALL_CMD = NONE\nPOSTINSTALL_CMD = NONE\nTEST_CMD = builtin\n"
    "INFO2VENDORLIB = \"\"\nDESCRIPTION = \"d\"\n";

} // namespace

// Prepares files an input can include by name: one.vinfo is a plain entry, loop.vinfo includes
// itself and so tests the reader's handling of endless inclusion, and subdir is a directory where
// a file might be expected.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dpyfuzz::init();
    std::string dir = dpyfuzz::xhome_path() + "/lib/display/";
    dpyfuzz::put_text(dir + "one.vinfo", kEntry);
    dpyfuzz::put_text(dir + "loop.vinfo",
                      (std::string("#include loop.vinfo\n") + kEntry).c_str());
    mkdir((dir + "subdir").c_str(), 0700);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (dpyfuzz::leaves_sandbox(data, size))
        return 0;
    static const std::string input = dpyfuzz::sandbox() + "/input";
    dpyfuzz::put_file(input, data, size);
    try {
        int n = r_vendorinfo(vendordata, input.c_str());
        // n may equal MAX_VENDORS, so the table needs one slot beyond that many entries for its
        // closing null.
        if (n < 0 || n > MAX_VENDORS || vendordata[n])
            abort(); // the table must end right after the entries
    } catch (const dpyfuzz::FatalExit &e) {
        if (e.status != -1)
            abort();
    }
    // Reached after a normal return and after a caught FatalExit alike, so entries stored before a
    // throw do not pile up over later inputs.
    free_vendorinfo(vendordata);
    return 0;
}
