// Safe opening and replacing of files.
#include "fileio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Opens files for reading only once the open descriptor proves to be a regular file, and replaces
// files by filling a temporary sibling and renaming it. open_regular_fd does the checking for
// open_regular and read_regular. copy_replace passes a source opened that way to replace_file, and
// install_with_backup chains two such copies. Failure comes back as -1, null or false, mostly with
// a text in an optional string; errno is saved before cleanup calls that could change it.
std::string system_text(int err) { return strerror(err); }

// The directory part of path ("." when it has none) and the file name.
void split_path(const std::string &path, std::string &dir, std::string &base)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        base = path;
    } else {
        // The root keeps its slash: "/config" gives "/" and "config", while "/a/b" gives "/a" and
        // "b". A trailing slash, as in "a/", leaves base empty, which replace_file rejects.
        dir = slash == 0 ? "/" : path.substr(0, slash);
        base = path.substr(slash + 1);
    }
}

void set_error(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
}

// A rename is only as durable as the directory entry that records it.
void sync_directory(const std::string &dir)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool copy_stream(FILE *in, FILE *out)
{
    char buf[64 * 1024];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        if (fwrite(buf, 1, n, out) != n)
            return false;
    // fread returns 0 both at the end and on an error; only ferror tells a whole copy from a short
    // one.
    return !ferror(in);
}

} // namespace

int dpy::open_regular_fd(const char *path, std::string *why)
{
    // O_NONBLOCK: opening a FIFO or a terminal must not wait for a peer.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        set_error(why, system_text(errno));
        return -1;
    }
    struct stat st;
    // The check is on the descriptor, not the path, so the file examined is the one read even if
    // the name changes in between.
    if (fstat(fd, &st) != 0) {
        int err = errno;
        close(fd);
        set_error(why, system_text(err));
        errno = err;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        const bool dir = S_ISDIR(st.st_mode);
        set_error(why, dir ? "is a directory" : "not a regular file");
        // No system call failed here, so errno is set by hand; callers pass it to open_reason,
        // which leaves out the reason for ENOENT.
        errno = dir ? EISDIR : EINVAL;
        return -1;
    }
    // Reads of a regular file never wait anyway; plain blocking mode keeps
    // stdio from seeing EAGAIN on network file systems.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE *dpy::open_regular(const char *path, std::string *why)
{
    int fd = open_regular_fd(path, why);
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, "r");
    // A failed fdopen leaves the descriptor with this function; after success, fclose on the
    // stream closes it too.
    if (!f) {
        int err = errno;
        close(fd);
        set_error(why, system_text(err));
        errno = err;
    }
    return f;
}

bool dpy::read_regular(const char *path, std::string *out, std::string *why,
                       size_t max)
{
    std::string ignored;
    std::string &reason = why ? *why : ignored;
    int fd = open_regular_fd(path, &reason);
    if (fd < 0)
        return false;
    out->clear();
    char buf[64 * 1024];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = system_text(errno);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // Checked before appending, so *out never grows past max. With max 100, reads of 60 and 40
        // bytes pass, and one further byte fails. On failure *out keeps what was read so far.
        if (out->size() + static_cast<size_t>(n) > max) {
            reason = "larger than " + std::to_string(max) + " bytes";
            ok = false;
            break;
        }
        out->append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

FILE *dpy::create_new(const char *path)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0644);
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, "w");
    if (!f) {
        close(fd);
        // This call made the file, so it also removes it; a leftover would make the next
        // create_new for that name fail.
        unlink(path);
    }
    return f;
}

bool dpy::replace_file(const std::string &target, const FileWriter &write,
                       std::string *error, mode_t mode)
{
    std::string dir, base;
    split_path(target, dir, base);
    if (base.empty()) {
        set_error(error, "cannot replace " + target + ": no file name");
        return false;
    }

    struct stat old;
    // lstat looks at a link itself, so a link to a directory is not refused as a directory; the
    // rename later replaces the link.
    const bool have_old = lstat(target.c_str(), &old) == 0;
    if (have_old && S_ISDIR(old.st_mode)) {
        set_error(error, "cannot replace " + target + ": is a directory");
        return false;
    }

    // mkstemp creates with O_EXCL: a link planted at the name is never
    // followed, and the random part keeps others from guessing it.
    std::string tmpl = dir + "/." + base + ".XXXXXX";
    // mkostemp writes the chosen name over the X characters, so it needs a writable,
    // null-terminated buffer.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        set_error(error, "cannot create a new file beside " + target + ": " +
                             system_text(errno));
        return false;
    }
    const std::string tmp(name.data());
    auto fail = [&](const std::string &what, int err) {
        unlink(tmp.c_str());
        set_error(error, what + ": " + system_text(err));
        return false;
    };

    // The new file takes the place of the old one: the same mode and, where
    // we may, the same owner.  A link at the target counts as no file.
    const bool keep_old = have_old && S_ISREG(old.st_mode);
    // mkostemp creates the file with mode 0600, so without this step a replaced file would lose
    // access for other users.
    if (fchmod(fd, keep_old ? (old.st_mode & 07777) : mode) != 0) {
        int err = errno;
        close(fd);
        return fail("cannot set the mode of " + tmp, err);
    }
    // EPERM is tolerated: an ordinary user may not give files away, and the new file then keeps
    // the owner it was created with.
    if (keep_old && (old.st_uid != geteuid() || old.st_gid != getegid()))
        if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
            int err = errno;
            close(fd);
            return fail("cannot set the owner of " + tmp, err);
        }

    FILE *f = fdopen(fd, "w");
    if (!f) {
        int err = errno;
        close(fd);
        return fail("cannot write " + tmp, err);
    }
    // Cleared so that a writer that fails without setting errno is reported as EIO, not with some
    // earlier error.
    errno = 0;
    bool ok = write(f);
    int err = errno ? errno : EIO;
    if (ok && (fflush(f) != 0 || ferror(f))) {
        ok = false;
        err = errno ? errno : EIO;
    }
    // The order matters: fflush hands stdio's buffer to the kernel, fsync puts it on disk, and
    // only then may the rename expose it.
    if (ok && fsync(fileno(f)) != 0) {
        ok = false;
        err = errno;
    }
    // The stream is closed whatever happened before, but its error counts only when nothing failed
    // earlier, so the first cause is reported.
    if (fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok)
        return fail("cannot write " + tmp, err);

    if (rename(tmp.c_str(), target.c_str()) != 0)
        return fail("cannot rename " + tmp + " to " + target, errno);
    sync_directory(dir);
    return true;
}

bool dpy::copy_replace(const std::string &from, const std::string &target,
                       std::string *error)
{
    std::string why;
    FILE *in = open_regular(from.c_str(), &why);
    if (!in) {
        set_error(error, "cannot open " + from + ": " + why);
        return false;
    }
    struct stat st;
    // Masking drops the file type: 0100640 becomes 0640. replace_file uses this mode only when the
    // target is not already a regular file.
    mode_t mode = fstat(fileno(in), &st) == 0 ? (st.st_mode & 07777) : 0644;
    bool ok = replace_file(
        target, [in](FILE *out) { return copy_stream(in, out); }, error, mode);
    fclose(in);
    return ok;
}

bool dpy::install_with_backup(const std::string &generated,
                              const std::string &config, std::string *error)
{
    // A failed backup, a missing config included, stops here before config is touched.
    return copy_replace(config, config + ".bak", error) &&
           copy_replace(generated, config, error);
}
