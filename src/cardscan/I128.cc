// Number Nine Imagine 128, found on the PCI bus.
#include "Pci.h"
#include "Probe.h"

int Probe_i128(int *Chipset)
{
    static const int devices[] = {0x2309};
    int found;
    if (!PCI_FindDevice(0x105D, devices, 1, &found))
        return 0;
    *Chipset = 0x150004;
    return 1;
}

int I128Memory(void)
{
    return 4096;
}

ProbeDescriptor I128_Descriptor = {
    "Number 9", Probe_i128, I128Memory, NULL, 0, 0, 0, 0,
};
