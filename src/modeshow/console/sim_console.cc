// A simulated console: a small model of the Linux VT driver for machines
// without VTs and for tests.  Descriptors are real (opened on /dev/null),
// so they are unique and closing them is real; the model keeps per-VT
// state.  Records are kept in fixed buffers and formatted by hand, so the
// requests used from signal handlers stay async-signal-safe.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console.h"
#include "logfile.h"
#include "settings.h"
#include "timing.h"

namespace dpy {
namespace {

constexpr int kMaxFds = 1024;
constexpr int kMaxRecords = 8192;
constexpr int kRecordLen = 96;
constexpr int kMaxFails = 16;

// One fail= setting. add_fail cuts req and arg to fit, and check compares both as text, so a
// number argument is matched by its decimal form.
struct Fail {
    char req[16];
    bool any_arg;
    char arg[48];
    int err;
};

struct ErrName {
    const char *name;
    int value;
};
const ErrName kErrNames[] = {
    {"EIO", EIO},       {"EINVAL", EINVAL}, {"EPERM", EPERM},   {"ENXIO", ENXIO},
    {"EBUSY", EBUSY},   {"EINTR", EINTR},   {"ENOENT", ENOENT}, {"EACCES", EACCES},
    {"ENOTTY", ENOTTY}, {"EBADF", EBADF},   {"EAGAIN", EAGAIN}, {"ENODEV", ENODEV},
    {"ENOMEM", ENOMEM},
};

const char *errno_name(int e)
{
    for (const ErrName &n : kErrNames)
        if (n.value == e)
            return n.name;
    return "E?";
}

// Async-signal-safe line builder.
struct Line {
    // Not terminated until the first s() or i(), so read buf only after one of them.
    char buf[kRecordLen];
    int len = 0;
    Line &s(const char *t)
    {
        while (*t && len < kRecordLen - 1)
            buf[len++] = *t++;
        buf[len] = 0;
        return *this;
    }
    Line &i(long v)
    {
        // Digits come out last first, so 120 is stored as 0, 2, 1 and copied back from the end.
        // The limit of 22 leaves room for the sign.
        char tmp[24];
        int n = 0;
        bool neg = v < 0;
        // Negating as unsigned keeps the most negative long from overflowing; -5 gives 5.
        unsigned long u = neg ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        do {
            tmp[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u && n < 22);
        if (neg)
            tmp[n++] = '-';
        while (n > 0 && len < kRecordLen - 1)
            buf[len++] = tmp[--n];
        buf[len] = 0;
        return *this;
    }
};

// Requests follow one pattern: build a Line, ask check() or precheck() for a chosen failure,
// change the model, and end through fail() or done(), which write the record. close changes the
// model before asking, and a read_key that merely finds no key returns without a record, so
// polling does not fill the buffer.
class Sim final : public SimConsole {
public:
    Sim()
    {
        // Must come before configure(), which closes descriptors whose entry is 0 or more; the
        // zeros from initialisation would make it close 0, 1, 2 and on up.
        for (int &v : fd_vt_)
            v = -1;
        const char *env = getenv("DPYTUNE_SIM_CONSOLE");
        if (!configure(env ? env : ""))
            fprintf(stderr, "simulated console: bad setting in DPYTUNE_SIM_CONSOLE \"%s\"\n", env);
    }

    const char *name() const override { return "sim"; }
    const char *master_path() const override { return "/dev/tty0"; }
    // size must be at least 1, since one byte is kept for the terminator: with size 8, "/dev/tty3"
    // is cut to "/dev/tt".
    void vt_path(char *buf, size_t size, int vt) const override
    {
        Line l;
        l.s("/dev/tty").i(vt);
        size_t n = static_cast<size_t>(l.len) < size ? static_cast<size_t>(l.len) : size - 1;
        memcpy(buf, l.buf, n);
        buf[n] = 0;
    }

