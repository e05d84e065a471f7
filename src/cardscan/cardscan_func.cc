// The probe driver: which probes run in which order, and what it reports.
#include <cstdio>

#include "Pci.h"
#include "PciNames.h"
#include "Probe.h"
#include "Trace.h"
#include "backend/backend.h"

// Runs the hardware probes in a fixed order and turns the ids they leave into names for the
// caller. cardscan picks a backend, takes the I/O privilege, finds the video BIOS, then settles
// the adapters, the SVGA chip, a coprocessor, the RAMDAC and the memory size; the later steps
// depend on the id and descriptor chosen earlier. A BIOS address once found is kept in Bios_Base,
// so later runs skip the search. The ids of the last successful run are saved for the two adapter
// getters. cardscan_pci is a separate path that shares the backend selection and the privilege
// calls.
int Bios_Base = 0;
unsigned short vgaIOBase = VGA_COLOR_BASE;
char MyName[20] = "cardscan";

// Order matters: walk stops at the first probe that matches, so an earlier entry takes hardware a
// later one might also accept. The null ends the walk.
ProbeDescriptor *SVGA_Descriptors[] = {
    &I128_Descriptor, &Mga_Descriptor, &S3_Descriptor, &Tseng_Descriptor,
    &Cirrus_Descriptor, &ATI_Descriptor, &Trident_Descriptor, &WD_Descriptor,
    &Compaq_Descriptor, &NCR_Descriptor, nullptr,
};

ProbeDescriptor *CoProc_Descriptors[] = {
    &ATIMach_Descriptor, &IBM8514_Descriptor, nullptr,
};

// The adapters of the last run, for cardscan_adapter and
// cardscan_second_adapter; -1 = none.
static int last_primary = -1, last_second = -1;

// Serves as memory_size in cardscan's null descriptor, so the sizer can be called without a null
// check; -1 means unknown.
int NullEntry(void)
{
    return -1;
}

int TestChip(ProbeDescriptor *descriptor, int *id)
{
    return descriptor->probe(id) != 0 ? 1 : 0;
}

// Without a word of its own: the driver says once, in its own line, that
// it could not have the privilege.
int enable_video(void)
{
    return io_backend()->enable() < 0 ? -1 : 1;
}

int disable_video(void)
{
    io_backend()->disable();
    return 0;
}

int FindBios(void)
{
    int found = 0;
    // All seven candidates are read; the lowest valid one wins.
    for (int i = 0; i <= 6; i++) {
        // Candidates lie 32 KB apart: i = 0 gives 0xC0000, i = 6 gives 0xF0000.
        int addr = 0xC0000 + i * 0x8000;
        unsigned char sig[3];
        int got;
        {
            TraceQuiet quiet;  // the note below shows the bytes
            got = ReadBIOS(addr, sig, 3);
        }
        // An option ROM starts with 55 AA and its length in 512-byte units, so 0x30 asks for at
        // least 24 KB.
        bool valid = got == 3 && sig[0] == 0x55 && sig[1] == 0xAA && sig[2] >= 0x30;
        if (valid && found == 0)
            found = addr;
        if (got != 3)
            Trace_Note("candidate 0x%05X: not readable", addr);
        else
            Trace_Note("candidate 0x%05X: %02X %02X, size byte 0x%02X → %s", addr, sig[0],
                       sig[1], sig[2], valid ? "valid" : "not valid");
    }
    return found;
}

// The name-table entries of a chip id and of a coprocessor id (null when
// the id names no slot).
static const char *svga_name(int id)
{
    int vendor = CHIP_VENDOR(id), chip = CHIP_NUMBER(id);
    return (vendor < SVGA_VENDORS && chip < SVGA_CHIPS) ? SVGA_Names[vendor][chip] : nullptr;
}

static const char *coproc_name(int id)
{
    // Six slots per vendor: vendor 1, chip 2 is slot 8.
    int slot = CHIP_VENDOR(id) * 6 + CHIP_NUMBER(id);
    return (slot >= 0 && slot < 12) ? CoProc_Names[slot] : nullptr;
}

// One walk of a probe table: the first descriptor whose probe recognises
// its hardware, or null.
static ProbeDescriptor *walk(ProbeDescriptor **table, int *id, const char *(*name)(int))
{
    for (ProbeDescriptor **d = table; *d != nullptr; d++) {
        TraceStep step((*d)->name);
        if (TestChip(*d, id)) {
            const char *n = name(*id);
            Trace_Note("→ \"%s\" (id 0x%X)", n ? n : "?", (unsigned)*id);
            return *d;
        }
        Trace_Note("→ not %s", (*d)->name);
    }
    return nullptr;
}

