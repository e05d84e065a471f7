// What every fuzz target shares: surviving the readers' fatal exits, and a
// scratch X home the readers may look into.
//
// cleanexit1 ends the process, which would end the fuzzer too.  The
// targets install a hook that throws instead; the readers hold their files
// and half-built records in RAII owners, so unwinding closes and frees
// them, and the target releases whatever the tables kept.  No fork, no
// longjmp, and LeakSanitizer still sees a leak if a reader loses memory.
#ifndef DPY_FUZZ_HARNESS_H
#define DPY_FUZZ_HARNESS_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common.h"

namespace dpyfuzz {

struct FatalExit {
    int status;
};

[[noreturn]] inline void throw_instead(int status) { throw FatalExit{status}; }

// A private X home: <dir>/xhome with lib/display, defaults and lib/fs.
inline const std::string &sandbox()
{
    static std::string dir = [] {
        char tmpl[] = "/tmp/dpyfuzz-XXXXXX";
        std::string d = mkdtemp(tmpl);
        for (const char *sub : {"/xhome", "/xhome/lib", "/xhome/lib/display",
                                "/xhome/defaults", "/xhome/lib/fs"})
            mkdir((d + sub).c_str(), 0700);
        // Removed at exit; the path is kept where no destructor runs first.
        static char keep[64];
        snprintf(keep, sizeof keep, "%s", d.c_str());
        atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(keep, ec);
        });
        return d;
    }();
    return dir;
}

inline std::string xhome_path() { return sandbox() + "/xhome"; }

inline void put_file(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    if (size && fwrite(data, 1, size, f) != size)
        abort();
    fclose(f);
}

inline void put_text(const std::string &path, const char *text)
{
    put_file(path, reinterpret_cast<const uint8_t *>(text), strlen(text));
}

// Sets up the hook, the X home, and a quiet standard output (the readers'
// messages would drown the fuzzer's).
inline void init()
{
    cleanexit1_hook = throw_instead;
    static std::string home = xhome_path();
    envp = const_cast<char *>(home.c_str());
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 1);
        close(null);
    }
}

// Include lines may name any path; keep the readers inside the sandbox
// (".." could reach devices that never end, such as /dev/zero).
inline bool leaves_sandbox(const uint8_t *data, size_t size)
{
    std::string s(reinterpret_cast<const char *>(data), size);
    return s.find("..") != std::string::npos ||
           s.find("/dev") != std::string::npos ||
           s.find("/proc") != std::string::npos ||
           s.find("/sys") != std::string::npos;
}

} // namespace dpyfuzz

#endif
