// Port input and output.  Callers hold the I/O privilege (enable_video).
#ifndef DPY_ASMMACROS_H
#define DPY_ASMMACROS_H

int inp(unsigned short port);
int inpw(unsigned short port);
unsigned int inpl(unsigned short port);
void outp(unsigned short port, int value);
void outpw(unsigned short port, int value);
void outpl(unsigned short port, unsigned int value);

#endif
