// The video BIOS reader.
#ifndef DPY_OS_SYSV_H
#define DPY_OS_SYSV_H

// The physical-memory device; -1 until the first ReadBIOS opens it.
extern int BIOS_fd;

// Copies len bytes at Bios_Base + offset; returns len, or -1 after a message.
int ReadBIOS(unsigned offset, unsigned char *buffer, int len);

#endif
