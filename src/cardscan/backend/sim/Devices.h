// The standard devices of the simulated PC besides the VGA core.
#ifndef DPY_SIM_DEVICES_H
#define DPY_SIM_DEVICES_H

#include <memory>
#include <string>
#include <vector>

#include "Board.h"
#include "Machine.h"

namespace sim {

// Monochrome adapters at 0x3B4/0x3B5, mode control 0x3B8, status 0x3BA.
// Hercules models toggle status bit 7 with the vertical retrace and show
// their id in bits 4-6 (Plus 001, InColor 101).
std::unique_ptr<Device> make_mda(Machine &m);
std::unique_ptr<Device> make_hercules(Machine &m, HerculesModel model);
// Colour adapters at 0x3D4/0x3D5: a 6845 (registers 0x00-0x11) or the MCGA's
// CRTC, which also has registers 0x12 and up.
std::unique_ptr<Device> make_cga(Machine &m, bool mcga);

// The PCI host bridge: configuration mechanism 1 (address at 0xCF8, data at
// 0xCFC) or 2 (CSE at 0xCF8, forward at 0xCFA, windows 0xC000-0xCFFF).
std::unique_ptr<Device> make_pci_host(Machine &m, int mechanism,
                                      const std::vector<PciDeviceSpec> &devices);

}  // namespace sim

#endif
