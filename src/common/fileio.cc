// Safe opening and replacing of files.
#include "fileio.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The text is copied into a string at once, because strerror may reuse its buffer on the next
// call.
std::string system_text(int err) { return strerror(err); }

// The directory part of path ("." when it has none) and the file name.
void split_path(const std::string &path, std::string &dir, std::string &base)
{
    // For example "/etc/conf" gives "/etc" and "conf", "/conf" gives "/" and "conf", and "conf"
    // gives "." and "conf". A path ending in a slash gives an empty base, which callers test for
    // before they build a file name from it.
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        base = path;
    } else {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        base = path.substr(slash + 1);
    }
}

// A null error pointer means the caller wants no text, so callers here pass theirs on unchecked.
void set_error(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
}

// A rename is only as durable as the directory entry that records it.
void sync_directory(const std::string &dir)
{
    // Best effort: a directory that cannot be opened or synced is not reported, since the rename
    // or unlink before it has already taken effect.
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// False on a short write or a read error. fread returns 0 both at the end of the file and on an
// error, so ferror has to tell them apart, or a half-read source would pass for a whole copy.
bool copy_stream(FILE *in, FILE *out)
{
    char buf[64 * 1024];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        if (fwrite(buf, 1, n, out) != n)
            return false;
    return !ferror(in);
}

} // namespace

// The type is checked on the open descriptor, not on the path, so the file checked is the file the
// caller reads. On failure errno is set again last, because close and the building of the text may
// change it.
int dpy::open_regular_fd(const char *path, std::string *why)
{
    // O_NONBLOCK: opening a FIFO or a terminal must not wait for a peer.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        set_error(why, system_text(errno));
        return -1;
    }
    struct stat st;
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
    // Until fdopen succeeds the descriptor still belongs to this function and must be closed here;
    // afterwards fclose on the stream closes it.
    FILE *f = fdopen(fd, "r");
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
    // Gives the code below a string to write to even when the caller passed no why.
    std::string ignored;
    std::string &reason = why ? *why : ignored;
    int fd = open_regular_fd(path, &reason);
    if (fd < 0)
        return false;
    // Cleared only after a successful open, so a failed open leaves the caller's string as it was,
    // while a later failure leaves in it the bytes read so far.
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
        // Tested before appending, so out does not grow past max. A file of exactly max bytes is
        // accepted; one byte more fails.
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
    // O_CREAT with O_EXCL fails if anything has this name already, a dangling link included, so a
    // stream returned from here belongs to a file this call made. The umask still applies to 0644.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0644);
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, "w");
    if (!f) {
        close(fd);
        // The file was made a moment ago by this call, so it is removed again rather than left
        // empty, where it would block the next exclusive create.
        unlink(path);
    }
    return f;
}

namespace {

const char kNameChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Six random letters or digits, as mkstemp uses.
std::string random_suffix()
{
    unsigned char bytes[6];
    // A short count is treated like a failure. The fallback mixes process id, time and a counter;
    // the counter makes two calls within one second start from different values.
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned long counter;
        unsigned long v = static_cast<unsigned long>(getpid()) * 2654435761UL +
                          static_cast<unsigned long>(time(nullptr)) + ++counter;
        for (unsigned char &b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v * 6364136223846793005UL + 1442695040888963407UL;
        }
    }
    std::string out;
    // sizeof counts the closing zero, hence the minus one: 62 characters. A byte of 255 gives 255
    // % 62 = 7, which is 'H'.
    for (unsigned char b : bytes)
        out += kNameChars[b % (sizeof kNameChars - 1)];
    return out;
}

// Whether name is "." + base + "." + six of kNameChars: one of our new files.
bool is_our_temporary(const std::string &name, const std::string &base)
{
    // With base "conf" the prefix is ".conf.", 6 characters, so only names of 12 such as
    // ".conf.a1B2c3" can match. Names made by mkostemp in prepare() and by random_suffix() in
    // commit() both have this form.
    const std::string prefix = "." + base + ".";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    // strchr also finds the closing zero of kNameChars, so a zero character in name needs its own
    // test.
    for (size_t i = prefix.size(); i < name.size(); i++)
        if (!strchr(kNameChars, name[i]) || !name[i])
            return false;
    return true;
}

} // namespace

