// The modules' debugging settings that behave alike everywhere: a trace
// file with one line per step, and a crash on purpose.
#ifndef DPY_MODULE_DEBUG_H
#define DPY_MODULE_DEBUG_H

#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <utility>

namespace debug {

// Lines appended to a file, each written out at once (the program may not
// end normally).
class Trace {
public:
    Trace() = default;
    Trace(const Trace &) = delete;
    Trace &operator=(const Trace &) = delete;
    Trace &operator=(Trace &&o) noexcept
    {
        std::swap(f_, o.f_);
        return *this;
    }
    ~Trace() { close(); }

    bool on() const { return f_ != nullptr; }
    bool open(const std::string &path)
    {
        close();
        f_ = fopen(path.c_str(), "ae");
        return f_ != nullptr;
    }
    void close()
    {
        if (f_)
            fclose(f_);
        f_ = nullptr;
    }
    void line(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        if (!f_)
            return;
        va_list ap;
        va_start(ap, fmt);
        vfprintf(f_, fmt, ap);
        va_end(ap);
        fputc('\n', f_);
        fflush(f_);
    }

private:
    FILE *f_ = nullptr;
};

// The signal of a crash setting: segv, bus, fpe or abort; 0 for others.
inline int crash_signal(const std::string &name)
{
    return name == "segv" ? SIGSEGV : name == "bus" ? SIGBUS : name == "fpe" ? SIGFPE : name == "abort" ? SIGABRT : 0;
}

// Raises the signal, once: the setting is cleared first.
inline void crash(int &sig)
{
    const int s = sig;
    sig = 0;
    if (s == SIGABRT)
        abort();
    if (s)
        raise(s);
}

} // namespace debug

#endif
