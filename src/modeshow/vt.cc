// The test terminal: opening a free VT in graphics mode and giving it back,
// the clean exit, and the signal handlers that keep the console usable.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "common.h"
#include "console/console.h"
#include "guard.h"
#include "mode_test.h"

int condev = -1;
int vtnum = -1;
int old_vtnum = -1;
int is_open = 0;
int end_screen_result = SI_SUCCEED;

namespace {

char vtname[32];

// Automatic switching, as the terminal is given back.
const dpy::VtMode kAutoMode{dpy::VT_AUTO_MODE, 0, SIGUSR1, SIGUSR2, SIGUSR1};

// Signals whose default action ends the program, which must not leave the
// screen in graphics mode, with their names as kill -l gives them.  Not
// here: SIGINT (the VT's release signal, with its own handler), SIGALRM
// (the console open's time limit), SIGUSR1 and SIGUSR2 (ignored on
// purpose), SIGKILL; the real-time signals are added when the handlers are
// installed.
struct SignalName {
    int sig;
    const char *name;
};
const SignalName kFatalSignals[] = {
    {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"},     {SIGILL, "SIGILL"},       {SIGTRAP, "SIGTRAP"},
    {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},       {SIGFPE, "SIGFPE"},       {SIGSEGV, "SIGSEGV"},
    {SIGPIPE, "SIGPIPE"}, {SIGTERM, "SIGTERM"},     {SIGSTKFLT, "SIGSTKFLT"}, {SIGXCPU, "SIGXCPU"},
    {SIGXFSZ, "SIGXFSZ"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},     {SIGIO, "SIGIO"},
    {SIGPWR, "SIGPWR"},   {SIGSYS, "SIGSYS"},
};
// Raised by a faulting instruction.  Blocked like every fatal signal while
// the console is restored, except during the module's own restore: a fault
// there must reach the handler (a blocked fault kills at once), which then
// skips that step.  Sent ones arriving then are dropped: the first wins.
const int kFaultSignals[] = {SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};
// Stopping the test (Ctrl-Z, a background job's terminal access) would
// leave the console in graphics mode and its switching blocked until the
// test went on: while the terminal is ours, they are ignored.
const int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The actions the handlers replaced while the terminal is ours: SIGINT's,
// the stop signals' and the fatal ones'.
struct sigaction saved_action[NSIG];
bool saved[NSIG];
bool handlers_installed = false;

// Where the handler runs when a module has used up the stack.
alignas(16) char alt_stack[64 * 1024];
stack_t saved_alt_stack;
bool alt_stack_set = false;

// How far the restore on the way out has come, so that a fault during it
// does not repeat a step: 0 nothing yet, 1 the module's own restore begun,
// 2 the console's begun, 3 done.
volatile sig_atomic_t restore_stage = 0;
// Whether the console went back to text mode (or there was none to give back).
volatile sig_atomic_t restore_ok = 1;
volatile sig_atomic_t ending_signal = 0;
volatile sig_atomic_t ending_in_module = 0;
// The release signal's clean exit is under way: it is the first one.
volatile sig_atomic_t releasing = 0;

// Read once, so that the handlers need not ask the C library.
const int rt_min = SIGRTMIN, rt_max = SIGRTMAX;

template <typename F> void each_fatal_signal(F f)
{
    for (const SignalName &n : kFatalSignals)
        f(n.sig);
    for (int sig = rt_min; sig <= rt_max; ++sig)
        f(sig);
}

// Async-signal-safe text for the one line on the way out.
struct Text {
    char buf[192];
    size_t len = 0;
    Text &s(const char *t)
    {
        while (*t && len < sizeof buf - 1)
            buf[len++] = *t++;
        return *this;
    }
    Text &i(int v)
    {
        char tmp[12];
        int n = 0;
        unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
        do {
            tmp[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0)
            s("-");
        while (n > 0 && len < sizeof buf - 1)
            buf[len++] = tmp[--n];
        return *this;
    }
    void write_line()
    {
        buf[len++] = '\n';
        ssize_t r = write(STDERR_FILENO, buf, len);
        (void)r;
    }
};

// The name as kill -l gives it: SIGRTMIN+n for the lower half of the
// real-time signals, SIGRTMAX-n for the upper.
void signal_name(Text &t, int sig)
{
    for (const SignalName &n : kFatalSignals)
        if (n.sig == sig) {
            t.s(n.name);
            return;
        }
    if (sig >= rt_min && sig <= rt_max) {
        int up = sig - rt_min, down = rt_max - sig;
        if (up == 0)
            t.s("SIGRTMIN");
        else if (down == 0)
            t.s("SIGRTMAX");
        else if (up <= (rt_max - rt_min) / 2)
            t.s("SIGRTMIN+").i(up);
        else
            t.s("SIGRTMAX-").i(down);
        return;
    }
    t.s("signal ").i(sig);
}

void fatalHandler(int sig, siginfo_t *info, void *)
{
    fatal_signal(sig, info);
}

void fault_mask(sigset_t *set)
{
    sigemptyset(set);
    for (int s : kFaultSignals)
        sigaddset(set, s);
}

// An action that runs handler (or SIG_IGN, SIG_DFL) with nothing blocked.
struct sigaction plain_action(void (*handler)(int))
{
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = handler;
    return sa;
}

// Sets sig's action, keeping the one it replaces for restore_handlers.
void take_over(int sig, const struct sigaction &sa)
{
    saved[sig] = sigaction(sig, &sa, &saved_action[sig]) == 0;
}

void install_handlers()
{
    if (handlers_installed)
        return;
    restore_stage = 0;
    restore_ok = 1;
    ending_signal = 0;
    releasing = 0;
    // An exception nothing catches gives the console back too.
    dpy::fatal_cleanup = restore_console_async;
    // The clean exit of the release signal is not cut into by the fatal
    // ones; the faults get through, for a module faulting in its end.
    struct sigaction ia = plain_action(intHandler);
    fatal_signal_mask(&ia.sa_mask);
    for (int s : kFaultSignals)
        sigdelset(&ia.sa_mask, s);
    take_over(SIGINT, ia);
    stack_t ss;
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    ss.ss_flags = 0;
    alt_stack_set = sigaltstack(&ss, &saved_alt_stack) == 0;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = fatalHandler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    fatal_signal_mask(&sa.sa_mask);
    each_fatal_signal([&](int sig) {
        struct sigaction old;
        saved[sig] = false;
        if (sigaction(sig, nullptr, &old) != 0)
            return;
        // Ignored by whoever started us: it cannot end the program.
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
            return;
        take_over(sig, sa);
    });
    for (int sig : kStopSignals)
        take_over(sig, plain_action(SIG_IGN));
    handlers_installed = true;
}

void restore_handlers()
{
    if (!handlers_installed)
        return;
    // Ending through the release signal: what comes from now on waits for
    // the end instead of meeting the actions put back.
    if (releasing) {
        sigset_t all;
        fatal_signal_mask(&all);
        sigprocmask(SIG_BLOCK, &all, nullptr);
    }
    dpy::fatal_cleanup = nullptr;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (saved[sig])
            sigaction(sig, &saved_action[sig], nullptr);
        saved[sig] = false;
    }
    if (alt_stack_set)
        sigaltstack(&saved_alt_stack, nullptr);
    alt_stack_set = false;
    handlers_installed = false;
}

void set_ignored(int sig)
{
    struct sigaction sa = plain_action(SIG_IGN);
    sigaction(sig, &sa, nullptr);
}

// Blocks (SIG_BLOCK) or unblocks (SIG_UNBLOCK) the one signal.
void mask_signal(int how, int sig)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(how, &set, nullptr);
}

} // namespace