// Clears away what killed writers left beside target. It reports nothing: a file that cannot be
// opened, checked or locked is simply left there.
void dpy::remove_stale_temporaries(const std::string &target)
{
    std::string dir, base;
    split_path(target, dir, base);
    if (base.empty())
        return;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    int dfd = dirfd(d);
    while (struct dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (!is_our_temporary(name, base))
            continue;
        // O_NOFOLLOW refuses a link under the name, and O_NONBLOCK keeps a FIFO from stalling the
        // scan.
        int fd = openat(dfd, name.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The file must be regular, owned by the effective user and free to lock. The second stat
        // then checks that the name still leads to the locked inode, because its writer may have
        // renamed it and another file may have taken the name since the open.
        struct stat st, again;
        // A writer that lives holds its lock; a dead one's lock is gone.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dfd, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 &&
            again.st_ino == st.st_ino && again.st_dev == st.st_dev)
            unlinkat(dfd, name.c_str(), 0);
        close(fd);
    }
    closedir(d);
}

// Builds the whole new file beside target, written and synced, without touching target; commit()
// then needs only to rename it. It must lie in the same directory because rename does not work
// across file systems. The mode argument counts only where no regular file is being replaced.
bool dpy::PendingReplace::prepare(const std::string &target, const FileWriter &write,
                                  std::string *error, mode_t mode)
{
    // Drops whatever an earlier prepare() left pending, so one object can be used again.
    abort();
    std::string dir, base;
    split_path(target, dir, base);
    if (base.empty()) {
        set_error(error, "cannot replace " + target + ": no file name");
        return false;
    }

    struct stat old;
    // lstat looks at a link itself, so a link to a directory passes here and is later replaced as
    // a link.
    const bool have_old = lstat(target.c_str(), &old) == 0;
    if (have_old && S_ISDIR(old.st_mode)) {
        set_error(error, "cannot replace " + target + ": is a directory");
        return false;
    }
    remove_stale_temporaries(target);

    // Where the file system has them, a file without a name: nothing stays
    // if we are killed.  Else a new name, created exclusively (a link
    // planted there is never followed) and random, so none can guess it.
    int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Stays empty while the new file has no name; fail() and commit() go by that to know whether
    // there is a name to unlink or one still to be made.
    std::string named;
    if (fd < 0) {
        std::string tmpl = dir + "/." + base + ".XXXXXX";
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        // Any failure of the O_TMPFILE open leads here, so a missing or unwritable directory is
        // reported by this second attempt.
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            set_error(error, "cannot create a new file beside " + target + ": " +
                                 system_text(errno));
            return false;
        }
        named = name.data();
    }
    // Held until the rename: the mark of a living writer.
    flock(fd, LOCK_EX);
    const std::string shown = named.empty() ? "a new file beside " + target : named;
    // Removes the name, if there is one, and reports. It does not close fd, so each caller does
    // that first, and it takes err by value because close and unlink can change errno.
    auto fail = [&](const std::string &what, int err) {
        if (!named.empty())
            unlink(named.c_str());
        set_error(error, what + ": " + system_text(err));
        return false;
    };

    // The new file takes the place of the old one: the same mode and, where
    // we may, the same owner.  A link at the target counts as no file.
    const bool keep_old = have_old && S_ISREG(old.st_mode);
    if (fchmod(fd, keep_old ? (old.st_mode & 07777) : mode) != 0) {
        int err = errno;
        close(fd);
        return fail("cannot set the mode of " + shown, err);
    }
    // EPERM is tolerated: an ordinary user may not give files away, and the new file then keeps
    // the caller as owner. Other errors stop the replacement.
    if (keep_old && (old.st_uid != geteuid() || old.st_gid != getegid()))
        if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
            int err = errno;
            close(fd);
            return fail("cannot set the owner of " + shown, err);
        }

    // The stream writes through a second descriptor, so that closing it
    // keeps the locked one.
    int wfd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    FILE *f = wfd >= 0 ? fdopen(wfd, "w") : nullptr;
    if (!f) {
        int err = errno;
        if (wfd >= 0)
            close(wfd);
        close(fd);
        return fail("cannot write " + shown, err);
    }
    // Reset so that a writer that returns false without setting errno is reported as EIO and not
    // with some older error.
    errno = 0;
    bool ok = write(f);
    int err = errno ? errno : EIO;
    if (ok && (fflush(f) != 0 || ferror(f))) {
        ok = false;
        err = errno ? errno : EIO;
    }
    // The data must reach the disk before the rename does, or a crash could leave the target's
    // name on an empty or partial file.
    if (ok && fsync(fileno(f)) != 0) {
        ok = false;
        err = errno;
    }
    // The stream is closed even after a failure, but a close error counts only if nothing failed
    // earlier, so the first cause is the one reported.
    if (fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        close(fd);
        return fail("cannot write " + shown, err);
    }
    // The members are set only once everything has succeeded. After a failed prepare() fd_ is
    // still -1, and commit() refuses.
    target_ = target;
    dir_ = dir;
    named_ = named;
    fd_ = fd;
    return true;
}

