// The Linux VT and KD driver.  Request numbers and records are the
// kernel's; the VT mode record has the same layout as ours.
#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <linux/vt.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "console.h"

namespace dpy {
namespace {

static_assert(sizeof(VtMode) == sizeof(struct vt_mode), "VT mode record");
static_assert(sizeof(VtState) == sizeof(struct vt_stat), "VT state record");

class LinuxConsole final : public Console {
public:
    const char *name() const override { return "linux"; }
    const char *master_path() const override { return "/dev/tty0"; }
    void vt_path(char *buf, size_t size, int vt) const override
    {
        snprintf(buf, size, "/dev/tty%d", vt);
    }

    int open(const char *path, int flags) override
    {
        return ::open(path, flags | O_CLOEXEC | O_NOCTTY);
    }
    int close(int fd) override { return ::close(fd); }

    int get_state(int fd, VtState *state) override
    {
        return ioctl(fd, VT_GETSTATE, state);
    }
    int open_query(int fd, int *vt) override { return ioctl(fd, VT_OPENQRY, vt); }
    int activate(int fd, int vt) override { return ioctl(fd, VT_ACTIVATE, vt); }

    // Linux wants the VT number; 0 ("this terminal") becomes the VT the
    // descriptor belongs to, which is the minor number of /dev/ttyN.
    int wait_active(int fd, int vt) override
    {
        if (vt == 0) {
            struct stat st;
            if (fstat(fd, &st) < 0)
                return -1;
            if (!S_ISCHR(st.st_mode) || major(st.st_rdev) != 4 || minor(st.st_rdev) < 1 ||
                minor(st.st_rdev) > 63) {
                errno = ENOTTY;
                return -1;
            }
            vt = static_cast<int>(minor(st.st_rdev));
        }
        return ioctl(fd, VT_WAITACTIVE, vt);
    }

    int set_mode(int fd, const VtMode *mode) override
    {
        return ioctl(fd, VT_SETMODE, mode);
    }
    int kd_set_mode(int fd, int mode) override
    {
        return ioctl(fd, KDSETMODE, mode == KD_GRAPHICS_MODE ? KD_GRAPHICS : KD_TEXT);
    }

    // The old console's request 0x4B0F (argument 0) switches its event
    // queue mode off.  A Linux VT keeps no such queue, so there is nothing
    // to switch off; sending the raw number would reach an unrelated or
    // undefined KD request, so the layer accepts it and does nothing.
    int request_4b0f(int, int) override { return 0; }

    int get_attr(int fd, struct termios *t) override { return tcgetattr(fd, t); }
    int set_attr_drain(int fd, const struct termios *t) override
    {
        return tcsetattr(fd, TCSADRAIN, t);
    }

    int flush_input(int fd) override { return tcflush(fd, TCIFLUSH); }
    int read_key(int fd, int timeout_ms) override
    {
        struct pollfd p = {fd, POLLIN, 0};
        int r = poll(&p, 1, timeout_ms);
        if (r < 0)
            return errno == EINTR ? -1 : -2;
        if (r == 0)
            return -1;
        unsigned char c;
        ssize_t n = ::read(fd, &c, 1);
        if (n == 1)
            return c;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return -1;
        if (n == 0)
            errno = EIO; // hung up
        return -2;
    }
};

} // namespace

Console &linux_console()
{
    static LinuxConsole console;
    return console;
}

} // namespace dpy
