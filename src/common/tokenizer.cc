// The one line reader and tokenizer behind every text file of the X home.
#include <cstring>
#include <initializer_list>

#include "common.h"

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

int parse_tokens(char *line, char **tokens, int max)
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
                if (p[1] == '\0') {
                    p++;
                    break;
                }
                *out++ = p[1];
                p += 2;
                continue;
            }
            // A quote: everything up to the same quote character is text,
            // except that escapes still work.
            const char quote = *p++;
            bool closed = false;
            while (*p) {
                if (*p == '\\') {
                    if (p[1] == '\0') {
                        p++;
                        break;
                    }
                    *out++ = p[1];
                    p += 2;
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
        if (ended_by == 0 || ended_by == '\n')
            break;
        p++; // over the white space that ended the token
    }
    if (max >= 1)
        tokens[count] = nullptr;
    return count;
}

} // namespace

extern "C" int line_parse(char *line, char **tokens, int max)
{
    return parse_tokens(line, tokens, max);
}
