// IBM 8514/A and true clones.
#include "Probe.h"

static unsigned short Ports[] = {0x42E8, 0x92E8};
#define NUMPORTS (sizeof(Ports) / sizeof(Ports[0]))

int Probe_8514(int *Chipset)
{
    int result = 0;

    EnableIOPorts(NUMPORTS, Ports);
    // Reset the engine, then enable it, before the pattern test on the
    // error-term register (which keeps the last pattern).
    outpw(0x42E8, 0x9000);
    outpw(0x42E8, 0x5000);
    outpw(0x92E8, 0x5A5A);
    if (inpw(0x92E8) == 0x5A5A) {
        outpw(0x92E8, 0x5555);
        if (inpw(0x92E8) == 0x5555) {
            *Chipset = 6;
            result = 1;
        }
    }
    DisableIOPorts(NUMPORTS, Ports);
    return result;
}

ProbeDescriptor IBM8514_Descriptor = {
    "8514/A", Probe_8514, NullEntry, Ports, NUMPORTS, 1, 0, 0,
};
