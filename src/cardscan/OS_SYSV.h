// Port enabling and the video BIOS reader.
#ifndef DPY_OS_SYSV_H
#define DPY_OS_SYSV_H

// The physical-memory device; -1 until the first ReadBIOS opens it.
extern int BIOS_fd;

// Both are empty here: the I/O privilege of enable_video opens every port.
int EnableIOPorts(int count, const unsigned short *ports);
int DisableIOPorts(int count, const unsigned short *ports);

// Copies len bytes at Bios_Base + offset; returns len, or -1 after a message.
int ReadBIOS(unsigned offset, unsigned char *buffer, int len);

#endif
