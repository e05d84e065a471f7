#include "Trace.h"

#include <cstdarg>
#include <cstdio>

bool Trace_On = false;
int Trace_Depth = 0;

namespace {
std::vector<std::string> lines;
const char *step = "cardscan";
}  // namespace

void Trace_Start()
{
    lines.clear();
    Trace_Depth = 0;
    Trace_On = true;
}

void Trace_Stop()
{
    Trace_On = false;
}

const std::vector<std::string> &Trace_Lines()
{
    return lines;
}

void Trace_Note(const char *fmt, ...)
{
    if (!Trace_On)
        return;
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    lines.push_back(std::string(step) + ": " + buf);
}

std::string Trace_Reg(unsigned short port, int index)
{
    const char *bank = nullptr;
    switch (port) {
    case 0x3C0: bank = "AR"; index &= 0x1F; break;  // bit 5 is the palette source
    case 0x3C4: bank = "SR"; break;
    case 0x3CE: bank = "GR"; break;
    case 0x3D4: bank = "CR"; break;
    case 0x3B4: bank = "CR"; break;
    }
    char buf[40];
    if (bank == nullptr)
        snprintf(buf, sizeof buf, "0x%X[0x%02X]", port, index & 0xFF);
    else if (port == 0x3B4)
        snprintf(buf, sizeof buf, "CR%02X at 0x3B4", index & 0xFF);
    else
        snprintf(buf, sizeof buf, "%s%02X", bank, index & 0xFF);
    return buf;
}

std::string Trace_Bits(int mask)
{
    std::string list;
    int ranges = 0, singles = 0;
    for (int b = 0; b < 32; b++) {
        if (!(mask & (1 << b)))
            continue;
        int e = b;
        while (e + 1 < 32 && (mask & (1 << (e + 1))))
            e++;
        if (!list.empty())
            list += ",";
        list += std::to_string(b);
        if (e > b) {
            list += "-" + std::to_string(e);
            ranges++;
        } else {
            singles++;
        }
        b = e;
    }
    return (ranges == 0 && singles == 1 ? "bit " : "bits ") + list;
}

TraceStep::TraceStep(const char *name) : saved_(step)
{
    step = name;
}

TraceStep::~TraceStep()
{
    step = saved_;
}
