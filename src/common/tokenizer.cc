// The one line reader and tokenizer behind every text file of the X home.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common.h"
#include "util.h"

// Reads in chunks with fgets and joins the chunks where a backslash stood
// right before a newline; byte for byte the same as reading one character
// at a time (a backslash followed by a newline is dropped with it, any
// other backslash stays), at the speed of fgets.
extern "C" int config_fgets(char *buf, int size, FILE *stream)
{
    if (size <= 1) {
        if (size == 1)
            buf[0] = '\0';
        return 0;
    }
    int stored = 0; // characters kept in buf so far
    int result = 0;
    for (;;) {
        const int room = size - stored; // always 2 or more here
        char *chunk = buf + stored;
        // Zeros first, so that the end of what fgets stored can be found
        // even when the line holds NUL bytes.
        memset(chunk, 0, static_cast<size_t>(room));
        if (!fgets(chunk, room, stream)) {
            result = stored > 0;
            break;
        }
        size_t len = strlen(chunk);
        bool newline = len > 0 && chunk[len - 1] == '\n';
        if (!newline && len != static_cast<size_t>(room - 1)) {
            if (feof(stream) || ferror(stream)) {
                result = 1; // the file ended inside the line
                break;
            }
            const void *nl = memrchr(chunk, '\n', static_cast<size_t>(room - 1));
            newline = nl != nullptr;
            len = newline ? static_cast<size_t>(static_cast<const char *>(nl) - chunk) + 1
                          : static_cast<size_t>(room - 1);
        }
        if (newline) {
            if (len >= 2 && chunk[len - 2] == '\\') {
                stored += static_cast<int>(len) - 2; // join the next line
                chunk[len - 2] = '\0';
                continue;
            }
            result = 1;
            break;
        }
        // The buffer is full.  A backslash in its last place still looks
        // at the next character: a newline there joins the lines.
        if (chunk[len - 1] == '\\') {
            int next = getc(stream);
            if (next == '\n') {
                stored += static_cast<int>(len) - 1;
                chunk[len - 1] = '\0';
                continue;
            }
            if (next != EOF)
                ungetc(next, stream);
        }
        result = 1;
        break;
    }
    return result;
}

dpy::LineReader::LineReader(FILE *stream, char *block, size_t size)
    : stream_(stream), block_(block), cap_(size), p_(block), end_(block)
{
    // A backslash at the end of a block stays while the next is read.
    assert(size >= 2);
    // The block is the stream's buffer: reads go straight into it, not
    // through a 4 KB stdio buffer first.
    setvbuf(stream, nullptr, _IONBF, 0);
}

// Moves what is left to the front and reads behind it.
bool dpy::LineReader::fill()
{
    if (eof_)
        return false;
    const size_t keep = static_cast<size_t>(end_ - p_);
    memmove(block_, p_, keep);
    p_ = block_;
    end_ = block_ + keep;
    const size_t want = cap_ - keep;
    const size_t got = fread(end_, 1, want, stream_);
    end_ += got;
    // fread stops short only at the end of the stream or on an error.
    eof_ = got < want;
    return got > 0;
}

char *dpy::LineReader::peek_short(size_t *len, size_t *readable)
{
    if (end_ - p_ < 64 && !eof_)
        fill();
    const size_t n = std::min<size_t>(64, static_cast<size_t>(end_ - p_));
    const char *nl = static_cast<const char *>(memchr(p_, '\n', n));
    if (!nl)
        return nullptr;
    *len = static_cast<size_t>(nl - p_) + 1;
    if (memchr(p_, '\\', *len))
        return nullptr;
    *readable = static_cast<size_t>(block_ + cap_ - p_);
    return p_;
}

