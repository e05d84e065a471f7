// PCI configuration space: the searches of the display-controller probes
// (Number Nine, Matrox) and the list of display devices, over one scan.
//
// Three ways reach configuration space, the mechanisms of Pci.cc: the kernel's
// copy in /sys/bus/pci/devices/*/config on Linux (read there, the scan
// cannot race the kernel's own accesses, which take a lock the ports do
// not), and configuration mechanisms 1 and 2 through the ports 0xCF8-0xCFF
// (the simulated boards, and a machine without that tree).
#ifndef DPY_CARDSCAN_PCI_H
#define DPY_CARDSCAN_PCI_H

#include "cardscan.h"

// Where the kernel's tree is (tests point it elsewhere).
extern const char *PciSysfsRoot;

// One cardscan run: while one is open, the first search settles whether
// the kernel's tree is read, and the later ones keep to it (the tree is
// listed once, not at every search).  Runs nest; the outermost one's end
// lets the next run choose afresh.
class PciRun {
public:
    PciRun();
    ~PciRun();
    PciRun(const PciRun &) = delete;
    PciRun &operator=(const PciRun &) = delete;
};

// Whether the searches go through the ports (and so need the I/O
// privilege): false where the kernel's tree is read instead.
bool pci_needs_ports(void);

// Looks for a device of `vendor` whose device id is one of `devices` on
// buses 0-15, function 0 (the buses a display board of the time sat on);
// through mechanism 2 only display-class devices count.  Returns 1 and the
// device id in *found, else 0.
int PCI_FindDevice(int vendor, const int *devices, int ndevices, int *found);

// Every display-class device on every bus and function: stores up to
// `max` of them (names left empty) and returns how many there are.
int PCI_ListDisplay(PciDisplayDevice *list, int max);

#endif
