// Names of PCI devices from the system's PCI ID database.
#ifndef DPY_PCINAMES_H
#define DPY_PCINAMES_H

#include "cardscan.h"

// Fills the name of each device ("Cirrus Logic GD 5446"; libpci's own
// "Vendor Device 1111" when pci.ids lacks the device).
void PCI_Names(PciDisplayDevice *list, int n);

#endif
