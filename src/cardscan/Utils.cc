#include "Utils.h"

#include <cstdio>

#include "AsmMacros.h"
#include "Trace.h"

namespace {

// "CR35 bits 0-3 writable (cleared 0x00, set 0x0F)": the readings the
// verdict rests on.
void trace_test(const std::string &reg, int mask, int cleared, int set, int ok)
{
    Trace_Note("%s %s %s (cleared 0x%02X, set 0x%02X)", reg.c_str(), Trace_Bits(mask).c_str(),
               ok ? "writable" : "not writable", cleared, set);
}

}  // namespace

int rdinx(unsigned short port, int index)
{
    TraceCall call;
    unsigned short status = (inp(0x3CC) & 0x01) ? 0x3DA : 0x3BA;
    if (port == 0x3C0)
        inp(status);  // puts the attribute flip-flop in the address state
    outp(port, index);
    int value = inp(port + 1);
    if (call.outer())
        Trace_Note("%s = 0x%02X", Trace_Reg(port, index).c_str(), value);
    return value;
}

void wrinx(unsigned short port, int index, int value)
{
    TraceCall call;
    outp(port, index);
    outp(port + 1, value);
    if (call.outer())
        Trace_Note("%s := 0x%02X", Trace_Reg(port, index).c_str(), value & 0xFF);
}

void modinx(unsigned short port, int index, int mask, int value)
{
    TraceCall call;
    int old = rdinx(port, index);
    int now = (old & ~mask) | (value & mask);
    wrinx(port, index, now);
    if (call.outer())
        Trace_Note("%s: 0x%02X → 0x%02X (%s := 0x%02X)", Trace_Reg(port, index).c_str(), old,
                   now & 0xFF, Trace_Bits(mask).c_str(), value & mask);
}

int tstrg(unsigned short port, int mask)
{
    TraceCall call;
    int saved = inp(port);
    outp(port, saved & ~mask);
    int cleared = inp(port) & mask;
    outp(port, saved | mask);
    int set = inp(port) & mask;
    outp(port, saved);
    int ok = cleared == 0 && set == mask;
    if (call.outer()) {
        char name[8];
        snprintf(name, sizeof name, "0x%X", port);
        trace_test(name, mask, cleared, set, ok);
    }
    return ok;
}

int testinx2(unsigned short port, int index, int mask)
{
    TraceCall call;
    int saved = rdinx(port, index);
    wrinx(port, index, saved & ~mask);
    int cleared = rdinx(port, index) & mask;
    wrinx(port, index, saved | mask);
    int set = rdinx(port, index) & mask;
    wrinx(port, index, saved);
    int ok = cleared == 0 && set == mask;
    if (call.outer())
        trace_test(Trace_Reg(port, index), mask, cleared, set, ok);
    return ok;
}

int testinx(unsigned short port, int index)
{
    return testinx2(port, index, 0xFF);
}

int dactopel(void)
{
    TraceCall call;
    int value = inp(0x3C8);
    if (call.outer())
        Trace_Note("dactopel: 0x3C8 = 0x%02X", value);
    return value;
}

int dactocomm(void)
{
    TraceCall call;
    dactopel();
    inp(0x3C6);
    inp(0x3C6);
    inp(0x3C6);
    int value = inp(0x3C6);
    if (call.outer())
        Trace_Note("dactocomm: fourth read of 0x3C6 = 0x%02X", value);
    return value;
}
