// ATI Mach-8 / Mach-32 / Mach-64 coprocessors.
#ifndef CARDSCAN_ATIMACH_H
#define CARDSCAN_ATIMACH_H

int Probe_ATIMach(int *Chipset);
int Probe_ATIMach64(int *Chipset);
int ATIMachMemory(void);

#endif
