// A device's name as the machine's PCI ID database gives it, read here from
// the file itself (not through libpci), in the form lspci and the probe print:
// "Vendor Device", "Vendor Device 1111" when the database lacks the device,
// "Device 1234:1111" when it lacks the vendor too.
#ifndef DPY_TESTS_PCI_IDS_H
#define DPY_TESTS_PCI_IDS_H

#include <cstdio>
#include <fstream>
#include <string>

namespace dpytest {

inline std::string pci_ids_name(unsigned vendor, unsigned device,
                                const char *path = "/usr/share/misc/pci.ids")
{
    std::ifstream in(path);
    std::string line, vname, dname;
    bool in_vendor = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.compare(0, 2, "C ") == 0)  // the class list follows the vendors
            break;
        if (line[0] != '\t') {
            if (in_vendor)
                break;
            in_vendor = std::stoul(line.substr(0, 4), nullptr, 16) == vendor;
            if (in_vendor)
                vname = line.substr(6);
        } else if (in_vendor && line.size() > 7 && line[1] != '\t' &&
                   std::stoul(line.substr(1, 4), nullptr, 16) == device) {
            dname = line.substr(7);
            break;
        }
    }
    char num[16];
    if (vname.empty()) {
        snprintf(num, sizeof num, "%04x:%04x", vendor, device);
        return std::string("Device ") + num;
    }
    if (dname.empty()) {
        snprintf(num, sizeof num, "%04x", device);
        return vname + " Device " + num;
    }
    return vname + " " + dname;
}

}  // namespace dpytest

#endif
