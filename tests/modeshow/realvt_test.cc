// The console layer on a real Linux VT: open a free VT, graphics mode, text
// mode, close.  Skips where there is no VT; never leaves one in graphics
// mode, and gives the console back to the VT that was active before.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "mode_test.h"

namespace {

// What the child saw, sent through a pipe.
struct Report {
    int vt;
    int graphics_while_open; // KDGETMODE on condev after openvt
    int closed;              // closevt's result
};

void child(int out)
{
    unsetenv("DPYTUNE_CONSOLE");
    signal(SIGALRM, alarmHandler);
    Report r{-1, -1, -1};
    if (openvt() >= 0) {
        r.vt = vtnum;
        int mode = -1;
        r.graphics_while_open = ioctl(condev, KDGETMODE, &mode) == 0 ? mode == KD_GRAPHICS : -1;
        r.closed = closevt();
        is_open = 0;
    }
    ssize_t n = write(out, &r, sizeof r);
    _exit(n == sizeof r && r.vt > 0 ? 0 : 1);
}

TEST(RealVt, OpenGraphicsTextClose)
{
    int fd0 = open("/dev/tty0", O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd0 < 0)
        GTEST_SKIP() << "no virtual terminals here: /dev/tty0: " << strerror(errno);
    int free_vt = -1;
    struct vt_stat st {};
    if (ioctl(fd0, VT_OPENQRY, &free_vt) != 0 || free_vt < 1 || ioctl(fd0, VT_GETSTATE, &st) != 0) {
        int e = errno;
        close(fd0);
        GTEST_SKIP() << "no free virtual terminal: " << (free_vt < 1 && e == 0 ? "all in use" : strerror(e));
    }

    // One real-VT test at a time on this machine, whichever build runs it:
    // the lock is on the console device itself, so no file is left behind.
    ASSERT_EQ(flock(fd0, LOCK_EX), 0);

    int p[2];
    ASSERT_EQ(pipe(p), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        child(p[1]);
    }
    close(p[1]);
    int status = 0;
    bool done = false;
    for (int i = 0; i < 300 && !done; ++i) { // 30 s at most
        done = waitpid(pid, &status, WNOHANG) == pid;
        if (!done)
            usleep(100000);
    }
    if (!done) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    Report r{-1, -1, -1};
    ssize_t got = read(p[0], &r, sizeof r);
    close(p[0]);

    // Whatever happened, leave the VT in text mode and automatic switching.
    int vt = got == sizeof r && r.vt > 0 ? r.vt : free_vt;
    char name[32];
    snprintf(name, sizeof name, "/dev/tty%d", vt);
    int fd = open(name, O_RDWR | O_CLOEXEC | O_NOCTTY);
    int mode_after = -1;
    struct vt_mode vm {};
    if (fd >= 0) {
        ioctl(fd, KDGETMODE, &mode_after);
        ioctl(fd, VT_GETMODE, &vm);
        if (mode_after != KD_TEXT)
            ioctl(fd, KDSETMODE, KD_TEXT);
        if (vm.mode != VT_AUTO) {
            struct vt_mode aut {};
            aut.mode = VT_AUTO;
            ioctl(fd, VT_SETMODE, &aut);
        }
        close(fd);
    }
    ioctl(fd0, VT_ACTIVATE, st.v_active);
    close(fd0); // and with it the lock

    ASSERT_TRUE(done) << "the VT did not become active in 30 seconds";
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof r));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(r.vt, 0);
    EXPECT_EQ(r.graphics_while_open, 1);
    EXPECT_EQ(r.closed, 0);
    EXPECT_GE(fd, 0) << name;
    EXPECT_EQ(mode_after, KD_TEXT);
    EXPECT_EQ(vm.mode, VT_AUTO);
}

} // namespace