    bool configure(const char *text) override
    {
        // Descriptors left from an earlier configuration are closed here, because the open counts
        // are zeroed below and would no longer match them.
        for (int fd = 0; fd < kMaxFds; ++fd)
            if (fd_vt_[fd] >= 0) {
                ::close(fd);
                fd_vt_[fd] = -1;
            }
        if (log_fd_ >= 0)
            ::close(log_fd_);
        log_fd_ = -1;
        nvts_ = 12;
        active_ = 1;
        nfails_ = 0;
        nkeys_ = 0;
        next_key_ = 0;
        asked_ms_ = -1;
        hang_[0] = 0;
        nrecords_ = 0;
        for (int v = 0; v <= kMaxVts; ++v) {
            busy_[v] = false;
            kd_[v] = KD_TEXT_MODE;
            mode_[v] = VtMode{VT_AUTO_MODE, 0, 0, 0, 0};
            opens_[v] = 0;
            memset(&tios_[v], 0, sizeof tios_[v]);
            tios_[v].c_iflag = ICRNL | IXON;
            tios_[v].c_oflag = OPOST | ONLCR;
            tios_[v].c_cflag = CS8 | CREAD | B38400;
            tios_[v].c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
        }
        bool busy_given = false, ok = true;
        settings::each_item(text, [&](const settings::Item &it) -> std::string {
            const std::string &key = it.key, &val = it.value;
            if (key == "vts") {
                nvts_ = atoi(val.c_str());
                if (nvts_ < 1 || nvts_ > kMaxVts) {
                    nvts_ = 12;
                    ok = false;
                }
            } else if (key == "active") {
                active_ = atoi(val.c_str());
            } else if (key == "busy") {
                busy_given = true;
                if (val == "all") {
                    for (int v = 1; v <= kMaxVts; ++v)
                        busy_[v] = true;
                } else {
                    settings::each(val, '+', [&](const std::string &n) -> std::string {
                        int v = atoi(n.c_str());
                        if (v >= 1 && v <= kMaxVts)
                            busy_[v] = true;
                        else
                            ok = false;
                        return "";
                    });
                }
            } else if (key == "fail") {
                // The call stands first so that it runs even when an earlier item has already
                // cleared ok.
                ok = add_fail(val) && ok;
            } else if (key == "hang") {
                snprintf_safe(hang_, sizeof hang_, val.c_str());
            } else if (key == "key") {
                ok = add_key(val) && ok;
            } else if (key == "log") {
                if (log_fd_ >= 0)
                    ::close(log_fd_);
                std::string why;
                log_fd_ = logfile::open_append(val.c_str(), &why);
                if (log_fd_ < 0) {
                    fprintf(stderr, "simulated console: cannot log to %s: %s\n", val.c_str(), why.c_str());
                    ok = false;
                }
            } else {
                ok = false;
            }
            return "";
        });
        // Checked after the loop, since vts= may follow active=: "active=20,vts=24" is valid,
        // while "active=20" alone fails against the default 12 and falls back to 1.
        if (active_ < 1 || active_ > nvts_) {
            active_ = 1;
            ok = false;
        }
        // Waits for the range check so that the final active VT is marked. A given busy= list is
        // taken as it stands, so it leaves the active VT free unless it names it.
        if (!busy_given)
            busy_[active_] = true;
        return ok;
    }

    std::vector<std::string> records() const override
    {
        std::vector<std::string> out;
        for (int i = 0; i < nrecords_ && i < kMaxRecords; ++i)
            out.emplace_back(records_[i]);
        return out;
    }
    void clear_records() override { nrecords_ = 0; }
    int active_vt() const override { return active_; }
    int kd_mode(int vt) const override { return valid(vt) ? kd_[vt] : -1; }
    int vt_mode(int vt) const override { return valid(vt) ? mode_[vt].mode : -1; }
    int open_count(int vt) const override { return vt >= 0 && vt <= kMaxVts ? opens_[vt] : -1; }
    int open_descriptors() const override
    {
        int n = 0;
        for (int fd = 0; fd < kMaxFds; ++fd)
            n += fd_vt_[fd] >= 0;
        return n;
    }

