// The PCI searches over one scan; the mechanisms that reach configuration
// space.
#include "Pci.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Probe.h"
#include "Trace.h"
#include "backend/backend.h"

const char *PciSysfsRoot = "/sys/bus/pci/devices";

namespace {

struct PciMechanism {
    const char *name;
    // What the mechanism can reach at most: buses 0..buses-1, devices
    // 0..devices-1 of each, and the functions 1-7 of multi-function devices.
    int buses, devices;
    bool functions;
    // A configuration register of width 1, 2 or 4 bytes; all ones where no
    // device answers.
    unsigned (*read)(int bus, int dev, int fn, int reg, int width);
    // Whether a device answers at (bus, dev, fn) without reading it, for a
    // mechanism that knows its devices (sysfs); null: read the vendor id.
    bool (*present)(int bus, int dev, int fn);
};

// ---- mechanism 1: an address dword at 0xCF8, the data at 0xCFC-0xCFF.

unsigned mech1_read(int bus, int dev, int fn, int reg, int width)
{
    outpl(0xCF8, 0x80000000U | (unsigned(bus) << 16) | (unsigned(dev) << 11) |
                     (unsigned(fn) << 8) | unsigned(reg & 0xFC));
    unsigned short data = (unsigned short)(0xCFC + (reg & 3));
    return width == 1 ? unsigned(inp(data)) : width == 2 ? unsigned(inpw(data)) : inpl(data);
}

// ---- mechanism 2: with the enable register at 0xCF8 set (and the forward
// register at 0xCFA at bus 0), device d of bus 0 answers in the window
// 0xC000 + d * 0x100; functions and other buses are out of its reach here.

void mech2_begin(void)
{
    outp(0xCF8, 0xF1);
    outp(0xCFA, 0x00);
}

void mech2_end(void)
{
    outp(0xCF8, 0x00);
}

unsigned mech2_read(int, int dev, int, int reg, int width)
{
    unsigned short port = (unsigned short)(0xC000 | (dev << 8) | reg);
    return width == 1 ? unsigned(inp(port)) : width == 2 ? unsigned(inpw(port)) : inpl(port);
}

// ---- sysfs: the kernel's copy of each device's configuration space.  The
// devices of PCI domain 0 (the only one the machines of this program have;
// the bus numbers of other domains would collide with its).

std::bitset<256 * 32 * 8> sysfs_devices;

int sysfs_slot(int bus, int dev, int fn)
{
    return (bus * 32 + dev) * 8 + fn;
}

// "0000:01:00.0": its bus, device and function.
bool sysfs_name(const char *name, int *bus, int *dev, int *fn)
{
    unsigned domain, b, d, f;
    int used = 0;
    if (sscanf(name, "%4x:%2x:%2x.%1u%n", &domain, &b, &d, &f, &used) != 4 ||
        name[used] != '\0' || domain != 0 || b > 255 || d > 31 || f > 7)
        return false;
    *bus = int(b);
    *dev = int(d);
    *fn = int(f);
    return true;
}

// The devices under the tree; false when there is none to read.
bool sysfs_load(void)
{
    sysfs_devices.reset();
    DIR *d = opendir(PciSysfsRoot);
    if (d == nullptr)
        return false;
    bool any = false;
    while (dirent *e = readdir(d)) {
        int bus, dev, fn;
        if (sysfs_name(e->d_name, &bus, &dev, &fn)) {
            sysfs_devices.set(size_t(sysfs_slot(bus, dev, fn)));
            any = true;
        }
    }
    closedir(d);
    return any;
}

bool sysfs_present(int bus, int dev, int fn)
{
    return sysfs_devices.test(size_t(sysfs_slot(bus, dev, fn)));
}

unsigned sysfs_read(int bus, int dev, int fn, int reg, int width)
{
    char path[512];
    snprintf(path, sizeof path, "%s/0000:%02x:%02x.%d/config", PciSysfsRoot, bus, dev, fn);
    unsigned value = 0xFFFFFFFFU;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return value;
    unsigned char b[4];
    if (pread(fd, b, size_t(width), reg) == width) {
        value = 0;
        for (int i = width - 1; i >= 0; i--)
            value = (value << 8) | b[i];
    }
    close(fd);
    return width == 4 ? value : value & ((1U << (8 * width)) - 1);
}

// Mechanism 2 off; then whether 0xCF8 keeps the mechanism-1 enable bit.
bool ports_present(void)
{
    outp(0xCF8, 0x00);
    outp(0xCFA, 0x00);
    unsigned held = inpl(0xCF8);
    outpl(0xCF8, 0x80000000U);
    unsigned check = inpl(0xCF8);
    outpl(0xCF8, held);
    Trace_Note(check == 0x80000000U ? "0xCF8 keeps 0x80000000: PCI"
                                    : "0xCF8 does not keep 0x80000000: no PCI");
    return check == 0x80000000U;
}

// What a visit of one address tells the scan.
enum class Visit {
    Next,            // go on
    Stop,            // found what was looked for
    Absent,          // no device here (at function 0: none on the whole device)
    SingleFunction,  // a device without functions 1-7
};

// The one walk: every bus below `buses` (and below what the mechanism
// reaches), every device, and with `functions` the functions of
// multi-function devices.  True when the visitor stopped it.
template <class Visitor>
bool scan(const PciMechanism &m, int buses, bool functions, Visitor visit)
{
    int fns = functions && m.functions ? 8 : 1;
    for (int bus = 0; bus < buses && bus < m.buses; bus++) {
        for (int dev = 0; dev < m.devices; dev++) {
            for (int fn = 0; fn < fns; fn++) {
                Visit v = (m.present && !m.present(bus, dev, fn)) ? Visit::Absent
                                                                  : visit(bus, dev, fn);
                if (v == Visit::Stop)
                    return true;
                if ((v == Visit::Absent && fn == 0) || v == Visit::SingleFunction)
                    break;
            }
        }
    }
    return false;
}

// Display controllers (base class 0x03) and the VGA devices of before the
// class codes (0x000100).
bool is_display(unsigned class_code)
{
    return (class_code >> 16) == 0x03 || (class_code >> 8) == 0x0001;
}

bool listed(int did, const int *devices, int ndevices)
{
    for (int i = 0; i < ndevices; i++)
        if (did == devices[i])
            return true;
    return false;
}

void add(PciDisplayDevice *list, int max, int *n, int bus, int dev, int fn, unsigned id,
         unsigned class_code)
{
    Trace_Note("%02x:%02x.%d %04x:%04x class %06x%s", bus, dev, fn, id & 0xFFFF, id >> 16,
               class_code, is_display(class_code) ? ", display" : "");
    if (!is_display(class_code))
        return;
    if (*n < max) {
        PciDisplayDevice &d = list[*n];
        d.bus = bus;
        d.device = dev;
        d.function = fn;
        d.vendor_id = int(id & 0xFFFF);
        d.device_id = int(id >> 16);
        d.class_code = int(class_code);
        d.name[0] = '\0';
    }
    (*n)++;
}

const PciMechanism PciMech1 = {"mechanism 1", 256, 32, true, mech1_read, nullptr};
const PciMechanism PciMech2 = {"mechanism 2", 1, 16, false, mech2_read, nullptr};
const PciMechanism PciSysfs = {"sysfs", 256, 32, true, sysfs_read, sysfs_present};

// The open runs, and what the current one chose (-1: nothing yet).
int run_depth = 0;
int run_sysfs = -1;

// The kernel's tree, unless DPYTUNE_PCI=ports asks for the port walk
// (the guests check it on emulated hardware).
bool use_sysfs(void)
{
    if (run_depth > 0 && run_sysfs >= 0)
        return run_sysfs != 0;
    const char *how = getenv("DPYTUNE_PCI");
    bool sysfs = io_backend_inner() == &LinuxBackend && !(how && strcmp(how, "ports") == 0) &&
                 sysfs_load();
    if (run_depth > 0)
        run_sysfs = sysfs;
    return sysfs;
}

// The mechanism a search starts with: sysfs when the Linux backend is in
// use, the tree is there and DPYTUNE_PCI is not "ports", else mechanism 1
// when the host bridge keeps the enable bit at 0xCF8 (tried on the ports),
// else none (null).  The port searches fall back to mechanism 2 when
// mechanism 1 sees no device.
const PciMechanism *pci_mechanism(void)
{
    if (use_sysfs()) {
        Trace_Note("configuration space from %s", PciSysfsRoot);
        return &PciSysfs;
    }
    return ports_present() ? &PciMech1 : nullptr;
}

// The fallback when mechanism 1 sees no device: mechanism 2's walk of the
// 16 devices of bus 0, function 0, with its windows open.  True when the
// visitor stopped it.
template <class Visitor>
bool scan_mech2(Visitor visit)
{
    Trace_Note("mechanism 1 sees no device: mechanism 2");
    mech2_begin();
    bool hit;
    {
        TraceQuiet quiet;
        hit = scan(PciMech2, 1, false, visit);
    }
    mech2_end();
    return hit;
}

}  // namespace

