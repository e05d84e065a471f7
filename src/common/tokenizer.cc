// The one line reader and tokenizer behind every text file of the X home.
#include <cctype>

#include "common.h"

extern "C" int config_fgets(char *buf, int size, FILE *stream)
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
                continue; // the logical line goes on with the next one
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
    return stored > 0;
}

static bool is_blank(char c)
{
    return isspace(static_cast<unsigned char>(c)) != 0;
}

extern "C" int line_parse(char *line, char **tokens, int max)
{
    int count = 0;
    char *p = line;
    while (*p) {
        while (*p && is_blank(*p))
            p++;
        if (!*p)
            break;
        if (count >= max - 1)
            break; // no slot left for the token and the closing null
        char *out = p;
        tokens[count++] = out;
        char quote = 0;
        char ended_by = 0; // 0: end of line
        while (*p) {
            char c = *p;
            if (c == '\\') {
                if (p[1] == '\0') {
                    p++;
                    break;
                }
                *out++ = p[1];
                p += 2;
                continue;
            }
            if (quote) {
                if (c == quote)
                    quote = 0;
                else
                    *out++ = c;
                p++;
                continue;
            }
            if (c == '"' || c == '\'') {
                quote = c;
                p++;
                continue;
            }
            if (is_blank(c)) {
                ended_by = c;
                break;
            }
            *out++ = c;
            p++;
        }
        if (ended_by == 0) {
            *out = '\0';
            break;
        }
        // p points at the white space that ended the token; out <= p.
        *out = '\0';
        if (ended_by == '\n')
            break;
        p++;
    }
    if (max >= 1)
        tokens[count] = nullptr;
    return count;
}