    int open(const char *path, int flags) override
    {
        Line l;
        l.s("open ").s(path).s((flags & O_ACCMODE) == O_WRONLY ? " O_WRONLY"
                               : (flags & O_ACCMODE) == O_RDWR ? " O_RDWR"
                                                                : " O_RDONLY");
        int vt = -1;
        if (strcmp(path, "/dev/tty0") == 0)
            vt = 0;
        else if (strncmp(path, "/dev/tty", 8) == 0 && path[8] >= '1' && path[8] <= '9') {
            // The whole rest of the path must be a number within nvts_: with 12 VTs "/dev/tty12"
            // gives 12, while "/dev/tty13" and "/dev/tty1x" leave vt at -1.
            char *end;
            long n = strtol(path + 8, &end, 10);
            if (*end == 0 && n >= 1 && n <= nvts_)
                vt = static_cast<int>(n);
        }
        if (int e = check("open", path))
            return fail(l, e);
        if (vt < 0)
            return fail(l, ENOENT);
        int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return fail(l, errno);
        // Other descriptors of the process can push the number past the end of fd_vt_; it is
        // closed again, since the model could not track it.
        if (fd >= kMaxFds) {
            ::close(fd);
            return fail(l, EMFILE);
        }
        fd_vt_[fd] = vt;
        ++opens_[vt];
        return done(l, fd);
    }

    int close(int fd) override
    {
        Line l;
        l.s("close ");
        int vt = vt_of(fd);
        if (vt < 0)
            return fail(l.s("?"), EBADF);
        l.s("/dev/tty").i(vt); // the master device is /dev/tty0
        fd_vt_[fd] = -1;
        --opens_[vt];
        ::close(fd);
        // The descriptor is already gone at this point, so a chosen close failure still releases
        // the VT and must not be retried. No argument is passed, hence a fail=close/ARG setting
        // never matches.
        if (int e = check("close", nullptr))
            return fail(l, e);
        return done(l, 0);
    }

    int get_state(int fd, VtState *state) override
    {
        Line l;
        l.s("VT_GETSTATE");
        if (int e = precheck(fd, "VT_GETSTATE"))
            return fail(l, e);
        state->v_active = static_cast<unsigned short>(active_);
        state->v_signal = 0;
        // One bit per VT, bit 0 unused; with VTs 1 and 3 in use the mask is 2 + 8 = 10. VTs from
        // 16 up do not fit the 16-bit field.
        unsigned short mask = 0;
        for (int v = 1; v <= nvts_ && v < 16; ++v)
            if (in_use(v))
                mask = static_cast<unsigned short>(mask | (1u << v));
        state->v_state = mask;
        l.s(" = ").i(active_);
        return done(l, 0);
    }

    int open_query(int fd, int *vt) override
    {
        Line l;
        l.s("VT_OPENQRY");
        if (int e = precheck(fd, "VT_OPENQRY"))
            return fail(l, e);
        *vt = -1;
        // The lowest VT neither busy nor open here is chosen, but not reserved: it stays free
        // until someone opens it. When none is left the request still succeeds, with -1 in *vt.
        for (int v = 1; v <= nvts_; ++v)
            if (!in_use(v)) {
                *vt = v;
                break;
            }
        l.s(" = ").i(*vt);
        return done(l, 0);
    }

    int activate(int fd, int vt) override
    {
        Line l;
        l.s("VT_ACTIVATE ").i(vt);
        if (int e = precheck(fd, "VT_ACTIVATE", vt))
            return fail(l, e);
        if (vt < 1 || vt > nvts_)
            return fail(l, ENXIO);
        active_ = vt;
        return done(l, 0);
    }

    int wait_active(int fd, int vt) override
    {
        Line l;
        l.s("VT_WAITACTIVE ").i(vt);
        if (int e = precheck(fd, "VT_WAITACTIVE"))
            return fail(l, e);
        int target = vt == 0 ? fd_vt_[fd] : vt;
        if (target < 1 || target > nvts_)
            return fail(l, ENXIO);
        // The driver would block here; nothing in the model can make the
        // VT active later, so the wait ends as if interrupted.
        if (target != active_)
            return fail(l, EINTR);
        return done(l, 0);
    }

    int set_mode(int fd, const VtMode *m) override
    {
        Line l;
        l.s("VT_SETMODE ").i(m->mode).s(" ").i(m->waitv).s(" ").i(m->relsig).s(" ").i(m->acqsig).s(" ").i(m->frsig);
        if (int e = precheck(fd, "VT_SETMODE", m->mode))
            return fail(l, e);
        if (m->mode != VT_AUTO_MODE && m->mode != VT_PROCESS_MODE)
            return fail(l, EINVAL);
        mode_[target_vt(fd)] = *m;
        return done(l, 0);
    }

    int kd_set_mode(int fd, int mode) override
    {
        Line l;
        l.s("KDSETMODE ").i(mode);
        if (int e = precheck(fd, "KDSETMODE", mode))
            return fail(l, e);
        if (mode != KD_TEXT_MODE && mode != KD_GRAPHICS_MODE)
            return fail(l, EINVAL);
        kd_[target_vt(fd)] = mode;
        return done(l, 0);
    }

