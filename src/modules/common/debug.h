// The modules' debugging settings that behave alike everywhere: a trace
// file with one line per step, and a crash on purpose.
#ifndef DPY_MODULE_DEBUG_H
#define DPY_MODULE_DEBUG_H

#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "logfile.h"

namespace debug {

// Lines appended to a file, each in one write, at once (the program may not
// end normally, and a module's restore writes from a signal handler: lines
// of the two never mix).  The file is opened as logfile opens it: never
// through a link, never someone else's.
class Trace {
public:
    Trace() = default;
    Trace(const Trace &) = delete;
    Trace &operator=(const Trace &) = delete;
    // Takes o's file; o closes the one this had.
    Trace &operator=(Trace &&o) noexcept
    {
        int mine = fd_;
        fd_ = o.fd_;
        o.fd_ = mine;
        return *this;
    }
    ~Trace() { close(); }

    bool on() const { return fd_ >= 0; }
    // False with *why (when given) saying why not.
    bool open(const std::string &path, std::string *why = nullptr)
    {
        close();
        fd_ = logfile::open_append(path.c_str(), why);
        return fd_ >= 0;
    }
    void close()
    {
        int fd = fd_;
        fd_ = -1;
        if (fd >= 0)
            ::close(fd);
    }
    void line(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        if (fd_ < 0)
            return;
        char text[1024];
        va_list ap;
        va_start(ap, fmt);
        int n = vsnprintf(text, sizeof text - 1, fmt, ap);
        va_end(ap);
        if (n < 0)
            return;
        size_t len = static_cast<size_t>(n) < sizeof text - 1 ? static_cast<size_t>(n) : sizeof text - 2;
        text[len++] = '\n';
        put(text, len);
    }
    // A fixed line, from a signal handler: no formatting at all.
    void raw(const char *text)
    {
        size_t len = 0;
        while (text[len])
            ++len;
        put(text, len);
        put("\n", 1);
    }

private:
    void put(const char *text, size_t len)
    {
        int fd = fd_;
        if (fd >= 0) {
            ssize_t r = write(fd, text, len);
            (void)r;
        }
    }
    volatile sig_atomic_t fd_ = -1;
};

// What a crash setting does: segv, bus, fpe, abort, ill, trap, sys raise
// that signal; "fault" writes to a page that may not be touched (a real
// SIGSEGV); "stack" recurses until the stack is used up.  0: none of them.
constexpr int kFault = -1, kStack = -2;
inline int crash_signal(const std::string &name)
{
    return name == "segv" ? SIGSEGV : name == "bus" ? SIGBUS : name == "fpe" ? SIGFPE
         : name == "abort" ? SIGABRT : name == "ill" ? SIGILL : name == "trap" ? SIGTRAP
         : name == "sys" ? SIGSYS : name == "fault" ? kFault : name == "stack" ? kStack : 0;
}

// Deep enough to use up any stack: the depth comes from a volatile, so the
// compiler cannot see the end or make a loop of it.
inline int use_up_stack(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth <= 0)
        return frame[0];
    return use_up_stack(depth - 1) + frame[0];
}
inline volatile int stack_depth = 1 << 30;

// Does what the setting says, once: it is cleared first.
inline void crash(int &setting)
{
    int sig = setting;
    setting = 0;
    if (sig == 0)
        return;
    if (sig == SIGABRT)
        abort();
    if (sig == kStack)
        use_up_stack(stack_depth);
    if (sig == kFault) {
        void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page != MAP_FAILED)
            *static_cast<volatile int *>(page) = 1;
        sig = SIGSEGV;
    }
    raise(sig);
}

} // namespace debug

#endif
