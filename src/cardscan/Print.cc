/*
 * Holds the tables that turn numeric ids into the names shown to the user. Names are found by
 * position alone, so an entry inserted in the middle of a row renames those behind it. Slots
 * without an initializer are null pointers, not empty strings. Print_Herc_Name is the one function
 * here and prints straight from its table.
 */
#include <cstdio>

#include "Print.h"

// The row is CHIP_VENDOR(id) and the column CHIP_NUMBER(id): 0x140104 gives row 20, column 1,
// "Matrox MGA - ATHENA". Column 0 is not "chipset unknown" in every row; in rows 16 and 18 it is a
// real chip. Rows are shorter than SVGA_CHIPS, so a column past the last name yields null. One
// more vendor row needs a larger SVGA_VENDORS.
const char *const SVGA_Names[SVGA_VENDORS][SVGA_CHIPS] = {
    /* 0 */ {""},
    /* 1 */ {"AcuMos AVGA2"},
    /* 2 */ {"Ahead (chipset unknown)", "Ahead V5000 Version A", "Ahead V5000 Version B"},
    /* 3 */ {"ATI ", "ATI 18800", "ATI 18800-1", "ATI 28800-2", "ATI 28800-4", "ATI 28800-5",
             "ATI 28800-A", "ATI 28800-C"},
    /* 4 */ {"Avance Logic 2101"},
    /* 5 */ {"Chips & Tech (chipset unknown)", "Chips & Tech 82c450", "Chips & Tech 82c451",
             "Chips & Tech 82c452", "Chips & Tech 82c453", "Chips & Tech 82c455",
             "Chips & Tech 82c456", "Chips & Tech 82c457", "Chips & Tech F65510",
             "Chips & Tech F65520", "Chips & Tech F65530"},
    /* 6 */ {"Cirrus (chipset unknown)", "Cirrus CL-GD 510/520", "Cirrus CL-GD 610/620",
             "Cirrus Video7 OEM", "Cirrus CL-GD5402", "Cirrus CL-GD5402 Rev 1",
             "Cirrus CL-GD5420", "Cirrus CL-GD5420 Rev 1", "Cirrus CL-GD5422",
             "Cirrus CL-GD5424", "Cirrus CL-GD5426", "Cirrus CL-GD5428", "Cirrus CL-GD6205",
             "Cirrus CL-GD6215", "Cirrus CL-GD6225", "Cirrus CL-GD6235", "Cirrus CL-GD6410",
             "Cirrus CL-GD6420A", "Cirrus CL-GD6420B", "Cirrus CL-GD5434", "Cirrus CL-GD5430",
             "Cirrus CL-GD5429"},
    /* 7 */ {"Compaq (chipset unknown)", "Compaq Advanced VGA", "Compaq QVision 1024",
             "Compaq QVision 1280"},
    /* 8 */ {"Genoa GVGA 6100", "Genoa GVGA 6200/6300", "Genoa GVGA 6400/6600"},
    /* 9 */ {"MX 68010"},
    /* 10 */ {"NCR (chipset unknown)", "NCR 77C21", "NCR 77C22", "NCR 77C22E", "NCR 77C22E+"},
    /* 11 */ {"Oak (chipset unknown)", "Oak OTI037C", "Oak OTI-057", "Oak OTI-067",
              "Oak OTI-077"},
    /* 12 */ {"Primus P2000"},
    /* 13 */ {"Realtek RT 3106"},
    /* 14 */ {"S3 (chipset unknown)", "S3 86C911", "S3 86C924", "S3 86C801, A or B-step",
              "S3 86C801, C-step", "S3 86C801, D-step", "S3 86C805, A or B-step",
              "S3 86C805, C-step", "S3 86C805, D-step", "S3 86C928, A,B,C, or D-step",
              "S3 86C928, E-step", "S3 86C928PCI", "S3 86C928, G-step", "S3 Vision864",
              "S3 Vision964", "S3 Vision866", "S3 Vision868", "S3 Vision968", "S3 Trio32",
              "S3 Trio64"},
    /* 15 */ {"Trident (chipset unknown)", "Trident 8800BR", "Trident 8800CS", "Trident 8900B",
              "Trident 8900C", "Trident 8900CL", "Trident 9000", "Trident LCD9100",
              "Trident LX9200"},
    /* 16 */ {"Tseng ET3000", "Tseng ET4000", "Tseng ET4000/W32", "Tseng ET4000/W32i",
              "Tseng ET4000/W32i Revision B", "Tseng ET4000/W32p Revision A",
              "Tseng ET4000/W32p Revision B", "Tseng ET4000/W32p Revision C"},
    /* 17 */ {"Video7 (chipset unknown)", "Video7 VEGA", "Video7 FastWrite/VRAM",
              "Video7 VRAM II", "Video7 1024i"},
    /* 18 */ {"WD/Paradise PVGA1", "WD/Paradise 90C00", "WD/Paradise 90C10",
              "WD/Paradise 90C11", "WD/Paradise 90C20", "WD/Paradise 90C20A",
              "WD/Paradise 90C22", "WD/Paradise 90C24", "WD/Paradise 90C26",
              "WD/Paradise 90C30", "WD/Paradise 90C31"},
    /* 19 */ {"Yamaha 6388 VPDC"},
    /* 20 */ {"Matrox MGA - ATLAS", "Matrox MGA - ATHENA"},
    /* 21 */ {"Number Nine - IMAGINE 128"},
};

// Five of the twelve slots are filled and the other seven are null, so a name must be checked
// before it is printed as a string.
const char *const CoProc_Names[12] = {
    "8514/A (or true clone)", "ATI Mach-8", "ATI Mach-32", "Chips & Technologies 82C480",
    "ATI Mach-64",
};

// Four entries match the two-bit index of Print_Herc_Name. Index 0 is an empty string, which
// prints as the bare label.
const char *const Herc_Names[4] = {"", "Standard", "Plus", "InColor"};

// All sixteen slots are used, so another name needs a larger size both here and in the declaration
// in Print.h.
const char *const RamDac_Names[16] = {
    "Generic 8-bit pseudo-color",
    "Avance Logc ALG1101",
    "Diamond SS2410",
    "Sierra 15-bit HiColor",
    "Sierra 15/16-bit HiColor",
    "AcuMos ADAC1 15/16/24-bit DAC",
    "ATI 68830/75 15/16/24-bit DAC",
    "Cirrus Logic Built-in 8-bit pseudo-color DAC",
    "Cirrus Logic Built-in 15/16/24-bit DAC",
    "AT&T 20C490 15/16/24-bit DAC",
    "AT&T 20C491 15/16/24-bit DAC with gamma correction",
    "AT&T 20C492 15/16/18-bit DAC with gamma correction",
    "AT&T 20C493 15/16/18-bit DAC",
    "AT&T 20C497 24-bit wide, 8-bit pseudo-color DAC",
    "BrookTree Bt485 24-bit TrueColor DAC w/cursor,pixel-interleave",
    "BrookTree Bt484 24-bit TrueColor DAC",
};

// Takes the whole chip id, not a table index; the class in the low 8 bits is ignored.
void Print_Herc_Name(int id)
{
    // The mask keeps the index between 0 and 3 for whatever id comes in, so the lookup stays
    // inside the table. An id of 0x0200 gives 2 and prints "Plus".
    printf("\tCHIPSET:  %s\n", Herc_Names[(id >> 8) & 0x03]);
}
