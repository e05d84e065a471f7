// Compaq AVGA / QVision: what the probe leaves for the RAMDAC probe.
#ifndef CARDSCAN_COMPAQ_H
#define CARDSCAN_COMPAQ_H

extern int qvMemSize;   // QVision memory in KB, -1 until a QVision is seen
extern int qv_ram_dac;  // 1 Bt485, 0 Bt484, -1 not decided (taken as Bt485)

int Compaq_RAMDAC(void);

#endif
