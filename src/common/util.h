// Small helpers shared by the readers and writers of this folder.
#ifndef DPY_COMMON_UTIL_H
#define DPY_COMMON_UTIL_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "common.h"
#include "fileio.h"

namespace dpy {

struct FileCloser {
    void operator()(FILE *f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Starts the program at path with argv (no shell); -1 when it cannot.
pid_t spawn(const char *path, const char *const argv[]);
// Waits for it: its exit status, or -1 when it was not started or did
// not exit.
int exit_status(pid_t pid);
// Both: runs a utility to its end.
inline int run_utility(const char *path, const char *const argv[])
{
    return exit_status(spawn(path, argv));
}

// Closes f; false when something written to it was lost (a full disk):
// a file cut short must not be used as if whole.
inline bool close_written(File &f)
{
    const bool ok = !ferror(f.get());
    return fclose(f.release()) == 0 && ok;
}

// The values of the last KEYBOARD and FONTPATH lines (remarks skipped) of
// the configuration read from f, none for a key without a line: what
// get_current_data reads from the installed configuration.
// Lines are taken whole (they are written back); error names the line
// that could not be, and then nothing else is set.
struct CurrentData {
    std::optional<std::string> keyboard, fontpath;
    std::string error;
};
CurrentData current_data(FILE *f);

// The installed configuration's KEYBOARD and FONTPATH lines as the writer
// carries them over ("KEYBOARD = us"; "" for a key without a line); false
// with *error naming the file and line when one cannot be taken whole.
// *present (when given) tells whether there is an installed configuration.
bool installed_lines(std::string *keyboard, std::string *fontpath,
                     std::string *error, bool *present = nullptr);

// The longest logical line the readers take whole.
constexpr size_t kMaxWholeLine = 64 * 1024;

// One logical line of any length up to kMaxWholeLine, joined as
// config_fgets joins them; 1 when something was read, 0 at the end, -1
// when the line is longer (the rest of it is skipped).  *physical (when
// given) counts the physical lines it took.
int read_whole_line(FILE *stream, std::string &line, int *physical = nullptr);

// The elements of a comma-separated list, empty ones included.
std::vector<std::string> split_commas(const std::string &list);

// The X home; the built-in default while start-up has not set it.
inline const char *xhome() { return envp ? envp : DPYTUNE_DEFAULT_XHOME; }

// Replaces an owned string with a copy of value (null clears it).
inline void set_string(char *&field, const char *value)
{
    char *copy = value ? strdup(value) : nullptr;
    free(field);
    field = copy;
}

// line_parse on a line at the start of a buffer of bufsize bytes (which
// lets it read past the line's end), also giving each token's length.
int line_parse_lengths(char *line, size_t bufsize, char **tokens,
                       size_t *lens, int max);
// line_parse_lengths on a line of len bytes that need not end in a NUL
// (peek_short's), when it is short and plain (no quote, no backslash);
// -1, with the line untouched, for any other.
int line_parse_short(char *line, size_t len, size_t readable, char **tokens,
                     size_t *lens, int max);

// config_fgets for a reader that owns its stream and reads it to the end:
// the same lines, byte for byte, cut from large blocks read at once
// instead of one stdio call (and one clearing of the buffer) per line.
// Reads ahead, so nothing else may read the stream while it is in use; it
// makes the stream unbuffered, so it must come before any other reading.
// The block (two bytes or more) is the caller's (on its stack: a large allocation per file
// would make the allocator tidy up what the last reload released).
class LineReader {
public:
    LineReader(FILE *stream, char *block, size_t size);
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // As config_fgets(buf, size, stream).
    int next(char *buf, int size);

    // The next line where it lies, when it is short (under 64 bytes, its
    // newline included), whole in the block and free of backslashes: *len
    // gets its length, *readable the bytes from it to the block's end.  The
    // caller may cut it up in place (line_parse_short) and then take() it;
    // null, or a line left untaken, is read with next().
    char *peek_short(size_t *len, size_t *readable);
    void take(size_t len) { p_ += len; }

private:
    bool fill(); // false at the end of the stream
    FILE *stream_;
    char *block_;
    size_t cap_;
    char *p_, *end_;
    bool eof_ = false;
};

inline const char *or_empty(const char *s) { return s ? s : ""; }

inline bool c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One "%d" conversion as sscanf does it (leading white space, a sign,
// decimal digits, the value as strtol clamps it, cut to int); false and p
// unchanged when there are no digits.  The readers convert a few numbers
// on every line, and sscanf's format machinery is most of their time.
inline bool scan_int(const char *&p, int &out)
{
    const char *s = p;
    while (c_space(*s))
        s++;
    bool neg = false;
    if (*s == '+' || *s == '-')
        neg = *s++ == '-';
    if (*s < '0' || *s > '9')
        return false;
    const char *digits = s;
    unsigned long v = 0;
    while (*s >= '0' && *s <= '9')
        v = v * 10 + static_cast<unsigned>(*s++ - '0');
    if (s - digits > 18) {
        // Long enough to overflow: redo it with strtol's clamping.
        const unsigned long limit =
            neg ? 0x8000000000000000UL : 0x7fffffffffffffffUL;
        v = 0;
        for (const char *d = digits; d < s; d++) {
            unsigned x = static_cast<unsigned>(*d - '0');
            if (v > (limit - x) / 10) {
                v = limit;
                break;
            }
            v = v * 10 + x;
        }
    }
    long value = neg ? static_cast<long>(0 - v) : static_cast<long>(v);
    out = static_cast<int>(value);
    p = s;
    return true;
}

// atoi(s): the same conversion, 0 without digits.
inline int to_int(const char *s)
{
    int v = 0;
    return scan_int(s, v) ? v : 0;
}

// sscanf(s, "%dx%d", w, h): stores what converts, in order.
inline void scan_dims(const char *s, int *w, int *h)
{
    if (!scan_int(s, *w) || *s != 'x')
        return;
    s++;
    scan_int(s, *h);
}

} // namespace dpy

#endif
