// Arbitrary bytes through the line reader and the tokenizer.
#include "harness.h"
#include "../tests/common/reference_reader.h"
#include "util.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the buffer size and the token vector size.
    int bufsize = 1 + data[0] % 300;
    int max = data[0] % 20;
    FILE *f = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "r");
    FILE *ref = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "r");
    FILE *blk = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "r");
    if (!f || !ref || !blk)
        abort();
    // The block reader, with blocks small enough to end anywhere.  Every
    // buffer is its exact size, so that the sanitizer sees any overrun.
    std::vector<char> block(2 + data[0] % 13);
    dpy::LineReader blocks(blk, block.data(), block.size());
    const size_t n_buf = static_cast<size_t>(bufsize);
    std::vector<char> cut(n_buf), buf(n_buf), want(n_buf);
    std::vector<char *> tok(static_cast<size_t>(max) + 1),
        reftok(static_cast<size_t>(max) + 1);
    for (;;) {
        // The chunked reader must store what the plain algorithm stores.
        int got = config_fgets(buf.data(), bufsize, f);
        int stored = reference_fgets(want.data(), bufsize, ref);
        int blocked = blocks.next(cut.data(), bufsize);
        if (got != (stored > 0) || blocked != got)
            abort();
        if (stored < 0)
            break;
        if (memcmp(buf.data(), want.data(), static_cast<size_t>(stored) + 1) != 0 ||
            memcmp(cut.data(), want.data(), static_cast<size_t>(stored) + 1) != 0)
            abort();
        const char *line = buf.data();
        size_t len = strlen(line);
        int n = line_parse(buf.data(), tok.data(), max);
        if (n < 0 || (max >= 1 && n > max - 1) || (max >= 1 && tok[n]))
            abort();
        for (int i = 0; i < n; i++)
            if (tok[i] < line || tok[i] + strlen(tok[i]) > line + len)
                abort(); // a token outside the line it came from
        // And the same tokens as the plain tokenizer.
        int m = reference_line_parse(want.data(), reftok.data(), max);
        if (m != n)
            abort();
        for (int i = 0; i < n; i++)
            if (tok[i] - line != reftok[i] - want.data() || strcmp(tok[i], reftok[i]))
                abort();
    }
    fclose(blk);
    fclose(ref);
    fclose(f);
    return 0;
}
