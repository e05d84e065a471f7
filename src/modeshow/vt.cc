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
#include "mode_test.h"

int condev = -1;
int vtnum = -1;
int old_vtnum = -1;
int is_open = 0;

namespace {

char vtname[32];

// Automatic switching, as the terminal is given back.
const dpy::VtMode kAutoMode{dpy::VT_AUTO_MODE, 0, SIGUSR1, SIGUSR2, SIGUSR1};

// Signals that must not end the program with the screen in graphics mode.
const int kFatalSignals[] = {SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
constexpr int kNumFatal = sizeof kFatalSignals / sizeof kFatalSignals[0];
struct sigaction saved_fatal[kNumFatal];
struct sigaction saved_int;
bool handlers_installed = false;

void fatalHandler(int sig)
{
    int saved = errno;
    restore_console_async();
    errno = saved;
    signal(sig, SIG_DFL);
    raise(sig); // delivered with the usual action once the handler returns
}

void install_handlers()
{
    if (handlers_installed)
        return;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = intHandler;
    sigaction(SIGINT, &sa, &saved_int);
    sa.sa_handler = fatalHandler;
    for (int i = 0; i < kNumFatal; ++i)
        sigaction(kFatalSignals[i], &sa, &saved_fatal[i]);
    handlers_installed = true;
}

void restore_handlers()
{
    if (!handlers_installed)
        return;
    sigaction(SIGINT, &saved_int, nullptr);
    for (int i = 0; i < kNumFatal; ++i)
        sigaction(kFatalSignals[i], &saved_fatal[i], nullptr);
    handlers_installed = false;
}

void set_ignored(int sig)
{
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = SIG_IGN;
    sigaction(sig, &sa, nullptr);
}

void hold_signal(int sig)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, nullptr);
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
    static const char msg[] = "interrupt, exiting...\n";
    ssize_t r = write(STDERR_FILENO, msg, sizeof msg - 1);
    (void)r;
    cleanexit(-1);
}

void restore_console_async(void)
{
    if (!is_open || condev < 0)
        return;
    dpy::Console &c = dpy::current_console();
    c.kd_set_mode(condev, dpy::KD_TEXT_MODE);
    c.set_mode(condev, &kAutoMode);
    c.close(condev);
    condev = -1;
    is_open = 0;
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

    hold_signal(SIGUSR1);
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
        restore_handlers();
        errno = EBADF;
        return -1;
    }
    dpy::Console &c = dpy::current_console();

    set_ignored(SIGUSR1);
    c.request_4b0f(condev, 0);

    if (HWroutines && dl_flag == 1 && HWroutines->end_screen) {
        ModuleCall call;
        HWroutines->end_screen();
    }

    if (c.kd_set_mode(condev, dpy::KD_TEXT_MODE) < 0)
        Error("KDSETMODE KD_TEXT failed");

    if (c.set_mode(condev, &kAutoMode) < 0)
        Error("VT_SETMODE VT_AUTO failed");

    int r = c.close(condev);
    condev = -1;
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