// Puts the prepared file in place by rename, so others see either the old file or the whole new
// one. Success or failure, nothing stays pending afterwards.
bool dpy::PendingReplace::commit(std::string *error)
{
    if (fd_ < 0) {
        set_error(error, "cannot replace " + target_ + ": nothing prepared");
        return false;
    }
    std::string dir, base;
    split_path(target_, dir, base);
    // linkat cannot replace an existing name, so the unnamed file first gets a temporary one and
    // is then renamed over the target. The /proc entry is a symbolic link, hence
    // AT_SYMLINK_FOLLOW; linking by the descriptor itself is the second way.
    if (named_.empty()) {
        // The name is given only now, for the moment before the rename.
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
        for (int tries = 0; tries < 100 && named_.empty(); tries++) {
            std::string name = dir + "/." + base + "." + random_suffix();
            if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(),
                       AT_SYMLINK_FOLLOW) == 0 ||
                linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
                named_ = name;
            else if (errno != EEXIST)
                break;
        }
        if (named_.empty()) {
            int err = errno;
            abort();
            set_error(error, "cannot give a name to the new file beside " + target_ +
                                 ": " + system_text(err));
            return false;
        }
    }
    if (rename(named_.c_str(), target_.c_str()) != 0) {
        // Both are saved before abort(), which may change errno and clears named_.
        int err = errno;
        std::string from = named_;
        abort();
        set_error(error, "cannot rename " + from + " to " + target_ + ": " +
                             system_text(err));
        return false;
    }
    // The temporary name no longer exists after the rename; clearing it keeps a later abort() from
    // unlinking a file that might since have taken it.
    named_.clear();
    sync_directory(dir_);
    close(fd_);
    fd_ = -1;
    return true;
}