    int request_4b0f(int fd, int arg) override
    {
        Line l;
        l.s("0x4B0F ").i(arg);
        if (int e = precheck(fd, "0x4B0F"))
            return fail(l, e);
        return done(l, 0);
    }

    int get_attr(int fd, struct termios *t) override
    {
        Line l;
        l.s("TCGETA");
        if (int e = precheck(fd, "TCGETA"))
            return fail(l, e);
        *t = tios_[fd_vt_[fd]];
        return done(l, 0);
    }

    int set_attr_drain(int fd, const struct termios *t) override
    {
        Line l;
        l.s("TCSETAW");
        if (int e = precheck(fd, "TCSETAW"))
            return fail(l, e);
        // Uses the descriptor's own slot, so settings made through the master device stay in slot
        // 0 and do not follow the active VT as mode requests do.
        tios_[fd_vt_[fd]] = *t;
        return done(l, 0);
    }

    int flush_input(int fd) override
    {
        Line l;
        l.s("TCFLSH");
        if (int e = precheck(fd, "TCFLSH"))
            return fail(l, e);
        // The question is on the screen now: the typed keys' clock starts.
        asked_ms_ = monotonic_ms();
        return done(l, 0);
    }

    int read_key(int fd, int timeout_ms) override
    {
        Line l;
        l.s("read");
        if (int e = precheck(fd, "read")) {
            // fail() returns -1, which here would mean that no key came, so its result is
            // replaced.
            fail(l, e);
            return -2;
        }
        if (asked_ms_ < 0)
            asked_ms_ = monotonic_ms();
        if (next_key_ >= nkeys_) {
            sleep_ms(timeout_ms);
            return -1;
        }
        const Key &k = keys_[next_key_];
        // For key=y@2 asked at 10000 ms, a read at 11500 gets a wait of 500: a timeout of 100
        // sleeps 100 and returns -1, a timeout of 1000 sleeps 500 and returns y. Zero or less
        // means the key is due already.
        long wait = asked_ms_ + k.at_ms - monotonic_ms();
        if (wait > timeout_ms) {
            sleep_ms(timeout_ms);
            return -1;
        }
        if (wait > 0 && !sleep_ms(wait))
            return -1; // a signal broke the wait
        // A key is used up only once its wait is complete, so an interrupted read finds it again.
        // Keys come in the order of the settings, not of their times.
        ++next_key_;
        l.s(" = ").i(k.c);
        done(l, 0);
        return k.c;
    }

private:
    struct Key {
        int c;
        long at_ms;
    };
    static constexpr int kMaxKeys = 8;

    // "K@S": the key (one character, or "return") and when, in seconds.
    bool add_key(const std::string &val)
    {
        // The last @ separates, so that @ can itself be the key: "@@2" is @ after 2 seconds.
        size_t at = val.rfind('@');
        if (at == std::string::npos || at == 0 || nkeys_ >= kMaxKeys)
            return false;
        std::string what = val.substr(0, at);
        char *end;
        double secs = strtod(val.c_str() + at + 1, &end);
        if (*end || secs < 0 || secs > 3600)
            return false;
        int c;
        if (what == "return")
            c = '\r';
        else if (what.size() == 1)
            c = static_cast<unsigned char>(what[0]);
        else
            return false;
        keys_[nkeys_++] = {c, static_cast<long>(secs * 1000)};
        return true;
    }

    // Copies without formatting, cutting to size - 1 characters and always terminating; size must
    // be at least 1.
    static void snprintf_safe(char *out, size_t size, const char *in)
    {
        size_t n = strlen(in);
        if (n >= size)
            n = size - 1;
        memcpy(out, in, n);
        out[n] = 0;
    }