PciRun::PciRun()
{
    run_depth++;
}

PciRun::~PciRun()
{
    if (--run_depth == 0)
        run_sysfs = -1;
}

bool pci_needs_ports(void)
{
    return !use_sysfs();
}

int PCI_FindDevice(int vendor, const int *devices, int ndevices, int *found)
{
    const PciMechanism *m = pci_mechanism();
    if (m == nullptr)
        return 0;

    // Buses 0-15, function 0.
    bool any = false;
    {
        TraceQuiet quiet;  // 512 reads; the notes name the devices
        if (scan(*m, 16, false, [&](int bus, int dev, int fn) {
                unsigned id = m->read(bus, dev, fn, 0, 4);
                int ven = int(id & 0xFFFF), did = int(id >> 16);
                if (ven == 0xFFFF)
                    return Visit::Absent;
                any = true;
                Trace_Note("%s: %02X:%02X %04x:%04x", m->name, bus, dev, ven, did);
                if (ven != vendor || !listed(did, devices, ndevices))
                    return Visit::Next;
                *found = did;
                return Visit::Stop;
            }))
            return 1;
    }
    if (any || m != &PciMech1)
        return 0;

    // Through mechanism 2 only a display device counts.
    const PciMechanism &m2 = PciMech2;
    bool hit = scan_mech2([&](int bus, int dev, int fn) {
        unsigned cls = m2.read(bus, dev, fn, 8, 4);
        if (((cls >> 24) & 0xFF) != 0x03)
            return Visit::Next;
        int ven = int(m2.read(bus, dev, fn, 0, 2));
        int did = int(m2.read(bus, dev, fn, 2, 2));
        Trace_Note("mechanism 2: window 0x%X %04x:%04x, display class", 0xC000 | (dev << 8), ven,
                   did);
        if (ven != vendor || !listed(did, devices, ndevices))
            return Visit::Next;
        *found = did;
        return Visit::Stop;
    });
    return hit ? 1 : 0;
}

int PCI_ListDisplay(PciDisplayDevice *list, int max)
{
    const PciMechanism *m = pci_mechanism();
    if (m == nullptr)
        return 0;

    // Every bus, and the functions of multi-function devices.
    int n = 0;
    bool any = false;
    auto visit = [&](const PciMechanism &mech) {
        return [&](int bus, int dev, int fn) {
            unsigned id = mech.read(bus, dev, fn, 0, 4);
            if ((id & 0xFFFF) == 0xFFFF)
                return Visit::Absent;
            any = true;
            add(list, max, &n, bus, dev, fn, id, mech.read(bus, dev, fn, 8, 4) >> 8);
            if (fn == 0 && mech.functions && !(mech.read(bus, dev, 0, 0x0C, 4) & 0x00800000))
                return Visit::SingleFunction;
            return Visit::Next;
        };
    };
    {
        TraceQuiet quiet;
        scan(*m, 256, true, visit(*m));
    }
    if (any || m != &PciMech1)
        return n;

    scan_mech2(visit(PciMech2));
    return n;
}