// Can be called at any time and repeatedly: the empty name and the -1 mark that there is nothing
// left to drop. An unnamed file vanishes with the close of its descriptor.
void dpy::PendingReplace::abort()
{
    if (!named_.empty())
        unlink(named_.c_str());
    named_.clear();
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

bool dpy::replace_file(const std::string &target, const FileWriter &write,
                       std::string *error, mode_t mode)
{
    PendingReplace p;
    return p.prepare(target, write, error, mode) && p.commit(error);
}

bool dpy::prepare_copy(PendingReplace &p, const std::string &from,
                       const std::string &target, std::string *error)
{
    std::string why;
    FILE *in = dpy::open_regular(from.c_str(), &why);
    if (!in) {
        set_error(error, "cannot open " + from + ": " + why);
        return false;
    }
    struct stat st;
    // The source's mode is for a target that does not exist yet; prepare() prefers the mode of a
    // regular file already there.
    mode_t mode = fstat(fileno(in), &st) == 0 ? (st.st_mode & 07777) : 0644;
    // prepare() runs the writer before it returns, so in is still open whenever the lambda uses it
    // and can be closed right after.
    bool ok = p.prepare(
        target, [in](FILE *out) { return copy_stream(in, out); }, error, mode);
    fclose(in);
    return ok;
}

bool dpy::copy_replace(const std::string &from, const std::string &target,
                       std::string *error)
{
    PendingReplace p;
    return prepare_copy(p, from, target, error) && p.commit(error);
}

bool dpy::install_with_backup(const std::string &generated,
                              const std::string &config, std::string *error,
                              bool *backed_up)
{
    // Both new files whole before either is put in place.
    struct stat st;
    const bool have_config = lstat(config.c_str(), &st) == 0;
    // Tells whether there was a config to back up, and is set before any copying, so it can be
    // true although the call then fails.
    if (backed_up)
        *backed_up = have_config;
    PendingReplace backup, install;
    if (have_config && !prepare_copy(backup, config, config + ".bak", error))
        return false;
    if (!prepare_copy(install, generated, config, error))
        return false;
    // The backup goes first: if it cannot be put in place, the install is not tried and config
    // stays as it was.
    return (!have_config || backup.commit(error)) && install.commit(error);
}

// ---- trading the names of two files ----

namespace {

// What identifies a file's contents in the journal.
struct Digest {
    bool present = false;
    unsigned long long hash = 0, size = 0;
    bool operator==(const Digest &o) const
    {
        return present == o.present && hash == o.hash && size == o.size;
    }
};

// A file that cannot be read, is not regular or exceeds 64 MiB gives present == false with zero
// hash and size. Two such digests compare equal, so equality alone does not prove that either file
// was read.
Digest digest(const std::string &path)
{
    Digest d;
    std::string bytes, why;
    if (!dpy::read_regular(path.c_str(), &bytes, &why, 64u << 20))
        return d;
    unsigned long long h = 1469598103934665603ULL;   // FNV-1a
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ULL;
    d.present = true;
    d.hash = h;
    d.size = bytes.size();
    return d;
}

// Counts whatever holds the name, a dangling link too, because that is enough to be in the way.
bool present(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool is_regular(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string journal_of(const std::string &a) { return a + ".swap.journal"; }
std::string aside_of(const std::string &a) { return a + ".swap"; }

const char kJournalTag[] = "dpytune exchange 1";

bool read_journal(const std::string &path, Digest *a, Digest *b)
{
    std::string text, why;
    if (!dpy::read_regular(path.c_str(), &text, &why, 4096))
        return false;
    // The width 31 leaves room for the closing zero. The tag is compared only when all five fields
    // were read, since otherwise it may not have been filled.
    char tag[32];
    a->present = b->present = true;
    return sscanf(text.c_str(), "%31[^\n]\n%llx %llu\n%llx %llu\n", tag, &a->hash, &a->size,
                  &b->hash, &b->size) == 5 &&
           strcmp(tag, kJournalTag) == 0;
}

bool rename_synced(const std::string &from, const std::string &to, std::string *error)
{
    if (rename(from.c_str(), to.c_str()) != 0) {
        set_error(error, "cannot rename " + from + " to " + to + ": " + system_text(errno));
        return false;
    }
    std::string dir, base;
    split_path(to, dir, base);
    sync_directory(dir);
    return true;
}

// A file already gone counts as removed, so a recovery that was itself cut short can run again.
bool unlink_synced(const std::string &path, std::string *error)
{
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        set_error(error, "cannot remove " + path + ": " + system_text(errno));
        return false;
    }
    std::string dir, base;
    split_path(path, dir, base);
    sync_directory(dir);
    return true;
}

} // namespace

// Works out from contents how far exchange_files() got. With A in a and B in b at the start: A and
// B still there means not begun; B in both with A set aside means the last rename is missing; B in
// a and A in b means done. Where no state fits, it returns false and keeps the files.
bool dpy::recover_exchange(const std::string &a, const std::string &b, std::string *error)
{
    const std::string journal = journal_of(a), aside = aside_of(a);
    if (present(journal)) {
        Digest was_a, was_b;
        if (!read_journal(journal, &was_a, &was_b)) {
            set_error(error, "cannot read " + journal + "; an exchange of " + a + " and " +
                                 b + " was cut short: look at " + aside);
            return false;
        }
        const Digest now_a = digest(a), now_b = digest(b);
        // The journal is removed last here and below: while it exists, a further interruption can
        // still be recognised and finished by the next run.
        if (now_a == was_b && now_b == was_a)      // done but for the tidying
            return unlink_synced(aside, error) && unlink_synced(journal, error);
        if (now_a == was_b && digest(aside) == was_a)   // the last rename is missing
            return rename_synced(aside, b, error) && unlink_synced(journal, error);
        if (now_a == was_a && now_b == was_b)      // not begun: undone
            return unlink_synced(aside, error) && unlink_synced(journal, error);
        set_error(error, "cannot tell how far the exchange of " + a + " and " + b +
                             " went; its journal " + journal + " and " + aside +
                             " are kept");
        return false;
    }
    if (!is_regular(aside))
        return true;
    // Without a journal: what an older three-step swap left when cut short.
    const Digest now_a = digest(a), now_b = digest(b), set_aside = digest(aside);
    if (set_aside == now_a || set_aside == now_b)
        return unlink_synced(aside, error);     // a copy of a file still there
    // Presence is tested because two unreadable files would also compare equal.
    if (now_a.present && now_a == now_b)         // the backup's place holds a copy
        return rename_synced(aside, b, error);
    return true;    // not ours to judge; exchange_files will not overwrite it
}

// Tries the kernel's atomic exchange first and falls back to copies guarded by a journal. Recovery
// must come before either, since it judges an earlier exchange by the contents now in a and b.
bool dpy::exchange_files(const std::string &a, const std::string &b, std::string *error)
{
    if (!recover_exchange(a, b, error))
        return false;
    std::string dir, base;
    split_path(a, dir, base);
    const char *forced = getenv(kNoExchangeEnv);
    if (!(forced && *forced)) {
        if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
            sync_directory(dir);
            return true;
        }
        // These three errors say that the kernel or file system lacks the exchange, and lead on to
        // the journalled way; any other is a real failure. A non-empty kNoExchangeEnv variable
        // skips the attempt altogether.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            set_error(error, "cannot exchange " + a + " and " + b + ": " + system_text(errno));
            return false;
        }
    }

    // The journalled way: the journal names both contents; a's is set
    // aside whole, b's put in a's place, the set-aside one renamed to b.
    const std::string journal = journal_of(a), aside = aside_of(a);
    // Recovery leaves a set-aside file it cannot place, and the copy below would overwrite it.
    if (present(aside)) {
        set_error(error, "cannot exchange " + a + " and " + b + ": " + aside +
                             " is in the way");
        return false;
    }
    const Digest was_a = digest(a), was_b = digest(b);
    if (!was_a.present || !was_b.present) {
        set_error(error, "cannot exchange " + a + " and " + b + ": " +
                             (was_a.present ? b : a) + " cannot be read");
        return false;
    }
    // With equal contents recovery could not tell one stage from another, so no journal is begun.
    if (was_a == was_b)
        return true;
    // The longest text fits: 19 characters for the tag line and twice 16 + 1 + 20 + 1 = 38 for the
    // numbers make 95, and the closing zero 96.
    char text[128];
    snprintf(text, sizeof text, "%s\n%llx %llu\n%llx %llu\n", kJournalTag, was_a.hash,
             was_a.size, was_b.hash, was_b.size);
    const std::string line = text;
    // replace_file() syncs the journal and its directory, so the record is in place before
    // anything else is changed.
    if (!replace_file(
            journal,
            [&line](FILE *f) { return fwrite(line.data(), 1, line.size(), f) == line.size(); },
            error, 0600))
        return false;
    // Takes the messages of the clean-up, so that error keeps the reason for the failure itself.
    std::string ignored;
    if (!copy_replace(a, aside, error)) {
        unlink_synced(journal, &ignored);
        return false;
    }
    // From here until the rename b's contents stand under both names and a's only in the set-aside
    // file, so that file must not be removed. If this copy fails, a was not replaced and the
    // set-aside file can go.
    if (!copy_replace(b, a, error)) {
        unlink_synced(aside, &ignored);
        unlink_synced(journal, &ignored);
        return false;
    }
    if (!rename_synced(aside, b, error))
        return false;   // the journal lets the next run finish it
    return unlink_synced(journal, error);
}
