// PCI configuration space: the searches of the display-controller probes
// (Number Nine, Matrox) and the list of display devices, over one scan.
//
// Three ways reach configuration space, each a PciMechanism: the kernel's
// copy in /sys/bus/pci/devices/*/config on Linux (read there, the scan
// cannot race the kernel's own accesses, which take a lock the ports do
// not), and configuration mechanisms 1 and 2 through the ports 0xCF8-0xCFF
// (the simulated boards, and a machine without that tree).
#ifndef DPY_CARDSCAN_PCI_H
#define DPY_CARDSCAN_PCI_H

#include "cardscan.h"

struct PciMechanism {
    const char *name;
    // What the mechanism can reach at most: buses 0..buses-1, devices
    // 0..devices-1 of each, and the functions 1-7 of multi-function devices.
    int buses, devices;
    bool functions;
    void (*begin)(void);  // before the first read (mechanism 2 opens its windows)
    void (*end)(void);
    // A configuration register of width 1, 2 or 4 bytes; all ones where no
    // device answers.
    unsigned (*read)(int bus, int dev, int fn, int reg, int width);
    // Whether a device answers at (bus, dev, fn) without reading it, for a
    // mechanism that knows its devices (sysfs); null: read the vendor id.
    bool (*present)(int bus, int dev, int fn);
};

extern const PciMechanism PciMech1, PciMech2, PciSysfs;

// Where the kernel's tree is (tests point it elsewhere).
extern const char *PciSysfsRoot;

// The mechanism a search starts with: sysfs when the Linux backend is in
// use, the tree is there and DPYTUNE_PCI is not "ports", else mechanism 1 when the host bridge keeps
// the enable bit at 0xCF8 (tried on the ports), else none (null).  The
// port searches fall back to mechanism 2 when mechanism 1 sees no device.
const PciMechanism *pci_mechanism(void);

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
