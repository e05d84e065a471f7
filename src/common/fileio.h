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

// replace_file with the bytes of the regular file from.
bool copy_replace(const std::string &from, const std::string &target,
                  std::string *error);

// The installing step of a save: config is copied to config.bak, then the
// generated file to config, each with copy_replace, so that the directory
// holds a complete config at every moment and the old backup stays until
// the new one is whole.
bool install_with_backup(const std::string &generated,
                         const std::string &config, std::string *error);

} // namespace dpy

#endif
