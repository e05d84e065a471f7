#include "AsmMacros.h"

#include "Trace.h"
#include "backend/backend.h"

int inp(unsigned short port)
{
    int value = io_backend()->in(port, 1) & 0xFF;
    if (Trace_Leaf())
        Trace_Note("in 0x%X = 0x%02X", port, value);
    return value;
}

int inpw(unsigned short port)
{
    int value = io_backend()->in(port, 2) & 0xFFFF;
    if (Trace_Leaf())
        Trace_Note("inw 0x%X = 0x%04X", port, value);
    return value;
}

unsigned int inpl(unsigned short port)
{
    unsigned value = io_backend()->in(port, 4);
    if (Trace_Leaf())
        Trace_Note("inl 0x%X = 0x%08X", port, value);
    return value;
}

void outp(unsigned short port, int value)
{
    io_backend()->out(port, 1, value & 0xFF);
    if (Trace_Leaf())
        Trace_Note("out 0x%X := 0x%02X", port, value & 0xFF);
}

void outpw(unsigned short port, int value)
{
    io_backend()->out(port, 2, value & 0xFFFF);
    if (Trace_Leaf())
        Trace_Note("outw 0x%X := 0x%04X", port, value & 0xFFFF);
}

void outpl(unsigned short port, unsigned int value)
{
    io_backend()->out(port, 4, value);
    if (Trace_Leaf())
        Trace_Note("outl 0x%X := 0x%08X", port, value);
}