int dpy::LineReader::next(char *buf, int size)
{
    if (size <= 1) {
        if (size == 1)
            buf[0] = '\0';
        return 0;
    }
    const size_t room = static_cast<size_t>(size) - 1;
    size_t stored = 0;
    while (stored < room) {
        if (p_ == end_ && !fill())
            break;
        const size_t n = std::min(room - stored, static_cast<size_t>(end_ - p_));
        const char *nl = static_cast<const char *>(memchr(p_, '\n', n));
        const size_t seg = nl ? static_cast<size_t>(nl - p_) + 1 : n;
        const char *bs = static_cast<const char *>(memchr(p_, '\\', seg));
        if (!bs) {
            memcpy(buf + stored, p_, seg);
            stored += seg;
            p_ += seg;
            if (nl)
                break;
            continue;
        }
        const size_t before = static_cast<size_t>(bs - p_);
        memcpy(buf + stored, p_, before);
        stored += before;
        p_ += before;
        // A backslash: a newline right after it joins the lines, and both
        // go; any other backslash stays.
        if (p_ + 1 == end_)
            fill();
        if (p_ + 1 < end_ && p_[1] == '\n') {
            p_ += 2;
            continue;
        }
        buf[stored++] = '\\';
        p_++;
    }
    buf[stored] = '\0';
    return stored > 0;
}

// Character classes for the tokenizer.  White space is that of the C
// locale, whatever locale the program runs in.
namespace {

enum : unsigned char { kPlain = 0, kSpace, kQuote, kEscape, kEnd };

struct Classes {
    unsigned char of[256] = {};
    constexpr Classes()
    {
        of[0] = kEnd;
        for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
            of[c] = kSpace;
        of[static_cast<unsigned char>('"')] = kQuote;
        of[static_cast<unsigned char>('\'')] = kQuote;
        of[static_cast<unsigned char>('\\')] = kEscape;
    }
};
constexpr Classes kClasses;

inline unsigned char cls(const char *p)
{
    return kClasses.of[static_cast<unsigned char>(*p)];
}

// A backslash at p: the character after it is copied as it is.  False
// when the backslash ends the line (and with it the token).
inline bool take_escaped(char *&p, char *&out)
{
    if (p[1] == '\0') {
        p++;
        return false;
    }
    *out++ = p[1];
    p += 2;
    return true;
}

int parse_tokens(char *line, char **tokens, size_t *lens, int max)
{
    int count = 0;
    char *p = line;
    for (;;) {
        while (cls(p) == kSpace)
            p++;
        if (*p == '\0')
            break;
        if (count >= max - 1)
            break; // no slot left for the token and the closing null
        tokens[count++] = p;
        // The token is written back over itself; it only shrinks once a
        // quote or an escape has been squeezed out.
        char *out = p;
        char ended_by = 0; // 0: end of line
        for (;;) {
            if (out == p) {
                while (cls(p) == kPlain)
                    p++;
                out = p;
            } else {
                while (cls(p) == kPlain)
                    *out++ = *p++;
            }
            unsigned char k = cls(p);
            if (k == kSpace) {
                ended_by = *p;
                break;
            }
            if (k == kEnd)
                break;
            if (k == kEscape) {
                if (!take_escaped(p, out))
                    break;
                continue;
            }
            // A quote: everything up to the same quote character is text,
            // except that escapes still work.
            const char quote = *p++;
            bool closed = false;
            while (*p) {
                if (*p == '\\') {
                    if (!take_escaped(p, out))
                        break;
                } else if (*p == quote) {
                    p++;
                    closed = true;
                    break;
                } else {
                    *out++ = *p++;
                }
            }
            if (!closed)
                break; // the end of the line ends the token
        }
        *out = '\0';
        if (lens)
            lens[count - 1] = static_cast<size_t>(out - tokens[count - 1]);
        if (ended_by == 0 || ended_by == '\n')
            break;
        p++; // over the white space that ended the token
    }
    if (max >= 1)
        tokens[count] = nullptr;
    return count;
}


#ifdef __SSE2__
// Most lines are short and hold no quote or backslash.  Such a line is cut
// with one 64-bit mask of its white space: no branch per character, and
// none that depends on the length of a token.  Returns -1 for the others.
int parse_short(char *line, char **tokens, size_t *lens, int max,
                size_t readable, size_t known = SIZE_MAX)
{
    size_t len = known < 64 ? known : strnlen(line, 64);
    if (len >= 64)
        return -1;
    // Sixteen-byte loads need 64 readable bytes; a reader's own line buffer
    // has them, any other string is copied first.  What lies past the end
    // of the line is masked off below.
    alignas(16) char copy[64];
    const char *src = line;
    if (readable < 64) {
        memset(copy, 0, sizeof copy);
        memcpy(copy, line, len);
        src = copy;
    }
    const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
    const __m128i four = _mm_set1_epi8(4), dq = _mm_set1_epi8('"');
    const __m128i sq = _mm_set1_epi8('\''), bs = _mm_set1_epi8('\\');
    const __m128i nul = _mm_setzero_si128();
    uint64_t ws = 0, special = 0, zeros = 0;
    for (int i = 0; i < 4; i++) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 16 * i));
        // '\t' to '\r' are 9 to 13: v - 9 <= 4, unsigned.
        __m128i t = _mm_sub_epi8(v, tab);
        __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(t, four), t),
                                     _mm_cmpeq_epi8(v, space));
        __m128i odd = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, dq),
                                                _mm_cmpeq_epi8(v, sq)),
                                   _mm_cmpeq_epi8(v, bs));
        ws |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(blank)))
              << (16 * i);
        special |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(odd)))
                   << (16 * i);
        zeros |= static_cast<uint64_t>(
                     static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul))))
                 << (16 * i);
    }
    // A NUL within a given length ends the line there, as for strlen.
    if (const uint64_t z = zeros & ((uint64_t{1} << len) - 1))
        len = static_cast<size_t>(__builtin_ctzll(z));
    const uint64_t inside = (uint64_t{1} << len) - 1;
    if (special & inside)
        return -1;
    const uint64_t word = ~ws & inside;   // characters of tokens
    const uint64_t stop = ws | ~inside;   // what ends a token
    int count = 0;
    unsigned pos = 0;
    for (;;) {
        uint64_t rest = pos < 64 ? word & (~uint64_t{0} << pos) : 0;
        if (!rest || count >= max - 1)
            break;
        unsigned start = static_cast<unsigned>(__builtin_ctzll(rest));
        unsigned end = static_cast<unsigned>(
            __builtin_ctzll(stop & (~uint64_t{0} << start)));
        tokens[count] = line + start;
        if (lens)
            lens[count] = end - start;
        count++;
        if (end >= len)
            break;
        char ended_by = line[end];
        line[end] = '\0';
        if (ended_by == '\n')
            break;
        pos = end + 1;
    }
    if (max >= 1)
        tokens[count] = nullptr;
    return count;
}
#endif

