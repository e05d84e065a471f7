/*
 * Reads, writes and tests indexed VGA registers and opens the command register behind the DAC's
 * pixel mask. An index goes to the given port and the data passes through the port after it; the
 * index stays selected afterwards. The writable-bit tests and modinx are built from plain reads
 * and writes and put the register back or change only masked bits. The work runs inside
 * Trace_Helper, so a recording shows one line for the outermost call.
 */
#include "Utils.h"

#include <cstdio>

#include "AsmMacros.h"
#include "Trace.h"
#include "VgaRegs.h"

namespace {

// A writable-bits test: its verdict and the two readings it rests on.
struct BitsTest {
    int ok, cleared, set;
};

// "CR35 bits 0-3 writable (cleared 0x00, set 0x0F)".
void trace_test(const std::string &reg, int mask, const BitsTest &t)
{
    Trace_Note("%s %s %s (cleared 0x%02X, set 0x%02X)", reg.c_str(), Trace_Bits(mask).c_str(),
               t.ok ? "writable" : "not writable", t.cleared, t.set);
}

}  // namespace

// For the attribute controller the flip-flop is reset first, or the index could be taken as data.
// Reading 0x3C1 leaves it waiting for data, so a following write to 0x3C0 lands in the register
// just read; Probe_VGA depends on this.
int rdinx(unsigned short port, int index)
{
    return Trace_Helper(
        [=] {
            unsigned short status =
                (inp(VGA_MISC_READ) & 0x01) ? VGA_STATUS_COLOR : VGA_STATUS_MONO;
            if (port == VGA_ATTR_INDEX)
                inp(status);  // puts the attribute flip-flop in the address state
            outp(port, index);
            return inp(port + 1);
        },
        [=](int value) { Trace_Note("%s = 0x%02X", Trace_Reg(port, index).c_str(), value); });
}

// Suits index/data pairs such as the sequencer and CRTC. The attribute controller takes its data
// at 0x3C0 itself, not at the next port.
void wrinx(unsigned short port, int index, int value)
{
    Trace_Helper(
        [=] {
            outp(port, index);
            outp(port + 1, value);
            return 0;
        },
        [=](int) { Trace_Note("%s := 0x%02X", Trace_Reg(port, index).c_str(), value & 0xFF); });
}

void modinx(unsigned short port, int index, int mask, int value)
{
    struct Change {
        int old, now;
    };
    Trace_Helper(
        [=] {
            int old = rdinx(port, index);
            // Keeps the bits outside the mask: old 0xA5, mask 0x0F and value 0x3C give 0xAC.
            int now = (old & ~mask) | (value & mask);
            wrinx(port, index, now);
            return Change{old, now};
        },
        [=](Change c) {
            Trace_Note("%s: 0x%02X → 0x%02X (%s := 0x%02X)", Trace_Reg(port, index).c_str(),
                       c.old, c.now & 0xFF, Trace_Bits(mask).c_str(), value & mask);
        });
}

// Clears the masked bits, then sets them, reading back each time. Both readings are needed: a bit
// stuck at 1 fails the first and one stuck at 0 fails the second. Bits outside the mask are
// written back unchanged and the old value is restored at the end.
int tstrg(unsigned short port, int mask)
{
    return Trace_Helper(
               [=] {
                   int saved = inp(port);
                   outp(port, saved & ~mask);
                   int cleared = inp(port) & mask;
                   outp(port, saved | mask);
                   int set = inp(port) & mask;
                   outp(port, saved);
                   return BitsTest{cleared == 0 && set == mask, cleared, set};
               },
               [=](const BitsTest &t) {
                   char name[8];
                   snprintf(name, sizeof name, "0x%X", port);
                   trace_test(name, mask, t);
               })
        .ok;
}

// The same test as tstrg for an indexed register. With 0xA5 stored and mask 0x0F it writes 0xA0,
// then 0xAF, then 0xA5 again.
int testinx2(unsigned short port, int index, int mask)
{
    return Trace_Helper(
               [=] {
                   int saved = rdinx(port, index);
                   wrinx(port, index, saved & ~mask);
                   int cleared = rdinx(port, index) & mask;
                   wrinx(port, index, saved | mask);
                   int set = rdinx(port, index) & mask;
                   wrinx(port, index, saved);
                   return BitsTest{cleared == 0 && set == mask, cleared, set};
               },
               [=](const BitsTest &t) { trace_test(Trace_Reg(port, index), mask, t); })
        .ok;
}

int testinx(unsigned short port, int index)
{
    return testinx2(port, index, 0xFF);
}

// Reading 0x3C8 ends any run of mask reads the DAC has counted, so the next access to 0x3C6
// reaches the pixel mask.
int dactopel(void)
{
    return Trace_Helper([] { return inp(VGA_DAC_WRITE_INDEX); },
                        [](int value) { Trace_Note("dactopel: 0x3C8 = 0x%02X", value); });
}

// Four reads of 0x3C6 in a row make the next access there reach the command register on DACs that
// have one. dactopel comes first so the count starts from zero, and callers must touch no other
// DAC port before their own access.
int dactocomm(void)
{
    return Trace_Helper(
        [] {
            dactopel();
            inp(VGA_DAC_MASK);
            inp(VGA_DAC_MASK);
            inp(VGA_DAC_MASK);
            return inp(VGA_DAC_MASK);
        },
        [](int value) { Trace_Note("dactocomm: fourth read of 0x3C6 = 0x%02X", value); });
}
