// Number Nine Imagine 128, found on the PCI bus.
#include "Probe.h"
#include "I128.h"

static int listed(int did, const int *devices, int ndevices)
{
    for (int i = 0; i < ndevices; i++)
        if (did == devices[i])
            return 1;
    return 0;
}

int PCI_FindDevice(int vendor, const int *devices, int ndevices, int *found)
{
    // Mechanism 2 off; then see whether 0xCF8 keeps the mechanism-1 enable bit.
    outp(0xCF8, 0x00);
    outp(0xCFA, 0x00);
    unsigned held = inpl(0xCF8);
    outpl(0xCF8, 0x80000000U);
    unsigned check = inpl(0xCF8);
    outpl(0xCF8, held);
    if (check != 0x80000000U)
        return 0;

    int any = 0;
    for (unsigned bus = 0; bus < 16; bus++) {
        for (unsigned dev = 0; dev < 32; dev++) {
            outpl(0xCF8, 0x80000000U | (bus << 16) | (dev << 11));
            unsigned id = inpl(0xCFC);
            int ven = (int)(id & 0xFFFF);
            int did = (int)((id >> 16) & 0xFFFF);
            if (ven == 0xFFFF)
                continue;
            any = 1;
            if (ven == vendor && listed(did, devices, ndevices)) {
                *found = did;
                return 1;
            }
        }
    }
    if (any)
        return 0;

    // Mechanism 2: one 256-byte window per device at 0xC000-0xCFFF.
    outp(0xCF8, 0xF1);
    outp(0xCFA, 0x00);
    for (int win = 0xC000; win < 0xD000; win += 0x100) {
        unsigned cls = inpl(win + 8);
        if (((cls >> 24) & 0xFF) != 0x03)
            continue;
        int ven = inpw(win);
        int did = inpw(win + 2);
        if (ven == vendor && listed(did, devices, ndevices)) {
            outp(0xCF8, 0x00);
            *found = did;
            return 1;
        }
    }
    outp(0xCF8, 0x00);
    return 0;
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

int I128Memory(void)
{
    return 4096;
}

ProbeDescriptor I128_Descriptor = {
    "Number 9", Probe_i128, I128Memory, NULL, 0, 0, 0, 0,
};
