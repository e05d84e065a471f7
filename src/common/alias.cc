// Chipset names of the vendor database against the probe's chip names.
#include <cstring>

#include "alias.h"

// Decides whether a vendor-database entry fits the chip the probe detected. The two sides name
// chips differently, so a table maps each database chipset name to the probe names it covers, and
// is_valid_chip() looks up the entry's row and searches it. Matching is by exact text, so a probe
// name spelled differently here would stop matching.
#define S3_928                                                              \
    "S3 86C928, A,B,C, or D-step", "S3 86C928, E-step", "S3 86C928PCI",     \
        "S3 86C928, G-step"
// Expands to ten names, the six below plus the four of S3_928, well within the 20 slots of a row.
#define S3_801_805_928                                                      \
    "S3 86C801, A or B-step", "S3 86C801, C-step", "S3 86C801, D-step",     \
        "S3 86C805, A or B-step", "S3 86C805, C-step", "S3 86C805, D-step", \
        S3_928

// Unfilled name slots are null, which ends a row's list. One probe name may stand in several rows:
// "ATI Mach-32" suits both Mach32 and Mach8.
extern "C" const ChipAlias aliases[25] = {
    {"MACH64", {"ATI Mach-64"}},
    {"Mach32", {"ATI Mach-32"}},
    {"Mach8", {"ATI Mach-8", "ATI Mach-32"}},
    {"S3928", {S3_928}},
    {"S3928/801", {S3_801_805_928}},
    {"S3801", {S3_801_805_928}},
    {"Vision964", {"S3 Vision964"}},
    {"Vision864", {"S3 Vision864"}},
    {"GD54xx",
     {"Cirrus CL-GD5402", "Cirrus CL-GD5402 Rev 1", "Cirrus CL-GD5420",
      "Cirrus CL-GD5420 Rev 1", "Cirrus CL-GD5422", "Cirrus CL-GD5424",
      "Cirrus CL-GD5426", "Cirrus CL-GD5428", "Cirrus CL-GD5434"}},
    {"ET4000", {"Tseng ET3000", "Tseng ET4000"}},
    {"ETW32",
     {"Tseng ET4000/W32", "Tseng ET4000/W32i",
      "Tseng ET4000/W32i Revision B"}},
    {"ETW32p",
     {"Tseng ET4000/W32p Revision A", "Tseng ET4000/W32p Revision B",
      "Tseng ET4000/W32p Revision C"}},
    {"77C22E", {"NCR 77C21", "NCR 77C22", "NCR 77C22E", "NCR 77C22E+"}},
    {"WD90C1x", {"WD/Paradise 90C10", "WD/Paradise 90C11"}},
    {"28800",
     {"ATI 28800-2", "ATI 28800-4", "ATI 28800-5", "ATI 28800-A",
      "ATI 28800-C"}},
    {"T8900", {"Trident 8900B", "Trident 8900C", "Trident 8900CL"}},
    {"QVISION",
     {"Compaq Advanced VGA", "Compaq QVision 1024", "Compaq QVision 1280"}},
    {"WD90C3x", {"WD/Paradise 90C30", "WD/Paradise 90C31"}},
    {"WD90C11", {"WD/Paradise 90C11"}},
    {"T8900C", {"Trident 8900C"}},
    {"ATHENA", {"Matrox MGA - ATHENA"}},
    {"ATLAS", {"Matrox MGA - ATLAS"}},
    {"TITAN", {"Matrox MGA - TITAN"}},
    {"BlackBird", {"Number Nine - IMAGINE 128"}},
    {nullptr, {}},
};

// Returns 1 on a match, else 0. With chipset "T8900", "Trident 8900CL" gives 1; with "T8900C" it
// gives 0, since that row lists only "Trident 8900C".
extern "C" int is_valid_chip(VendorEntry **vendors, int vendor_index,
                             const char *chipname)
{
    // A bad index or an empty slot suits nothing.
    if (!vendors || vendor_index < 0 || vendor_index >= MAX_VENDORS ||
        !vendors[vendor_index] || !vendors[vendor_index]->chipset ||
        !chipname)
        return 0;
    const char *chipset = vendors[vendor_index]->chipset;
    for (const ChipAlias *row = aliases; row->chipset; row++) {
        if (strcmp(row->chipset, chipset) != 0)
            continue;
        for (const char *name : row->probe_names) {
            if (!name)
                break;
            if (strcmp(name, chipname) == 0)
                return 1;
        }
        // The first row with this chipset decides alone, so a second row of the same name would
        // never be read.
        return 0;
    }
    // A chipset without a row suits no chip.
    return 0;
}