int cardscan(ProbeResult *result)
{
    int primary = -1, second = -1, ramdac = -1, coproc = -1;
    // Stays current when no VGA is found: the coprocessor walk is skipped and the memory size
    // comes out as -1.
    ProbeDescriptor null_descriptor = {
        .name = nullptr, .probe = nullptr, .memory_size = NullEntry, .reads_bios = 0,
        .probe_coprocessors = 0};
    ProbeDescriptor *current = &null_descriptor;
    ProbeDescriptor *coproc_descriptor = nullptr;
    // Cleared before the first possible failure, so after a failed run the getters return null,
    // not the adapters of an earlier run.
    last_primary = last_second = -1;

    if (select_io_backend() < 0)
        return -1;
    PciRun pci_run;

    io_backend()->sync();

    TraceStep step("BIOS");
    if (enable_video() < 0) {
        Trace_Note("I/O privilege refused");
        fprintf(stderr, "%s: Cannot enable video\n", MyName);
        return -1;
    }

    if (Bios_Base == 0) {
        Bios_Base = FindBios();
        if (Bios_Base == 0) {
            Trace_Note("→ no video BIOS");
            fprintf(stderr, "%s: Could not determine BIOS base address\n", MyName);
            // The privilege is already held here, so this return has to give it back.
            disable_video();
            return -1;
        }
        Trace_Note("→ video BIOS at 0x%05X", Bios_Base);
    } else {
        Trace_Note("video BIOS at 0x%05X, as found before", Bios_Base);
    }

    unsigned char scratch[3];
    if (ReadBIOS(0x1E, scratch, 3) != 3) {
        fprintf(stderr, "%s: Failed to read BIOS\n", MyName);
        disable_video();
        return -1;
    }

    {
        TraceStep adapters("adapter");
        vgaIOBase = (inp(VGA_MISC_READ) & 0x01) ? VGA_COLOR_BASE : VGA_MONO_BASE;
        Trace_Note("CRTC at 0x%X: %s", vgaIOBase + 4,
                   vgaIOBase == VGA_COLOR_BASE ? "colour" : "mono");

        // A second adapter is looked for on the side the primary does not use: MDA or Hercules
        // beside colour, CGA beside mono. Hercules is tried only once an MDA has answered.
        if (vgaIOBase == VGA_COLOR_BASE) {
            if (Probe_MDA(&second))
                Probe_Herc(&second);
        } else {
            Probe_CGA(&second);
        }

        if (!Probe_VGA(&primary)) {
            primary = CLASS_EGA;
            Trace_Note("→ no VGA: EGA assumed");
        }
    }

    if (primary == CLASS_VGA) {
        current = &VGA_Descriptor;
        if (ProbeDescriptor *d = walk(SVGA_Descriptors, &primary, svga_name))
            current = d;
    }

    if (current->probe_coprocessors)
        coproc_descriptor = walk(CoProc_Descriptors, &coproc, coproc_name);

    printf("\n");
    bool ramdac_probed = false;
    // A bare CLASS_VGA means no SVGA probe supplied a chip id, so the RAMDAC probe is skipped.
    if (primary == CLASS_VGA) {
        printf("Generic VGA (or unknown SVGA)\n");
    } else if (CHIP_CLASS(primary) == CLASS_VGA) {
        TraceStep dac("RAMDAC");
        Probe_RamDac(primary, &ramdac);
        ramdac_probed = true;
        Trace_Note("→ id 0x%02X: \"%s\"", (unsigned)ramdac,
                   RamDac_Names[ramdac & ~0xC0 & 0x0F]);
    }

    // The record is first written here, past the last failure return, which keeps it untouched on
    // -1.
    result->coproc = coproc != -1 ? coproc_name(coproc) : nullptr;

    if (second != -1) {
        printf("Second video: ");
        // The bare class is a plain MDA; the same class with a chip number is a Hercules.
        if (second == CLASS_MDA) {
            printf("MDA\n");
        } else if (CHIP_CLASS(second) == CLASS_MDA) {
            printf("Hercules\n");
            Print_Herc_Name(second);
        } else if (second == CLASS_CGA) {
            printf("CGA\n");
        } else if (second == CLASS_MCGA) {
            printf("MCGA\n");
        }
    }

    const char *name = svga_name(primary);
    result->chipset = name ? name : SVGA_Names[0][0];
    {
        // A coprocessor's sizer takes precedence over the VGA's. It has to run before
        // disable_video.
        ProbeDescriptor *sizer = coproc_descriptor ? coproc_descriptor : current;
        TraceStep memory("memory");
        result->memory = sizer->memory_size();
        const char *by = sizer->name ? sizer->name : "no VGA";
        if (result->memory < 0)
            Trace_Note("→ unknown (%s)", by);
        else
            Trace_Note("→ %d KB (%s)", result->memory, by);
    }
    // Only the low four bits pick the name: id 0x43 gives entry 3.
    result->ramdac = ramdac_probed ? RamDac_Names[ramdac & ~0xC0 & 0x0F] : nullptr;

    last_primary = primary;
    last_second = second;
    disable_video();
    return 1;
}

// The adapter class of an id as the JSON names it.
static const char *adapter_name(int id)
{
    if (id == -1)
        return nullptr;
    switch (CHIP_CLASS(id)) {
    case CLASS_MDA: return CHIP_NUMBER(id) ? "Hercules" : "MDA";
    case CLASS_CGA: return "CGA";
    case CLASS_EGA: return "EGA";
    case CLASS_VGA: return "VGA";
    case CLASS_MCGA: return "MCGA";
    default: return nullptr;
    }
}

const char *cardscan_adapter(void)
{
    return adapter_name(last_primary);
}

const char *cardscan_second_adapter(void)
{
    return adapter_name(last_second);
}

int cardscan_pci(PciDisplayDevice *list, int max)
{
    if (select_io_backend() < 0)
        return -1;
    PciRun pci_run;
    TraceStep step("PCI");
    // The kernel's tree needs no privilege; the ports do.
    bool ports = pci_needs_ports();
    if (ports && enable_video() < 0) {
        Trace_Note("I/O privilege refused");
        return -1;
    }
    int n = PCI_ListDisplay(list, max);
    if (ports)
        disable_video();
    // n counts the devices found and may exceed max, but only max are stored: with 5 found and max
    // 3, three are named and 5 is returned.
    PCI_Names(list, n < max ? n : max);
    Trace_Note("→ %d display device%s", n, n == 1 ? "" : "s");
    return n;
}
