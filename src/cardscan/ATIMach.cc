// ATI Mach-8, Mach-32 and Mach-64 graphics engines.
#include "Probe.h"
#include "Trace.h"
#include "ATIMach.h"

// Bounded, so an engine that never goes idle cannot hang the probe.
static void WaitIdle(void)
{
    int i;
    {
        TraceQuiet quiet;  // up to 100,000 reads: the note sums them up
        for (i = 0; i < 100000; i++) {
            if ((inpw(0x9AE8) & 0x0201) == 0)
                break;
        }
    }
    // The counter lives outside the quiet block so the note can use it: a break at i = 0 means one
    // read, and i = 100000 means no read was idle.
    if (i < 100000)
        Trace_Note("engine wait: 0x9AE8 idle after %d read%s", i + 1, i ? "s" : "");
    else
        Trace_Note("engine wait: 0x9AE8 still busy after %d reads, given up", i);
}

int Probe_ATIMach64(int *Chipset)
{
    // Two complementary patterns make every bit hold both a 0 and a 1. The old value goes back
    // whether or not they stick.
    unsigned saved = inpl(0x42EC);
    int ok = 0;
    outpl(0x42EC, 0x55555555U);
    if (inpl(0x42EC) == 0x55555555U) {
        outpl(0x42EC, 0xAAAAAAAAU);
        ok = (inpl(0x42EC) == 0xAAAAAAAAU);
    }
    outpl(0x42EC, saved);
    if (!ok)
        return 0;
    *Chipset = MAKE_CHIP(0, 4, CLASS_COPROC);
    return 1;
}

// Tries the 16-bit test at 0x52EE first and falls back to the Mach-64 test. *Chipset is written
// only on success.
int Probe_ATIMach(int *Chipset)
{
    int result = 0;
    int id = -1;

    int saved = inpw(0x52EE);
    outpw(0x52EE, 0x5555);
    WaitIdle();
    if (inpw(0x52EE) == 0x5555) {
        outpw(0x52EE, 0x2A2A);
        WaitIdle();
        if (inpw(0x52EE) == 0x2A2A)
            result = 1;
    }
    outpw(0x52EE, saved);

    if (result) {
        outpw(0x8EE8, 0xAAAA);
        WaitIdle();
        // The first pattern gives a provisional chip number and the second must agree. Reading
        // 0x02AA and then 0x0555 keeps chip 2, and missing both keeps chip 1. One match without
        // the other clears the result, so the Mach-64 test runs.
        id = (inpw(0xDAEE) == 0x02AA) ? MAKE_CHIP(0, 2, CLASS_COPROC) : MAKE_CHIP(0, 1, CLASS_COPROC);
        outpw(0x8EE8, 0x5555);
        WaitIdle();
        int stands = (inpw(0xDAEE) == 0x0555) ? (id == MAKE_CHIP(0, 2, CLASS_COPROC)) : (id == MAKE_CHIP(0, 1, CLASS_COPROC));
        if (!stands) {
            id = -1;
            result = 0;
        }
    }
    if (id != -1)
        *Chipset = id;
    if (result == 0)
        result = Probe_ATIMach64(Chipset);
    return result;
}

// Probes afresh instead of relying on an earlier run. If nothing is found, id stays -1, no branch
// applies and the size is -1, unknown.
int ATIMachMemory(void)
{
    int id = -1;
    int mem = -1;

    Probe_ATIMach(&id);
    if (id == MAKE_CHIP(0, 2, CLASS_COPROC)) {
        switch (inpw(0x36EE) & 0x0C) {
        case 0x0: mem = 512; break;
        case 0x4: mem = 1024; break;
        case 0x8: mem = 2048; break;
        default:  mem = 4096; break;
        }
    } else if (id == MAKE_CHIP(0, 1, CLASS_COPROC)) {
        switch (inpw(0x12EE) & 0x30) {
        case 0x00: mem = 512; break;
        case 0x20: mem = 1024; break;
        default:   mem = -1; break;
        }
    } else if (id == MAKE_CHIP(0, 4, CLASS_COPROC)) {
        static const int sizes[8] = {512, 1024, 2048, 4096, 6144, 8192, -1, -1};
        mem = sizes[inpl(0x52EC) & 0x07];
    }
    return mem;
}

ProbeDescriptor ATIMach_Descriptor = {
    .name = "ATI_Mach",
    .probe = Probe_ATIMach,
    .memory_size = ATIMachMemory,
    .reads_bios = 0,
    .probe_coprocessors = 1,
};
