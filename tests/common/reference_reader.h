// The line reader written the plain way, one character at a time: the
// oracle for the chunked reader in the tests and the fuzz target.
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

#endif
