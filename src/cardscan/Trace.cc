/*
 * Records what the probe does to the ports as lines of text. Trace_Start empties the list and puts
 * Tracer in front of the real backend; its functions pass each call on, and port accesses made at
 * Trace_Depth 0 also leave a line. Register helpers raise the depth while they run, so their inner
 * accesses stay out and the helper writes one line instead. All lines pass through Trace_Line,
 * which puts the current Trace_Step in front. Trace_Stop takes the tracer away but keeps the lines
 * for Trace_Lines.
 */
#include "Trace.h"

#include <cstdarg>
#include <cstdio>

#include "backend/backend.h"
#include "VgaRegs.h"

bool Trace_On = false;
int Trace_Depth = 0;
const char *Trace_Step = "cardscan";

namespace {
std::vector<std::string> lines;

// The backend while recording: the port accesses outside the helpers as
// lines ("in 0x3CC = 0x67", "outw 0x52EE := 0x5555"), all else handed on.
const char *const InNames[] = {"", "in", "inw", "", "inl"};
// Both name tables are indexed by the access width in bytes (1, 2 or 4); the empty strings fill 0
// and 3.
const char *const OutNames[] = {"", "out", "outw", "", "outl"};

unsigned width_mask(int width)
{
    return width == 1 ? 0xFF : width == 2 ? 0xFFFF : 0xFFFFFFFF;
}

// The access comes first because the line shows its result. Only the printed value is masked; the
// caller gets what the inner backend returned.
unsigned traced_in(unsigned short port, int width)
{
    unsigned value = io_backend_inner()->in(port, width);
    if (Trace_Depth == 0)
        Trace_Note("%s 0x%X = 0x%0*X", InNames[width], port, width * 2,
                   value & width_mask(width));
    return value;
}

void traced_out(unsigned short port, int width, unsigned value)
{
    io_backend_inner()->out(port, width, value);
    // Two hex digits are printed per byte, so a 2-byte write of 0x55 shows as 0x0055.
    if (Trace_Depth == 0)
        Trace_Note("%s 0x%X := 0x%0*X", OutNames[width], port, width * 2,
                   value & width_mask(width));
}

int traced_enable() { return io_backend_inner()->enable(); }
void traced_disable() { io_backend_inner()->disable(); }
int traced_mem_open(const char *device) { return io_backend_inner()->mem_open(device); }
void traced_mem_close(int fd) { io_backend_inner()->mem_close(fd); }
const void *traced_mem_map(int fd, size_t len, unsigned long offset)
{
    return io_backend_inner()->mem_map(fd, len, offset);
}
void traced_mem_unmap(const void *addr, size_t len) { io_backend_inner()->mem_unmap(addr, len); }
void traced_sync() { io_backend_inner()->sync(); }

// Filled by position, so the entries must keep the order of IoBackend's members.
const IoBackend Tracer = {
    "trace",         traced_enable,    traced_disable, traced_in,        traced_out,
    traced_mem_open, traced_mem_close, traced_mem_map, traced_mem_unmap, traced_sync,
};
}  // namespace

void Trace_Start()
{
    lines.clear();
    // A depth left above 0 would silence the port lines of the new recording.
    Trace_Depth = 0;
    Trace_On = true;
    set_io_tracer(&Tracer);
}

void Trace_Stop()
{
    Trace_On = false;
    set_io_tracer(nullptr);
}

// Refers to the live list, not a copy: the next Trace_Start empties it and new lines may move its
// strings.
const std::vector<std::string> &Trace_Lines()
{
    return lines;
}

// Tests neither Trace_On nor the depth; Trace_Note does the first. Text beyond 511 characters is
// cut off.
void Trace_Line(const char *fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    lines.push_back(std::string(Trace_Step) + ": " + buf);
}

std::string Trace_Reg(unsigned short port, int index)
{
    const char *bank = nullptr;
    switch (port) {
    // Masking with 0x1F turns index 0x34 into AR14.
    case VGA_ATTR_INDEX: bank = "AR"; index &= 0x1F; break;  // bit 5 is the palette source
    case VGA_SEQ_INDEX: bank = "SR"; break;
    case VGA_GC_INDEX: bank = "GR"; break;
    case VGA_CRTC_INDEX_COLOR: bank = "CR"; break;
    case VGA_CRTC_INDEX_MONO: bank = "CR"; break;
    }
    char buf[40];
    if (bank == nullptr)
        snprintf(buf, sizeof buf, "0x%X[0x%02X]", port, index & 0xFF);
    else if (port == VGA_CRTC_INDEX_MONO)
        snprintf(buf, sizeof buf, "CR%02X at 0x3B4", index & 0xFF);
    else
        snprintf(buf, sizeof buf, "%s%02X", bank, index & 0xFF);
    return buf;
}

// Collects runs of set bits: 0x17 gives "bits 0-2,4", and 0x04 gives "bit 2" because it is a
// single bit and no range.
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
        // Continues after the run just written, so its bits are not listed again.
        b = e;
    }
    return (ranges == 0 && singles == 1 ? "bit " : "bits ") + list;
}
