// Trident 8800 / 8900 / 9000 family.
#include "Probe.h"
#include "Trace.h"

static unsigned short Ports[] = {0x3C4, 0x3C5};
#define NUMPORTS (sizeof(Ports) / sizeof(Ports[0]))

int Probe_Trident(int *Chipset)
{
    EnableIOPorts(NUMPORTS, Ports);

    // Writing SR 0B selects the "old" register bank; reading it back gives
    // the version and switches to the "new" bank.
    int oldSR0B = rdinx(0x3C4, 0x0B);
    wrinx(0x3C4, 0x0B, 0x00);
    int version = inp(0x3C5);

    // In the new bank bit 1 of SR 0E is written inverted.
    int held = rdinx(0x3C4, 0x0E);
    outp(0x3C5, 0x00);
    int test = inp(0x3C5);
    outp(0x3C5, held ^ 0x02);

    wrinx(0x3C4, 0x0B, oldSR0B);
    Trace_Note("version 0x%02X; SR0E test byte 0x%02X, low bits 0x%X (a Trident gives 0x2)",
               version, test, test & 0x0F);

    if ((test & 0x0F) != 0x02) {
        DisableIOPorts(NUMPORTS, Ports);
        return 0;
    }

    int id;
    switch (version) {
    case 0x01: id = 0xF0104; break;
    case 0x02: id = 0xF0204; break;
    case 0x03: id = 0xF0304; break;
    case 0x04:
    case 0x13: id = 0xF0404; break;
    case 0x33: id = 0xF0504; break;
    case 0x23: id = 0xF0604; break;
    case 0x93: id = 0xF0704; break;
    case 0x83: id = 0xF0804; break;
    default:   id = 0xF0004; break;
    }
    *Chipset = id;
    DisableIOPorts(NUMPORTS, Ports);
    return 1;
}

int TridentMemory(void)
{
    int base = (inp(0x3CC) & 0x01) ? 0x3D0 : 0x3B0;
    outp(base + 4, 0x1F);
    static const int sizes[4] = {256, 512, 768, 1024};
    return sizes[inp(base + 5) & 0x03];
}

ProbeDescriptor Trident_Descriptor = {
    "Trident", Probe_Trident, TridentMemory, Ports, NUMPORTS, 0, 0, 0,
};
