// Indexed registers, writable-bit tests and the RAMDAC's hidden register.
#ifndef DPY_UTILS_H
#define DPY_UTILS_H

int rdinx(unsigned short port, int index);
void wrinx(unsigned short port, int index, int value);
void modinx(unsigned short port, int index, int mask, int value);
int tstrg(unsigned short port, int mask);
int testinx2(unsigned short port, int index, int mask);
int testinx(unsigned short port, int index);
int dactopel(void);
int dactocomm(void);

#endif