void Error(const char *text)
{
    perror(text);
}

int ErrorF(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int r = vfprintf(stderr, format, ap);
    va_end(ap);
    return r;
}

void alarmHandler(int) {}

void intHandler(int)
{
    releasing = 1;
    static const char msg[] = "interrupt, exiting...\n";
    ssize_t r = write(STDERR_FILENO, msg, sizeof msg - 1);
    (void)r;
    cleanexit(-1);
}

void restore_console_async(void)
{
    // Once, whatever arrives meanwhile: every fatal signal waits, but for
    // the module's restore, during which a fault of its own must get through.
    sigset_t all, faults, before;
    fatal_signal_mask(&all);
    fault_mask(&faults);
    sigprocmask(SIG_BLOCK, &all, &before);
    // The module first: it may have changed the mode the console is to get back.
    if (restore_stage == 0) {
        restore_stage = 1;
        sigprocmask(SIG_UNBLOCK, &faults, nullptr);
        module_restore_async();
        sigprocmask(SIG_BLOCK, &faults, nullptr);
    }
    if (restore_stage == 1) {
        restore_stage = 2;
        if (condev >= 0) {
            dpy::Console &c = dpy::current_console();
            restore_ok = c.kd_set_mode(condev, dpy::KD_TEXT_MODE) == 0;
            c.set_mode(condev, &kAutoMode);
            c.close(condev);
            condev = -1;
        }
        is_open = 0;
        restore_stage = 3;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void fatal_signal_mask(sigset_t *set)
{
    sigemptyset(set);
    sigaddset(set, SIGINT);
    each_fatal_signal([&](int sig) { sigaddset(set, sig); });
}

void fatal_signal(int sig, const siginfo_t *info)
{
    // Sent by someone (kill, raise, sigqueue) while another is being handled:
    // the first one ends the program.
    if ((ending_signal != 0 || releasing) && info && info->si_code <= 0)
        return;
    fatal_signal_exit(sig);
}

void fatal_signal_exit(int sig)
{
    // Every fatal signal waits from here on (the handler blocks them
    // already, the other callers do not).  A fault in the module's restore
    // comes back here, goes on with the next step and reports the first.
    sigset_t all;
    fatal_signal_mask(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    if (ending_signal == 0) {
        ending_signal = sig;
        ending_in_module = watchdog_in_call;
    }
    restore_console_async();
    Text t;
    t.s(program_invocation_short_name).s(": ended by signal ");
    signal_name(t, ending_signal);
    if (ending_in_module)
        t.s(" in the display module");
    t.s(restore_ok ? "; console restored" : "; console not restored: text mode refused");
    t.write_line();

    // The signal's own outcome: its default action, at once.
    int end = ending_signal;
    struct sigaction dfl = plain_action(SIG_DFL);
    sigaction(end, &dfl, nullptr);
    mask_signal(SIG_UNBLOCK, end);
    raise(end);
    _exit(128 + end);
}

void end_with_message(const char *what, int seconds)
{
    restore_console_async();
    Text t;
    t.s(program_invocation_short_name).s(": ").s(what).s(" within ").i(seconds).s(" seconds; ");
    t.s(restore_ok ? "console restored" : "console not restored: text mode refused");
    t.write_line();
    _exit(255);
}

int openvt(void)
{
    dpy::Console &c = dpy::select_console();
    char msg[64];

    alarm(20);
    int fd0 = c.open(c.master_path(), O_WRONLY);
    int saved = errno;
    alarm(0);
    errno = saved;
    if (fd0 < 0) {
        snprintf(msg, sizeof msg, "Cannot open %s", c.master_path());
        Error(msg);
        return -1;
    }

    dpy::VtState st;
    if (c.get_state(fd0, &st) < 0)
        Error("VT_GETSTATE");
    else
        old_vtnum = st.v_active;

    int r = c.open_query(fd0, &vtnum);
    if (r < 0 || vtnum < 0) {
        if (r == 0)
            errno = EBUSY; // the driver found every VT in use
        Error("Cannot find a free VT");
        c.close(fd0);
        return -1;
    }

    c.vt_path(vtname, sizeof vtname, vtnum);

    struct termios tio;
    if (c.get_attr(fd0, &tio) < 0) {
        Error("openvt:  TCGETA failed");
        c.close(fd0);
        return -1;
    }

    c.close(fd0);
    condev = c.open(vtname, O_RDWR);
    if (condev < 0) {
        saved = errno;
        ErrorF("Cannot open device %s", vtname);
        errno = saved;
        Error(" ");
        return -1;
    }

    if (c.set_attr_drain(condev, &tio) < 0) {
        Error("openvt:  TCSETAW failed");
        c.close(condev);
        condev = -1;
        return -1;
    }

    mask_signal(SIG_BLOCK, SIGUSR1);
    set_ignored(SIGUSR1);
    set_ignored(SIGUSR2);
    // From here on a switch away (SIGINT) or a fatal signal must give the
    // console back before the program ends.
    install_handlers();

    if (c.activate(condev, vtnum) < 0)
        Error("VT_ACTIVATE failed");
    else if (c.wait_active(condev, 0) < 0)
        Error("VT_WAITACTIVE failed");

    dpy::VtMode m{dpy::VT_PROCESS_MODE, 0, SIGINT, SIGUSR2, SIGUSR1};
    if (c.set_mode(condev, &m) < 0)
        Error("VT_SETMODE VT_PROCESS failed");

    // The VT is ours and process-controlled now: a refusal below must still
    // give it back through closevt, so it counts as open already.
    is_open = 1;
    if (c.kd_set_mode(condev, dpy::KD_GRAPHICS_MODE) < 0) {
        Error("KDSETMODE KD_GRAPHICS failed");
        cleanexit(-1);
    }
    return condev;
}

int closevt(void)
{
    // A second close (after the loader closed it already) has no effect.
    if (condev < 0) {
        watchdog_stop();
        restore_handlers();
        errno = EBADF;
        return -1;
    }
    dpy::Console &c = dpy::current_console();

    set_ignored(SIGUSR1);
    c.request_4b0f(condev, 0);

    end_screen_result = SI_SUCCEED;
    if (HWroutines && dl_flag == 1 && HWroutines->end_screen) {
        ModuleCall call;
        end_screen_result = HWroutines->end_screen();
    }

    if (c.kd_set_mode(condev, dpy::KD_TEXT_MODE) < 0)
        Error("KDSETMODE KD_TEXT failed");

    if (c.set_mode(condev, &kAutoMode) < 0)
        Error("VT_SETMODE VT_AUTO failed");

    int r = c.close(condev);
    condev = -1;
    // The watchdog's handler goes before the ones it replaced.
    watchdog_stop();
    restore_handlers();
    return r;
}

void cleanexit(int status)
{
    if (is_open) {
        closevt();
        is_open = 0;
    }
    UnloadDisplayLibrary();
    fflush(stdout);
    cleanexit1(status);
}
