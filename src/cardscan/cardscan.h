/* The hardware probe as the rest of the system sees it.
 *
 * cardscan() probes the video hardware once: the adapter, the SVGA chipset,
 * a graphics coprocessor, the RAMDAC and the video memory.  It returns 1 and
 * fills the caller's record, or -1 (record untouched) when it cannot run.
 *
 * Beside the result: the adapters the last run settled on, and the PCI
 * display devices with their names from the system's PCI ID database.
 *
 * Backend: when the environment variable DPYTUNE_BOARD names a board file,
 * the simulated board described there is probed; otherwise the real ports
 * and /dev/mem. */
#ifndef DPY_CARDSCAN_H
#define DPY_CARDSCAN_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    const char *chipset; /* entry of SVGA_Names; never null after a 1 */
    const char *coproc;  /* entry of CoProc_Names, or null */
    int memory;          /* video memory in KB, or -1 when unknown */
    const char *ramdac;  /* entry of RamDac_Names, or null */
} ProbeResult;

int cardscan(ProbeResult *result);

/* The adapter class of the last cardscan() that returned 1 ("VGA" or
 * "EGA"), and of its second adapter ("MDA", "Hercules", "CGA", "MCGA");
 * null when there was none. */
const char *cardscan_adapter(void);
const char *cardscan_second_adapter(void);

/* A PCI display device: base class 0x03, or a VGA device of before the
 * class codes. */
typedef struct {
    int bus, device, function;
    int vendor_id, device_id;
    int class_code;  /* 24 bits: base class, subclass, programming interface */
    char name[256];  /* libpci's name from pci.ids, e.g. "Cirrus Logic GD 5446" */
} PciDisplayDevice;

/* Walks PCI configuration space (on the same backend as cardscan) and
 * stores up to max display devices in list; returns how many there are,
 * or -1 when the probe cannot run (the I/O privilege refused). */
int cardscan_pci(PciDisplayDevice *list, int max);

#ifdef __cplusplus
}
#endif

#endif
