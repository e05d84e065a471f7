/*
 * Passes port accesses to whatever io_backend() returns, with a width of 1, 2 or 4 bytes; byte and
 * word values are masked, so reads are never negative.
 */
#include "AsmMacros.h"

#include "backend/backend.h"

int inp(unsigned short port)
{
    return io_backend()->in(port, 1) & 0xFF;
}

int inpw(unsigned short port)
{
    return io_backend()->in(port, 2) & 0xFFFF;
}

unsigned int inpl(unsigned short port)
{
    return io_backend()->in(port, 4);
}

void outp(unsigned short port, int value)
{
    io_backend()->out(port, 1, value & 0xFF);
}

void outpw(unsigned short port, int value)
{
    io_backend()->out(port, 2, value & 0xFFFF);
}

void outpl(unsigned short port, unsigned int value)
{
    io_backend()->out(port, 4, value);
}
