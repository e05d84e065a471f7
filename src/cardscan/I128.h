// PCI search of the display-controller probes (Number Nine, Matrox).
#ifndef CARDSCAN_I128_H
#define CARDSCAN_I128_H

#include "cardscan.h"

// Looks for a device of `vendor` whose device id is one of `devices`
// through configuration mechanism 1, or mechanism 2 when mechanism 1 sees
// no device at all.  Returns 1 and the device id found in *found, else 0.
int PCI_FindDevice(int vendor, const int *devices, int ndevices, int *found);

// Walks the bus the same way for the display-class devices: stores up to
// `max` of them (names left empty) and returns how many there are.
int PCI_ListDisplay(PciDisplayDevice *list, int max);

#endif
