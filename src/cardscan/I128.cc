// Number Nine Imagine 128, found on the PCI bus; and the PCI walks the
// display-controller probes and the device list share.
#include <cstdio>

#include "Probe.h"
#include "I128.h"
#include "Trace.h"

static int listed(int did, const int *devices, int ndevices)
{
    for (int i = 0; i < ndevices; i++)
        if (did == devices[i])
            return 1;
    return 0;
}

// Mechanism 2 off; then whether 0xCF8 keeps the mechanism-1 enable bit.
static int pci_present(void)
{
    outp(0xCF8, 0x00);
    outp(0xCFA, 0x00);
    unsigned held = inpl(0xCF8);
    outpl(0xCF8, 0x80000000U);
    unsigned check = inpl(0xCF8);
    // The old address is put back before the verdict, so the test leaves 0xCF8 as it was after the
    // two byte writes.
    outpl(0xCF8, held);
    Trace_Note(check == 0x80000000U ? "0xCF8 keeps 0x80000000: PCI"
                                    : "0xCF8 does not keep 0x80000000: no PCI");
    return check == 0x80000000U;
}

// Mechanism 1: one configuration dword.
static unsigned pci1_read(unsigned bus, unsigned dev, unsigned fn, unsigned reg)
{
    // Bus 1, device 2, function 0, register 8 gives 0x80011008. The fields are not masked, so
    // callers must keep each one in range.
    outpl(0xCF8, 0x80000000U | (bus << 16) | (dev << 11) | (fn << 8) | reg);
    return inpl(0xCFC);
}

// Returns 1 and sets *found at the first device matching the vendor and the list; otherwise
// returns 0 and leaves *found alone. Mechanism 1 looks at function 0 only, on buses 0 to 15.
int PCI_FindDevice(int vendor, const int *devices, int ndevices, int *found)
{
    if (!pci_present())
        return 0;

    int any = 0;
    {
        TraceQuiet quiet;  // 512 reads; the notes name the devices
        for (unsigned bus = 0; bus < 16; bus++) {
            for (unsigned dev = 0; dev < 32; dev++) {
                unsigned id = pci1_read(bus, dev, 0, 0);
                int ven = (int)(id & 0xFFFF);
                int did = (int)((id >> 16) & 0xFFFF);
                // An empty slot reads as all ones, and 0xFFFF is no valid vendor.
                if (ven == 0xFFFF)
                    continue;
                any = 1;
                Trace_Note("mechanism 1: %02X:%02X %04x:%04x", bus, dev, ven, did);
                if (ven == vendor && listed(did, devices, ndevices)) {
                    *found = did;
                    return 1;
                }
            }
        }
    }
    // One answering device, matching or not, proves that mechanism 1 works, so mechanism 2 is not
    // tried.
    if (any)
        return 0;

    // Mechanism 2: one 256-byte window per device at 0xC000-0xCFFF.
    Trace_Note("mechanism 1 sees no device: mechanism 2");
    // This opens the configuration windows; each way out below writes 0 to 0xCF8 to close them
    // again.
    outp(0xCF8, 0xF1);
    outp(0xCFA, 0x00);
    TraceQuiet quiet;
    for (int win = 0xC000; win < 0xD000; win += 0x100) {
        // The top byte of the dword at offset 8 is the base class. Unlike the walk above, this one
        // passes over devices that are not display controllers before comparing ids.
        unsigned cls = inpl(win + 8);
        if (((cls >> 24) & 0xFF) != 0x03)
            continue;
        int ven = inpw(win);
        int did = inpw(win + 2);
        Trace_Note("mechanism 2: window 0x%X %04x:%04x, display class", win, ven, did);
        if (ven == vendor && listed(did, devices, ndevices)) {
            outp(0xCF8, 0x00);
            *found = did;
            return 1;
        }
    }
    outp(0xCF8, 0x00);
    return 0;
}

// Display controllers (base class 0x03) and the VGA devices of before the
// class codes (0x000100).
static int is_display(unsigned class_code)
{
    return (class_code >> 16) == 0x03 || (class_code >> 8) == 0x0001;
}

// Traces every device but counts only displays. *n goes on rising after the list is full, while
// nothing is written past max.
static void add(PciDisplayDevice *list, int max, int *n, int bus, int dev, int fn,
                unsigned id, unsigned class_code)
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
        d.vendor_id = (int)(id & 0xFFFF);
        d.device_id = (int)(id >> 16);
        d.class_code = (int)class_code;
        d.name[0] = '\0';
    }
    (*n)++;
}

// Returns the number of displays found, which can exceed max: with max 4 and six displays it
// returns 6 and fills four entries. Callers must limit their loops to the smaller of the two.
int PCI_ListDisplay(PciDisplayDevice *list, int max)
{
    if (!pci_present())
        return 0;

    // Mechanism 1: every bus, and the functions of multi-function devices.
    int n = 0, any = 0;
    {
        TraceQuiet quiet;
        for (unsigned bus = 0; bus < 256; bus++) {
            for (unsigned dev = 0; dev < 32; dev++) {
                for (unsigned fn = 0; fn < 8; fn++) {
                    unsigned id = pci1_read(bus, dev, fn, 0);
                    if ((id & 0xFFFF) == 0xFFFF) {
                        // Function 0 must exist on a real device, so its absence ends the slot;
                        // gaps among the higher functions are allowed and skipped.
                        if (fn == 0)
                            break;
                        continue;
                    }
                    any = 1;
                    // Register 8 holds the class code above an 8-bit revision: 0x03000002 becomes
                    // 0x030000.
                    add(list, max, &n, bus, dev, fn, id, pci1_read(bus, dev, fn, 8) >> 8);
                    // Bit 23 here is the multi-function flag of the header type. Without this
                    // stop, a single-function device that ignores the function number would be
                    // listed eight times.
                    if (fn == 0 && !(pci1_read(bus, dev, 0, 0x0C) & 0x00800000))
                        break;
                }
            }
        }
    }
    if (any)
        return n;

    // Mechanism 2 reaches the 16 devices of bus 0, function 0.
    Trace_Note("mechanism 1 sees no device: mechanism 2");
    outp(0xCF8, 0xF1);
    outp(0xCFA, 0x00);
    {
        TraceQuiet quiet;
        for (int win = 0xC000; win < 0xD000; win += 0x100) {
            unsigned id = inpl(win);
            if ((id & 0xFFFF) != 0xFFFF)
                add(list, max, &n, 0, (win >> 8) & 0x0F, 0, id, inpl(win + 8) >> 8);
        }
    }
    outp(0xCF8, 0x00);
    return n;
}

int Probe_i128(int *Chipset)
{
    static const int devices[] = {0x2309};
    int found;
    if (!PCI_FindDevice(0x105D, devices, 1, &found))
        return 0;
    *Chipset = 0x150004;
    return 1;
}

// A fixed size in KB; no register is read.
int I128Memory(void)
{
    return 4096;
}

ProbeDescriptor I128_Descriptor = {
    "Number 9", Probe_i128, I128Memory, NULL, 0, 0, 0, 0,
};