int parse(char *line, char **tokens, size_t *lens, int max, size_t readable)
{
#ifdef __SSE2__
    int n = parse_short(line, tokens, lens, max, readable);
    if (n >= 0)
        return n;
#endif
    return parse_tokens(line, tokens, lens, max);
}

} // namespace

extern "C" int line_parse(char *line, char **tokens, int max)
{
    return parse(line, tokens, nullptr, max, 0);
}

int dpy::line_parse_short(char *line, size_t len, size_t readable, char **tokens,
                          size_t *lens, int max)
{
#ifdef __SSE2__
    return parse_short(line, tokens, lens, max, readable, len);
#else
    (void)line, (void)len, (void)readable, (void)tokens, (void)lens, (void)max;
    return -1;
#endif
}

int dpy::line_parse_lengths(char *line, size_t bufsize, char **tokens,
                            size_t *lens, int max)
{
    return parse(line, tokens, lens, max, bufsize);
}

// Physical lines through getline, joined where a backslash stands right
// before the newline (both go, as in config_fgets); no cut anywhere.
int dpy::read_whole_line(FILE *stream, std::string &line, int *physical)
{
    line.clear();
    if (physical)
        *physical = 0;
    // Kept for the next call: a reader calls this once a line.
    static thread_local char *buf = nullptr;
    static thread_local size_t cap = 0;
    bool read = false, too_long = false;
    for (;;) {
        ssize_t n = getline(&buf, &cap, stream);
        if (n <= 0)
            break;
        read = true;
        if (physical)
            ++*physical;
        size_t len = static_cast<size_t>(n);
        const bool joined = len >= 2 && buf[len - 1] == '\n' && buf[len - 2] == '\\';
        const size_t keep = joined ? len - 2 : len;
        // Past the limit the rest of the logical line is read and dropped.
        if (too_long || line.size() + keep > kMaxWholeLine)
            too_long = true;
        else
            line.append(buf, keep);
        if (!joined)
            break;
    }
    if (too_long) {
        line.clear();
        return -1;
    }
    return read ? 1 : 0;
}
