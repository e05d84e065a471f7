// Compaq Advanced VGA and QVision, recognised by BIOS signature and the
// GR 03 echo at the QVision test port.
#include <stdio.h>
#include <string.h>
#include "Probe.h"
#include "Compaq.h"

// Finds a Compaq BIOS by its signature, then confirms the chip by checking that the low bits of GR
// 03 echo at a test port. Memory size and RAMDAC kind pass through these two globals, so the probe
// must run before the routines that return them.
int qvMemSize = -1;
int qv_ram_dac = -1;

int Probe_Compaq(int *Chipset)
{
    int result = 0;
    unsigned char size;
    unsigned char sig[6];

    if (ReadBIOS(0x02, &size, 1) != 1) {
        fprintf(stderr, "%s: Failed to find get Compaq BIOS address\n", MyName);
        return 0;
    }
    // The byte counts 512-byte blocks, so 0x40 means 32 KB and puts the signature at offset 32746.
    if (size > 0x40) {
        return 0;
    }
    if (ReadBIOS(size * 512 - 22, sig, 6) != 6) {
        fprintf(stderr, "%s: Failed to read Compaq BIOS signature\n", MyName);
        return 0;
    }
    if (memcmp(sig, "COMPAQ", 6) == 0) {
        int oldGR00 = rdinx(VGA_GC_INDEX, 0x00);
        int oldGR03 = rdinx(VGA_GC_INDEX, 0x03);
        int oldGR0F = rdinx(VGA_GC_INDEX, 0x0F);
        // GR 0F is set before GR 10 is saved and put back after GR 10 is restored, so every access
        // to GR 10 sees the same GR 0F.
        wrinx(VGA_GC_INDEX, 0x0F, 0x05);
        int oldGR10 = rdinx(VGA_GC_INDEX, 0x10);
        wrinx(VGA_GC_INDEX, 0x00, (~oldGR00) & 0xFF);
        wrinx(VGA_GC_INDEX, 0x10, oldGR10 | 0x08);
        int testPort = (oldGR10 & 0x04) ? 0x53C8 : 0x33C8;

        int A = inp(testPort);
        // Inverting the bits rules out a port stuck at one value: GR 03 = 2 must read back as 2,
        // then 5.
        wrinx(VGA_GC_INDEX, 0x03, (~oldGR03) & 0x07);
        int B = inp(testPort);
        if (A == (oldGR03 & 0x07) && B == ((~oldGR03) & 0x07)) {
            int id;
            result = 1;
            int E = (rdinx(VGA_GC_INDEX, 0x0C) & 0xF8) >> 3;
            if (E == 5 || E == 16) {
                id = MAKE_CHIP(VENDOR_COMPAQ, 1, CLASS_VGA);
            } else if (E == 6) {
                id = MAKE_CHIP(VENDOR_COMPAQ, 2, CLASS_VGA);
            } else if (E == 14) {
                // GR 54 counts units of 256 KB: 4 becomes 1024.
                qvMemSize = rdinx(VGA_GC_INDEX, 0x54) << 8;
                id = (rdinx(VGA_GC_INDEX, 0x56) & 0x04) ? MAKE_CHIP(VENDOR_COMPAQ, 3, CLASS_VGA)
                                                 : MAKE_CHIP(VENDOR_COMPAQ, 2, CLASS_VGA);
                int dac = rdinx(VGA_GC_INDEX, 0x0D);
                if ((dac & 0x01) || (dac & 0x7F) == 0) {
                    int rev = rdinx(VGA_GC_INDEX, 0x56) | (rdinx(VGA_GC_INDEX, 0x57) << 8);
                    qv_ram_dac = (rev == 0x0936) ? 1 : 0;
                }
            } else {
                id = MAKE_CHIP(VENDOR_COMPAQ, 0, CLASS_VGA);
            }
            *Chipset = id;
        }
        wrinx(VGA_GC_INDEX, 0x10, oldGR10);
        wrinx(VGA_GC_INDEX, 0x0F, oldGR0F);
        wrinx(VGA_GC_INDEX, 0x03, oldGR03);
        wrinx(VGA_GC_INDEX, 0x00, oldGR00);
    }
    return result;
}

int CompaqMemory(void)
{
    return qvMemSize;
}

int Compaq_RAMDAC(void)
{
    // Only 0 selects 0x4F; the undecided -1 is nonzero and gives 0x4E.
    return qv_ram_dac ? 0x4E : 0x4F;
}

ProbeDescriptor Compaq_Descriptor = {
    .name = "Compaq",
    .probe = Probe_Compaq,
    .memory_size = CompaqMemory,
    .reads_bios = 1,
    .probe_coprocessors = 0,
};
