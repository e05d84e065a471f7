// Arbitrary bytes through the line reader and the tokenizer.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the buffer size and the token vector size.
    int bufsize = 1 + data[0] % 300;
    int max = data[0] % 20;
    FILE *f = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "r");
    if (!f)
        return 0;
    char *buf = static_cast<char *>(malloc(static_cast<size_t>(bufsize)));
    char **tok = static_cast<char **>(calloc(static_cast<size_t>(max) + 1,
                                             sizeof(char *)));
    while (config_fgets(buf, bufsize, f)) {
        size_t len = strlen(buf);
        int n = line_parse(buf, tok, max);
        if (n < 0 || (max >= 1 && n > max - 1) || (max >= 1 && tok[n]))
            abort();
        for (int i = 0; i < n; i++)
            if (tok[i] < buf || tok[i] + strlen(tok[i]) > buf + len)
                abort(); // a token outside the line it came from
    }
    free(tok);
    free(buf);
    fclose(f);
    return 0;
}
