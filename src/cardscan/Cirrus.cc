// Cirrus Logic CL-GD542x / 543x family.
#include "Probe.h"
#include "Trace.h"

static unsigned short Ports[] = {0x000, 0x000, 0x3C4, 0x3C5, 0x3CE, 0x3CF};
#define NUMPORTS (sizeof(Ports) / sizeof(Ports[0]))

int Probe_Cirrus(int *Chipset)
{
    // CR 27 (chip id) is read on the colour CRTC whatever the current base.
    outp(0x3D4, 0x27);
    int id;
    int part = inp(0x3D5);
    switch (part & 0xFC) {
    case 0x88: id = 0x60604; break;
    case 0x8C: id = 0x60804; break;
    case 0x94: id = 0x60904; break;
    case 0x90: id = 0x60A04; break;
    case 0x98: id = 0x60B04; break;
    case 0xA8: id = 0x61304; break;
    case 0xA0: id = 0x61404; break;
    case 0x9C: id = 0x61504; break;
    default:
        Trace_Note("CR27 = 0x%02X, not in the table", part);
        return 0;
    }
    Trace_Note("CR27 = 0x%02X, in the table", part);
    *Chipset = id;
    return 1;
}

int CirrusMemory(void)
{
    // SR 06 = 0x12 unlocks the extension registers; it stays unlocked.
    outp(0x3C4, 0x06);
    outp(0x3C5, 0x12);
    outp(0x3D4, 0x27);
    outp(0x3C4, 0x0A);
    static const int sizes[4] = {256, 512, 1024, 2048};
    return sizes[(inp(0x3C5) >> 3) & 0x03];
}

ProbeDescriptor Cirrus_Descriptor = {
    "Cirrus", Probe_Cirrus, CirrusMemory, Ports, NUMPORTS, 0, 0, 0,
};
