// The I/O backend under the register helpers: every port access, the I/O
// privilege and every mapping of physical memory go through the current one.
// Two exist: the Linux one (iopl, port instructions, /dev/mem) and the
// simulated PC of backend/sim, chosen by DPYTUNE_BOARD.
#ifndef DPY_CARDSCAN_BACKEND_H
#define DPY_CARDSCAN_BACKEND_H

#include <cstddef>

struct IoBackend {
    const char *name;
    int (*enable)(void);                       // raise the I/O privilege: 0, or -1 refused
    void (*disable)(void);                     // drop it again
    unsigned (*in)(unsigned short port, int width);              // width 1, 2 or 4 bytes
    void (*out)(unsigned short port, int width, unsigned value);
    int (*mem_open)(const char *device);       // descriptor or -1 (errno set)
    void (*mem_close)(int fd);
    // Read-only shared mapping of len bytes at a page-aligned physical offset;
    // null on failure.
    const void *(*mem_map)(int fd, size_t len, unsigned long offset);
    void (*mem_unmap)(const void *addr, size_t len);
    void (*sync)(void);                        // flush file systems before probing
};

// The physical-memory device the BIOS reader opens (and names in messages).
extern const char *const MemDevice;

extern const IoBackend LinuxBackend;

// The backend in use; chosen on first use from DPYTUNE_BOARD when none was set.
const IoBackend *io_backend();
void set_io_backend(const IoBackend *backend);

// While the probe's trail is recorded, io_backend() is `tracer`, which sees
// every access and hands it on to io_backend_inner(), the backend chosen as
// above; null puts the chosen one back.  So the port operations carry no
// trace of their own and cost with the trail off what they always did.
void set_io_tracer(const IoBackend *tracer);
const IoBackend *io_backend_inner();

// Chooses the backend for a run: the simulated board named by DPYTUNE_BOARD,
// else Linux.  Returns 0, or -1 after a message when the board cannot be loaded.
int select_io_backend();

// Forgets what the driver learnt (the BIOS base, the open memory device), so
// that the next cardscan starts as in a fresh process.  For tests and benchmarks.
void cardscan_reset();

// Number of ReadBIOS calls since start (benchmark figure).
extern unsigned long ReadBIOS_calls;

#endif
