// Name tables: ids to the names the window shows and matches byte for byte.
#ifndef DPY_PRINT_H
#define DPY_PRINT_H

#define SVGA_VENDORS 22
#define SVGA_CHIPS   25

extern const char *const SVGA_Names[SVGA_VENDORS][SVGA_CHIPS];
extern const char *const CoProc_Names[12];
extern const char *const Herc_Names[4];
extern const char *const RamDac_Names[16];

void Print_Herc_Name(int id);

#endif
