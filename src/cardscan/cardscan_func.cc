// The probe driver: which probes run in which order, and what it reports.
#include <cstdio>

#include "Probe.h"
#include "backend/backend.h"

int Bios_Base = 0;
unsigned short vgaIOBase = 0x3D0;
char MyName[20] = "cardscan";

ProbeDescriptor *SVGA_Descriptors[] = {
    &I128_Descriptor, &Mga_Descriptor, &S3_Descriptor, &Tseng_Descriptor,
    &Cirrus_Descriptor, &ATI_Descriptor, &Trident_Descriptor, &WD_Descriptor,
    &Compaq_Descriptor, &NCR_Descriptor, nullptr,
};

ProbeDescriptor *CoProc_Descriptors[] = {
    &ATIMach_Descriptor, &IBM8514_Descriptor, nullptr,
};

int NullEntry(void)
{
    return -1;
}

int TestChip(ProbeDescriptor *descriptor, int *id)
{
    return descriptor->probe(id) != 0 ? 1 : 0;
}

int enable_video(void)
{
    if (io_backend()->enable() < 0) {
        fprintf(stderr, "Can not enable video \n");
        return -1;
    }
    return 1;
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
        int addr = 0xC0000 + i * 0x8000;
        unsigned char sig[3];
        if (ReadBIOS(addr, sig, 3) == 3 && sig[0] == 0x55 && sig[1] == 0xAA &&
            sig[2] >= 0x30 && found == 0)
            found = addr;
    }
    return found;
}

int cardscan(ProbeResult *result)
{
    int primary = -1, second = -1, ramdac = -1, coproc = -1;
    ProbeDescriptor null_descriptor = {nullptr, nullptr, NullEntry, nullptr, 0, 0, 0, 0};
    ProbeDescriptor *current = &null_descriptor;
    ProbeDescriptor *coproc_descriptor = nullptr;

    if (select_io_backend() < 0)
        return -1;

    io_backend()->sync();

    if (enable_video() < 0) {
        fprintf(stderr, "%s: Cannot enable video\n", MyName);
        return -1;
    }

    if (Bios_Base == 0) {
        Bios_Base = FindBios();
        if (Bios_Base == 0) {
            fprintf(stderr, "%s: Could not determine BIOS base address\n", MyName);
            disable_video();
            return -1;
        }
    }

    unsigned char scratch[3];
    if (ReadBIOS(0x1E, scratch, 3) != 3) {
        fprintf(stderr, "%s: Failed to read BIOS\n", MyName);
        disable_video();
        return -1;
    }

    vgaIOBase = (inp(0x3CC) & 0x01) ? 0x3D0 : 0x3B0;

    if (vgaIOBase == 0x3D0) {
        if (Probe_MDA(&second))
            Probe_Herc(&second);
    } else {
        Probe_CGA(&second);
    }

    if (!Probe_VGA(&primary))
        primary = CLASS_EGA;

    if (primary == CLASS_VGA) {
        current = &VGA_Descriptor;
        for (ProbeDescriptor **d = SVGA_Descriptors; *d != nullptr; d++) {
            if (TestChip(*d, &primary)) {
                current = *d;
                break;
            }
        }
    }

    if (current->probe_coprocessors) {
        for (ProbeDescriptor **d = CoProc_Descriptors; *d != nullptr; d++) {
            if (TestChip(*d, &coproc)) {
                coproc_descriptor = *d;
                break;
            }
        }
    }

    printf("\n");
    bool ramdac_probed = false;
    if (primary == CLASS_VGA) {
        printf("Generic VGA (or unknown SVGA)\n");
    } else if (CHIP_CLASS(primary) == CLASS_VGA) {
        Probe_RamDac(primary, &ramdac);
        ramdac_probed = true;
    }

    result->coproc = nullptr;
    if (coproc != -1) {
        int slot = CHIP_VENDOR(coproc) * 6 + CHIP_NUMBER(coproc);
        result->coproc = (slot >= 0 && slot < 12) ? CoProc_Names[slot] : nullptr;
    }

    if (second != -1) {
        printf("Second video: ");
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

    int vendor = CHIP_VENDOR(primary), chip = CHIP_NUMBER(primary);
    const char *name = (vendor < SVGA_VENDORS && chip < SVGA_CHIPS) ? SVGA_Names[vendor][chip]
                                                                    : nullptr;
    result->chipset = name ? name : SVGA_Names[0][0];
    result->memory = coproc_descriptor ? coproc_descriptor->memory_size()
                                       : current->memory_size();
    result->ramdac = ramdac_probed ? RamDac_Names[ramdac & ~0xC0 & 0x0F] : nullptr;

    disable_video();
    return 1;
}
