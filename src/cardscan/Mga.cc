// Matrox MGA (Atlas, Athena), found on the PCI bus.
#include "Probe.h"
#include "Pci.h"

int Probe_Mga(int *Chipset)
{
    static const int devices[] = {0x0518, 0x0D10};
    int found;
    if (!PCI_FindDevice(0x102B, devices, 2, &found))
        return 0;
    *Chipset = (found == 0x0D10) ? 0x140104 : 0x140004;
    return 1;
}

int MgaMemory(void)
{
    return 2048;
}

ProbeDescriptor Mga_Descriptor = {
    "Matrox", Probe_Mga, MgaMemory, NULL, 0, 0, 0, 0,
};
