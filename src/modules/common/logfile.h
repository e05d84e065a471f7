// Opening a trace or log file that is appended to as things happen.  Such
// files are often named in /tmp, where anyone can put something in their
// place first: a link (symbolic or hard) to a file of the victim's, a FIFO
// that would block the open, a world-writable file.
#ifndef DPY_LOGFILE_H
#define DPY_LOGFILE_H

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace logfile {

// A descriptor appending to path, created with mode 0644 when missing; -1
// with *why saying why not (when given).  Only a regular file with this one
// name that no one else may write is taken; a symbolic link is never
// followed.
inline int open_append(const char *path, std::string *why = nullptr)
{
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        int err = errno;
        if (why)
            *why = err == ELOOP ? "is a symbolic link" : err == ENXIO ? "not a regular file" : strerror(err);
        errno = err;
        return -1;
    }
    struct stat st;
    const char *bad = nullptr;
    if (fstat(fd, &st) != 0)
        bad = strerror(errno);
    else if (!S_ISREG(st.st_mode))
        bad = "not a regular file";
    else if (st.st_nlink != 1)
        bad = "has other names (a hard link)";
    else if (st.st_mode & S_IWOTH)
        bad = "is world-writable";
    if (bad) {
        ::close(fd);
        if (why)
            *why = bad;
        errno = EPERM;
        return -1;
    }
    return fd;
}

} // namespace logfile

#endif
