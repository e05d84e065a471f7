/* The hardware probe as the rest of the system sees it.
 *
 * cardscan() probes the video hardware once: the adapter, the SVGA chipset,
 * a graphics coprocessor, the RAMDAC and the video memory.  It returns 1 and
 * fills the caller's record, or -1 (record untouched) when it cannot run.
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

#ifdef __cplusplus
}
#endif

#endif
