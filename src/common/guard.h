// The last resort of every program: an exception that nothing caught ends
// the program with a one-line message and status 255, never with an abort
// and a core file.
#ifndef DPY_COMMON_GUARD_H
#define DPY_COMMON_GUARD_H

#include <cerrno>
#include <cstdio>
#include <exception>
#include <unistd.h>

namespace dpy {

// Run first when the program ends this way (the mode test gives the
// console back through it).  Must be async-signal-safe.
inline void (*fatal_cleanup)() = nullptr;

[[noreturn]] inline void end_uncaught()
{
    if (fatal_cleanup)
        fatal_cleanup();
    const char *what = "unknown exception";
    try {
        if (std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::exception &e) {
        what = e.what();
    } catch (...) {
    }
    fflush(stdout);
    fprintf(stderr, "%s: internal error: %s\n", program_invocation_short_name,
            what);
    _exit(255);
}

// Installs end_uncaught for exceptions that leave main or a callback.
inline void guard_program() { std::set_terminate(end_uncaught); }

} // namespace dpy

#endif
