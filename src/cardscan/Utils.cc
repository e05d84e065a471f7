#include "Utils.h"

#include "AsmMacros.h"

int rdinx(unsigned short port, int index)
{
    unsigned short status = (inp(0x3CC) & 0x01) ? 0x3DA : 0x3BA;
    if (port == 0x3C0)
        inp(status);  // puts the attribute flip-flop in the address state
    outp(port, index);
    return inp(port + 1);
}

void wrinx(unsigned short port, int index, int value)
{
    outp(port, index);
    outp(port + 1, value);
}

void modinx(unsigned short port, int index, int mask, int value)
{
    int old = rdinx(port, index);
    wrinx(port, index, (old & ~mask) | (value & mask));
}

int tstrg(unsigned short port, int mask)
{
    int saved = inp(port);
    outp(port, saved & ~mask);
    int cleared = inp(port) & mask;
    outp(port, saved | mask);
    int set = inp(port) & mask;
    outp(port, saved);
    return cleared == 0 && set == mask;
}

int testinx2(unsigned short port, int index, int mask)
{
    int saved = rdinx(port, index);
    wrinx(port, index, saved & ~mask);
    int cleared = rdinx(port, index) & mask;
    wrinx(port, index, saved | mask);
    int set = rdinx(port, index) & mask;
    wrinx(port, index, saved);
    return cleared == 0 && set == mask;
}

int testinx(unsigned short port, int index)
{
    return testinx2(port, index, 0xFF);
}

int dactopel(void)
{
    return inp(0x3C8);
}

int dactocomm(void)
{
    dactopel();
    inp(0x3C6);
    inp(0x3C6);
    inp(0x3C6);
    return inp(0x3C6);
}
