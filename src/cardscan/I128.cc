// Number Nine Imagine 128, found on the PCI bus.
#include "Pci.h"
#include "Probe.h"

// Reports the board when the PCI search finds vendor 0x105D, device 0x2309. The memory size is a
// fixed 4096 KB, not read from the card.
int Probe_i128(int *Chipset)
{
    static const int devices[] = {0x2309};
    int found;
    if (!PCI_FindDevice(0x105D, devices, 1, &found))
        return 0;
    *Chipset = MAKE_CHIP(VENDOR_NUMBER9, 0, CLASS_VGA);
    return 1;
}

int I128Memory(void)
{
    return 4096;
}

ProbeDescriptor I128_Descriptor = {
    .name = "Number 9",
    .probe = Probe_i128,
    .memory_size = I128Memory,
    .reads_bios = 0,
    .probe_coprocessors = 0,
};
