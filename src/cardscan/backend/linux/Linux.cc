// The real hardware: iopl for the I/O privilege, the port instructions, and
// /dev/mem for the video BIOS.
#include <fcntl.h>
#include <sys/io.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "../backend.h"

namespace {

int linux_enable()
{
    return iopl(3) < 0 ? -1 : 0;
}

void linux_disable()
{
    iopl(0);
}

unsigned linux_in(unsigned short port, int width)
{
    switch (width) {
    case 1: return inb(port);
    case 2: return inw(port);
    default: return inl(port);
    }
}

void linux_out(unsigned short port, int width, unsigned value)
{
    switch (width) {
    case 1: outb((unsigned char)value, port); break;
    case 2: outw((unsigned short)value, port); break;
    default: outl(value, port); break;
    }
}

int linux_mem_open(const char *device)
{
    return open(device, O_RDONLY | O_CLOEXEC);
}

void linux_mem_close(int fd)
{
    close(fd);
}

const void *linux_mem_map(int fd, size_t len, unsigned long offset)
{
    void *p = mmap(nullptr, len, PROT_READ, MAP_SHARED, fd, (off_t)offset);
    return p == MAP_FAILED ? nullptr : p;
}

void linux_mem_unmap(const void *addr, size_t len)
{
    munmap(const_cast<void *>(addr), len);
}

void linux_sync()
{
    // Flush the file systems first, in case a hung probe needs a reset.
    if (system("/bin/sync") == -1) {
    }
}

}  // namespace

const IoBackend LinuxBackend = {
    "linux",         linux_enable,  linux_disable,    linux_in,        linux_out,
    linux_mem_open,  linux_mem_close, linux_mem_map,  linux_mem_unmap, linux_sync,
};
