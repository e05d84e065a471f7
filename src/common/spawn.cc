// Running the system's utilities (mv, cp, rm, the privilege check) directly,
// never through a shell.
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

#include "util.h"

extern char **environ;

pid_t dpy::spawn(const char *path, const char *const argv[])
{
    // What is buffered goes out first, in its place before the child's.
    fflush(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, path, nullptr, nullptr, const_cast<char *const *>(argv),
                    environ) != 0)
        return -1;
    return pid;
}

int dpy::exit_status(pid_t pid)
{
    if (pid < 0)
        return -1;
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
