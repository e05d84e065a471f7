/*
 * Copies video BIOS bytes out of physical memory through the current I/O backend. ReadBIOS counts
 * the call, lets read_bios map and copy, and passes the outcome to trace_bios when Trace_Leaf
 * allows it. The memory device is opened on first use and its descriptor kept in BIOS_fd for later
 * reads.
 */
#include "OS_SYSV.h"

#include <cstdio>
#include <cstring>

#include "Probe.h"
#include "Trace.h"
#include "backend/backend.h"

int BIOS_fd = -1;
unsigned long ReadBIOS_calls = 0;

static int read_bios(unsigned offset, unsigned char *buffer, int len)
{
    const IoBackend *io = io_backend();
    unsigned long addr = (unsigned long)(unsigned)Bios_Base + offset;
    if (len < 0)
        return -1;

    // A failed open leaves -1 here, so the next call tries again.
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
        // The mask rounds down to a 32 KB boundary: 0xC0031 checks the block at 0xC0000.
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

    // Mappings start on a page boundary, so the length grows by the offset within the page: 9
    // bytes at 0xC0031 map 0x3A bytes from 0xC0000.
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

// "BIOS 0xC0031, 9 bytes: 37 36 ... "761295520"": the bytes, and as text
// when they all print.
static void trace_bios(unsigned long addr, const unsigned char *buffer, int len, int got)
{
    // After a failed read the buffer may be unfilled, so its bytes are not looked at.
    if (got != len) {
        Trace_Note("read BIOS 0x%lX, %d byte%s: not readable", addr, len, len == 1 ? "" : "s");
        return;
    }
    std::string hex, text = "\"";
    bool printable = len > 1;
    for (int i = 0; i < len; i++) {
        char b[4];
        snprintf(b, sizeof b, i ? " %02X" : "%02X", buffer[i]);
        hex += b;
        printable = printable && buffer[i] >= 0x20 && buffer[i] < 0x7F;
        text += (char)buffer[i];
    }
    // 32 bytes take 95 characters, so only longer reads are cut; the quoted text is not shortened.
    if (hex.size() > 96)
        hex = hex.substr(0, 96) + " ...";
    Trace_Note("read BIOS 0x%lX, %d byte%s: %s%s%s", addr, len, len == 1 ? "" : "s", hex.c_str(),
               printable ? " " : "", printable ? (text + "\"").c_str() : "");
}

int ReadBIOS(unsigned offset, unsigned char *buffer, int len)
{
    ReadBIOS_calls++;
    int got = read_bios(offset, buffer, len);
    if (Trace_Leaf())
        trace_bios((unsigned long)(unsigned)Bios_Base + offset, buffer, len, got);
    return got;
}