    bool add_fail(const std::string &val)
    {
        // The last colon and the first slash split the value, so a path argument stays whole:
        // "open//dev/tty3:EIO" gives request open, argument /dev/tty3 and error EIO.
        size_t colon = val.rfind(':');
        if (colon == std::string::npos || nfails_ >= kMaxFails)
            return false;
        std::string req = val.substr(0, colon), err = val.substr(colon + 1);
        Fail &f = fails_[nfails_];
        size_t slash = req.find('/');
        f.any_arg = slash == std::string::npos;
        snprintf_safe(f.arg, sizeof f.arg, f.any_arg ? "" : req.substr(slash + 1).c_str());
        snprintf_safe(f.req, sizeof f.req, req.substr(0, slash).c_str());
        f.err = 0;
        for (const ErrName &n : kErrNames)
            if (err == n.name)
                f.err = n.value;
        if (f.err == 0)
            f.err = atoi(err.c_str());
        if (f.err <= 0)
            return false;
        ++nfails_;
        return true;
    }

    bool valid(int vt) const { return vt >= 1 && vt <= nvts_; }
    bool in_use(int vt) const { return busy_[vt] || opens_[vt] > 0; }
    // Gives -1 for a number out of range as well as for a descriptor that is not ours, so callers
    // need no bounds check.
    int vt_of(int fd) const { return fd >= 0 && fd < kMaxFds ? fd_vt_[fd] : -1; }
    // Mode requests on the master device act on the active VT, as in Linux.
    int target_vt(int fd) const { return fd_vt_[fd] == 0 ? active_ : fd_vt_[fd]; }

    // The chosen failure of this request, or 0; a hang waits for a signal.
    int check(const char *req, const char *arg)
    {
        if (strcmp(hang_, req) == 0) {
            sigset_t none;
            sigemptyset(&none);
            // The empty mask lets signals in while waiting, including ones the caller blocked, and
            // the old mask returns afterwards. The wait ends only after a signal handler has run.
            sigsuspend(&none);
            return EINTR;
        }
        // The first match in settings order wins, so a fail= with an argument has to precede a
        // general one for the same request.
        for (int i = 0; i < nfails_; ++i)
            if (strcmp(fails_[i].req, req) == 0 &&
                (fails_[i].any_arg || (arg && strcmp(fails_[i].arg, arg) == 0)))
                return fails_[i].err;
        return 0;
    }

    int precheck(int fd, const char *req, const char *arg = nullptr)
    {
        // EBADF comes before a chosen failure. A result of 0 therefore also promises that fd is a
        // valid index into fd_vt_, which the requests rely on.
        if (vt_of(fd) < 0)
            return EBADF;
        return check(req, arg);
    }
    // A request whose failure may be chosen by its number argument.
    int precheck(int fd, const char *req, long arg)
    {
        Line text;
        return precheck(fd, req, text.i(arg).buf);
    }

    void record(Line &l)
    {
        if (nrecords_ < kMaxRecords) {
            memcpy(records_[nrecords_], l.buf, static_cast<size_t>(l.len) + 1);
            ++nrecords_;
        }
        if (log_fd_ >= 0) {
            // The terminator's place is borrowed for the newline, so that text and newline go out
            // in one write, and is then restored.
            l.buf[l.len] = '\n';
            ssize_t r = ::write(log_fd_, l.buf, static_cast<size_t>(l.len) + 1);
            (void)r;
            l.buf[l.len] = 0;
        }
    }

    int fail(Line &l, int e)
    {
        l.s(" -> ").s(errno_name(e));
        record(l);
        // Set last, because the write in record() may change errno.
        errno = e;
        return -1;
    }
    int done(Line &l, int result)
    {
        record(l);
        return result;
    }

    int nvts_ = 12, active_ = 1;
    bool busy_[kMaxVts + 1];
    int kd_[kMaxVts + 1];
    VtMode mode_[kMaxVts + 1];
    int opens_[kMaxVts + 1];
    struct termios tios_[kMaxVts + 1];
    // The VT behind each descriptor: 0 for the master device, -1 for one that is not ours.
    int fd_vt_[kMaxFds] = {};
    Fail fails_[kMaxFails];
    int nfails_ = 0;
    Key keys_[kMaxKeys];
    int nkeys_ = 0, next_key_ = 0;
    long asked_ms_ = -1;
    char hang_[16] = {};
    int log_fd_ = -1;
    char records_[kMaxRecords][kRecordLen];
    int nrecords_ = 0;
};

} // namespace

// The first call allocates memory and reads the environment, neither of which is allowed in a
// signal handler, so it has to happen in ordinary code before a handler can need the console.
SimConsole &sim_console()
{
    static Sim *sim = new Sim; // lives for the run; signal handlers may use it at exit
    return *sim;
}

} // namespace dpy
