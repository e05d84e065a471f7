/* The probe's internal interface: chip ids, descriptors, probe tables and the
 * driver's globals.  Every family file includes this one header.
 *
 * Each family file (Tseng, WD, Trident, Cirrus, ATI, S3, NCR, Compaq, Mga,
 * I128, 8514, ATIMach) defines its descriptor below, e.g.
 *     ProbeDescriptor Tseng_Descriptor = {
 *         .name = "Tseng", .probe = Probe_Tseng, .memory_size = TsengMemory,
 *     };
 * Port I/O goes only through AsmMacros.h/Utils.h, BIOS reads through
 * ReadBIOS (OS_SYSV.h). */
#ifndef DPY_PROBE_H
#define DPY_PROBE_H

#include <cstddef>

#include "AsmMacros.h"
#include "OS_SYSV.h"
#include "Print.h"
#include "Utils.h"
#include "VgaRegs.h"
#include "cardscan.h"

// Chip id: bits 16-23 vendor (name-table row), 8-15 chip (column), 0-7 class.
#define CHIP_VENDOR(id) (((id) >> 16) & 0xFF)
#define CHIP_NUMBER(id) (((id) >> 8) & 0xFF)
#define CHIP_CLASS(id)  ((id) & 0xFF)
#define MAKE_CHIP(vendor, chip, cls) (((vendor) << 16) | ((chip) << 8) | (cls))

// The SVGA_Names rows of the families that have a probe.
#define VENDOR_ATI     3
#define VENDOR_CIRRUS  6
#define VENDOR_COMPAQ  7
#define VENDOR_NCR     10
#define VENDOR_S3      14
#define VENDOR_TRIDENT 15
#define VENDOR_TSENG   16
#define VENDOR_WD      18
#define VENDOR_MATROX  20
#define VENDOR_NUMBER9 21

#define CLASS_MDA    0
#define CLASS_CGA    1
#define CLASS_EGA    2
#define CLASS_VGA    4
#define CLASS_MCGA   5
#define CLASS_COPROC 6

// No port list: the I/O privilege opens every port, and the lists of old
// named only some of the ports a probe uses (not Tseng's 0x217A, not the
// Mach engine's 0x9AE8), so nothing could hold a probe to them.
struct ProbeDescriptor {
    const char *name;
    int (*probe)(int *id);       // non-zero when found; then *id is set
    int (*memory_size)(void);    // KB, or -1
    int reads_bios;              // the probe reads the video BIOS
    int probe_coprocessors;      // run CoProc_Descriptors after a match
};

extern ProbeDescriptor I128_Descriptor;
extern ProbeDescriptor Mga_Descriptor;
extern ProbeDescriptor S3_Descriptor;
extern ProbeDescriptor Tseng_Descriptor;
extern ProbeDescriptor Cirrus_Descriptor;
extern ProbeDescriptor ATI_Descriptor;
extern ProbeDescriptor Trident_Descriptor;
extern ProbeDescriptor WD_Descriptor;
extern ProbeDescriptor Compaq_Descriptor;
extern ProbeDescriptor NCR_Descriptor;
extern ProbeDescriptor ATIMach_Descriptor;
extern ProbeDescriptor IBM8514_Descriptor;
extern ProbeDescriptor VGA_Descriptor;

// Null-terminated, in probe order.
extern ProbeDescriptor *SVGA_Descriptors[];
extern ProbeDescriptor *CoProc_Descriptors[];

// Driver state kept between calls.
extern int Bios_Base;                 // physical address of the video BIOS, 0 = not found yet
extern unsigned short vgaIOBase;      // 0x3D0 colour, 0x3B0 monochrome
extern char MyName[20];               // printed before the driver's messages

int TestChip(ProbeDescriptor *descriptor, int *id);
int FindBios(void);
int enable_video(void);              // 1, or -1 when the I/O privilege is refused
int disable_video(void);
int NullEntry(void);

int Probe_MDA(int *id);
int Probe_Herc(int *id);
int Probe_CGA(int *id);
int Probe_VGA(int *id);

// RAMDAC (RamDac.cc); Compaq_RAMDAC lives with the Compaq probe.
void Probe_RamDac(int chip, int *ramdac);
int Width8Check(void);
void CheckATT(int *ramdac);
int S3_Bt485Check(int *ramdac);
int Compaq_RAMDAC(void);

#endif
