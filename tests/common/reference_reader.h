// The line reader and tokenizer written the plain way, one character at a
// time: the oracles for the fast ones in the tests and the fuzz target.
#ifndef DPY_TESTS_COMMON_REFERENCE_READER_H
#define DPY_TESTS_COMMON_REFERENCE_READER_H

#include <cstdio>

// Returns the number of characters stored (-1 when none), like the reader's
// result but with the length, since lines may hold NUL bytes.
inline int reference_fgets(char *buf, int size, FILE *stream)
{
    int stored = 0;
    int room = size;
    while (room > 1) {
        int c = getc(stream);
        if (c == EOF)
            break;
        if (c == '\\') {
            int next = getc(stream);
            if (next == '\n')
                continue;
            if (next != EOF)
                ungetc(next, stream);
        }
        buf[stored++] = static_cast<char>(c);
        room--;
        if (c == '\n')
            break;
    }
    if (size > 0)
        buf[stored] = '\0';
    return stored > 0 ? stored : -1;
}

// The tokenizer written the plain way.
inline int reference_line_parse(char *line, char **tokens, int max)
{
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
               c == '\r';
    };
    int count = 0;
    char *p = line;
    while (*p) {
        while (*p && blank(*p))
            p++;
        if (!*p || count >= max - 1)
            break;
        char *out = p;
        tokens[count++] = out;
        char quote = 0, ended_by = 0;
        while (*p) {
            char c = *p;
            if (c == '\\') {
                if (p[1] == '\0') {
                    p++;
                    break;
                }
                *out++ = p[1];
                p += 2;
            } else if (quote) {
                if (c != quote)
                    *out++ = c;
                else
                    quote = 0;
                p++;
            } else if (c == '"' || c == '\'') {
                quote = c;
                p++;
            } else if (blank(c)) {
                ended_by = c;
                break;
            } else {
                *out++ = c;
                p++;
            }
        }
        *out = '\0';
        if (ended_by == 0 || ended_by == '\n')
            break;
        p++;
    }
    if (max >= 1)
        tokens[count] = nullptr;
    return count;
}

#endif
