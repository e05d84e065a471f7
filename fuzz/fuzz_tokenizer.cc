// Arbitrary bytes through the line reader and the tokenizer.
#include "harness.h"
#include "../tests/common/reference_reader.h"
#include "util.h"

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
    // The block reader, with blocks small enough to end anywhere.
    const size_t blocksize = 2 + data[0] % 13;
    char *block = static_cast<char *>(malloc(blocksize));
    auto *blocks = new dpy::LineReader(blk, block, blocksize);
    char *cut = static_cast<char *>(malloc(static_cast<size_t>(bufsize)));
    char *buf = static_cast<char *>(malloc(static_cast<size_t>(bufsize)));
    char *want = static_cast<char *>(malloc(static_cast<size_t>(bufsize)));
    char **tok = static_cast<char **>(calloc(static_cast<size_t>(max) + 1,
                                             sizeof(char *)));
    char **reftok = static_cast<char **>(calloc(static_cast<size_t>(max) + 1,
                                                sizeof(char *)));
    for (;;) {
        // The chunked reader must store what the plain algorithm stores.
        int got = config_fgets(buf, bufsize, f);
        int stored = reference_fgets(want, bufsize, ref);
        int blocked = blocks->next(cut, bufsize);
        if (got != (stored > 0) || blocked != got)
            abort();
        if (stored < 0)
            break;
        if (memcmp(buf, want, static_cast<size_t>(stored) + 1) != 0 ||
            memcmp(cut, want, static_cast<size_t>(stored) + 1) != 0)
            abort();
        size_t len = strlen(buf);
        int n = line_parse(buf, tok, max);
        if (n < 0 || (max >= 1 && n > max - 1) || (max >= 1 && tok[n]))
            abort();
        for (int i = 0; i < n; i++)
            if (tok[i] < buf || tok[i] + strlen(tok[i]) > buf + len)
                abort(); // a token outside the line it came from
        // And the same tokens as the plain tokenizer.
        int m = reference_line_parse(want, reftok, max);
        if (m != n)
            abort();
        for (int i = 0; i < n; i++)
            if (tok[i] - buf != reftok[i] - want || strcmp(tok[i], reftok[i]))
                abort();
    }
    free(reftok);
    free(tok);
    free(want);
    free(buf);
    free(cut);
    delete blocks;
    free(block);
    fclose(blk);
    fclose(ref);
    fclose(f);
    return 0;
}
