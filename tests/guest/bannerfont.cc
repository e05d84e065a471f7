// Prints the mode test's banner font (bdata) as hexadecimal, so the guest
// tests can check the glyphs on a real screen bit by bit.
#include <cstdio>

#include "bitmap.h"

int main()
{
    for (size_t i = 0; i < bdata.size(); ++i)
        std::printf("%02x%c", bdata[i], i % 32 == 31 ? '\n' : ' ');
    return 0;
}
