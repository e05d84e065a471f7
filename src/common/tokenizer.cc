// The one line reader and tokenizer behind every text file of the X home.
#include <initializer_list>

#include "common.h"

extern "C" int config_fgets(char *buf, int size, FILE *stream)
{
    int stored = 0;
    int room = size;
    // One lock for the line instead of one per character.
    flockfile(stream);
    while (room > 1) {
        int c = getc_unlocked(stream);
        if (c == EOF)
            break;
        if (c == '\\') {
            int next = getc_unlocked(stream);
            if (next == '\n')
                continue; // the logical line goes on with the next one
            if (next != EOF)
                ungetc(next, stream);
        }
        buf[stored++] = static_cast<char>(c);
        room--;
        if (c == '\n')
            break;
    }
    funlockfile(stream);
    if (size > 0)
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

} // namespace

extern "C" int line_parse(char *line, char **tokens, int max)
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
