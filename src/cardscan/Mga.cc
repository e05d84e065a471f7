// Matrox MGA (Atlas, Athena), found on the PCI bus.
#include "Probe.h"
#include "Pci.h"

// found is set only on a match, so it is read only after a nonzero return; 0x0D10 selects chip
// number 1, and 0x0518 selects 0.
int Probe_Mga(int *Chipset)
{
    static const int devices[] = {0x0518, 0x0D10};
    int found;
    if (!PCI_FindDevice(0x102B, devices, 2, &found))
        return 0;
    *Chipset = (found == 0x0D10) ? MAKE_CHIP(VENDOR_MATROX, 1, CLASS_VGA) : MAKE_CHIP(VENDOR_MATROX, 0, CLASS_VGA);
    return 1;
}

int MgaMemory(void)
{
    return 2048;
}

ProbeDescriptor Mga_Descriptor = {
    .name = "Matrox",
    .probe = Probe_Mga,
    .memory_size = MgaMemory,
    .reads_bios = 0,
    .probe_coprocessors = 0,
};
