#include "OS_SYSV.h"

#include <cstdio>
#include <cstring>

#include "Probe.h"
#include "backend/backend.h"

int BIOS_fd = -1;
unsigned long ReadBIOS_calls = 0;

int EnableIOPorts(int, const unsigned short *)
{
    return 0;
}

int DisableIOPorts(int, const unsigned short *)
{
    return 0;
}

int ReadBIOS(unsigned offset, unsigned char *buffer, int len)
{
    const IoBackend *io = io_backend();
    unsigned long addr = (unsigned long)(unsigned)Bios_Base + offset;
    ReadBIOS_calls++;
    if (len < 0)
        return -1;

    if (BIOS_fd == -1) {
        BIOS_fd = io->mem_open(MemDevice);
        if (BIOS_fd == -1) {
            fprintf(stderr, "%s: cannot open %s\n", MyName, MemDevice);
            return -1;
        }
    }

    // Outside a 32 KB boundary, the block holding the address must carry
    // the ROM signature.
    if (addr & 0x7FFF) {
        const size_t sz = 4096;
        const void *p = io->mem_map(BIOS_fd, sz, addr & 0xF8000);
        if (p == nullptr) {
            fprintf(stderr, "%s: Failed to mmap() %s, addr=%x\n", MyName, MemDevice,
                    (unsigned)addr);
            return -1;
        }
        const unsigned char *b = static_cast<const unsigned char *>(p);
        unsigned word = b[0] | (b[1] << 8);
        io->mem_unmap(p, sz);
        if (word != 0xAA55) {
            fprintf(stderr, "%s: BIOS sanity check failed, addr=%x\n", MyName, (unsigned)addr);
            return -1;
        }
    }

    size_t in_page = addr & 0xFFF;
    size_t sz = in_page + (size_t)len;
    const void *p = io->mem_map(BIOS_fd, sz, addr & ~0xFFFUL);
    if (p == nullptr) {
        fprintf(stderr, "%s: Failed to mmap() %s, addr=%x\n", MyName, MemDevice, (unsigned)addr);
        return -1;
    }
    memcpy(buffer, static_cast<const unsigned char *>(p) + in_page, (size_t)len);
    io->mem_unmap(p, sz);
    return len;
}
