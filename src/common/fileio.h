// Opening the files the program reads, and replacing the files it installs,
// so that nothing blocks on a device, follows a planted link or is left cut
// short.  Every reader and every writer of the X home goes through here.
#ifndef DPY_COMMON_FILEIO_H
#define DPY_COMMON_FILEIO_H

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>

namespace dpy {

// Opens path for reading when it is a regular file, without ever waiting
// on a FIFO or a device.  Null otherwise, with errno set and *why (when
// given) saying why: "is a directory", "not a regular file", or the
// system's text for errno.
FILE *open_regular(const char *path, std::string *why = nullptr);
// The same as a descriptor (-1 on failure).
int open_regular_fd(const char *path, std::string *why = nullptr);

// The whole of the regular file path into *out; false with *why when it
// cannot be opened or read, or holds more than max bytes.
bool read_regular(const char *path, std::string *out, std::string *why,
                  size_t max);

// What a reader's "cannot open" line adds after the path: nothing when the
// file is simply missing (the line says as much), else " (why)".
inline std::string open_reason(int err, const std::string &why)
{
    return err == ENOENT ? std::string() : " (" + why + ")";
}

// A new file for writing (mode 0644); null if anything, a link included,
// is already there under that name.
FILE *create_new(const char *path);

// Writes the new contents of a file through the stream it is given; false
// when it could not produce them.
using FileWriter = std::function<bool(FILE *)>;

// Replaces target with what write puts into a new file made beside it
// (created exclusively, so never through a link; with the target's mode
// and owner, or mode when there is no target yet).  The new file is
// flushed to disk and then renamed over the target in one step, so the
// target is always either the old file or the whole new one.  On any
// failure the target is untouched, the new file is removed and false
// comes back with *error naming the file and the reason.
bool replace_file(const std::string &target, const FileWriter &write,
                  std::string *error, mode_t mode = 0644);

// A new version of a file, written in full and flushed to disk beside the
// target but not yet in its place, so that several files can be made
// ready first and then put in place one right after the other (and none
// of them if anything fails before).  Made where the file system allows
// as a file without a name that gets one only for the final rename; a
// kill before that leaves nothing behind.  Dropped when not committed.
class PendingReplace {
public:
    PendingReplace() = default;
    ~PendingReplace() { abort(); }
    PendingReplace(const PendingReplace &) = delete;
    PendingReplace &operator=(const PendingReplace &) = delete;

    // As replace_file up to the rename; false with *error, nothing left.
    bool prepare(const std::string &target, const FileWriter &write,
                 std::string *error, mode_t mode = 0644);
    // The new file takes the target's name in one step.
    bool commit(std::string *error);
    // Drops a prepared file (nothing happens when there is none).
    void abort();
    bool ready() const { return fd_ >= 0; }

private:
    std::string target_, dir_, named_;  // named_: a temporary's name, if any
    int fd_ = -1;
};

// Removes what an earlier run of ours left beside target when it was killed
// while replacing it: files named "." + the target's name + "." + six
// letters or digits (the names of our new files), regular, owned by this
// user and not held by a living writer (each writer keeps a lock on its
// file until it is renamed).  Nothing else is touched.
void remove_stale_temporaries(const std::string &target);

// A PendingReplace of target with the bytes of the regular file from.
bool prepare_copy(PendingReplace &p, const std::string &from,
                  const std::string &target, std::string *error);

// replace_file with the bytes of the regular file from.
bool copy_replace(const std::string &from, const std::string &target,
                  std::string *error);

// The installing step of a save: config is copied to config.bak, then the
// generated file to config, each made whole beside its target first, so
// that the directory holds a complete config at every moment and the old
// backup stays until the new one is whole.  Without a config there is no
// backup to make (*backed_up, when given, says whether one was made).
bool install_with_backup(const std::string &generated,
                         const std::string &config, std::string *error,
                         bool *backed_up = nullptr);

// Makes the two files a and b trade names.  In one step where the file
// system can (renameat2 with RENAME_EXCHANGE); elsewhere through a journal
// beside a (a + ".swap.journal", with a's old contents set aside as
// a + ".swap") that recover_exchange reads to finish or undo a swap that
// was cut short.  At every moment both contents are whole on disk.  False
// with *error when nothing (or, if recovery cannot tell, not all) changed.
bool exchange_files(const std::string &a, const std::string &b,
                    std::string *error);
// Finishes an exchange of a and b that was cut short, or undoes it, and
// puts back a set-aside file that an older swap left; true when the two
// names are settled (also when there was nothing to do).
bool recover_exchange(const std::string &a, const std::string &b,
                      std::string *error);
// Only for tests: the environment variable that makes exchange_files take
// its journalled way as on a file system that cannot exchange.
inline const char kNoExchangeEnv[] = "DPYTUNE_TEST_NO_RENAME_EXCHANGE";

} // namespace dpy

#endif
