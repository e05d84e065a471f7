// S3 86C9xx / 86C8xx / Vision / Trio family.
#include "Probe.h"

static unsigned short Ports[] = {0x000, 0x000};
#define NUMPORTS (sizeof(Ports) / sizeof(Ports[0]))

// Decodes CR30, with the high nibble choosing the group and the low one the member: 0x95 gives
// 0xE0C04. Values not listed give 0xE0004. Probe_S3 calls it while the 0x48 key is still in CR38.
static int S3_Id(int CRTC)
{
    int v = rdinx(CRTC, 0x30);
    int H = v & 0xF0, L = v & 0x0F;

    switch (H) {
    case 0x80:
        if (L == 1) return 0xE0104;
        if (L == 2) return 0xE0204;
        return 0xE0004;
    case 0x90:
        if (L == 0 || L == 1) return 0xE0904;
        if (L == 4) return 0xE0A04;
        if (L >= 5) return 0xE0C04;
        return 0xE0004;
    case 0xA0: {
        // CR30 is not enough for this group, so CR36 bits 0-1 choose between two tables; the value
        // 2 belongs to neither and gives 0xE0004.
        int cfg = rdinx(CRTC, 0x36) & 0x03;
        if (cfg == 3) {                 // 86C801
            if (L == 0) return 0xE0304;
            if (L >= 2 && L <= 4) return 0xE0404;
            if (L >= 5) return 0xE0504;
            return 0xE0004;
        }
        if (cfg == 0 || cfg == 1) {     // 86C805
            if (L == 0) return 0xE0604;
            if (L >= 2 && L <= 4) return 0xE0704;
            if (L >= 5) return 0xE0804;
            return 0xE0004;
        }
        return 0xE0004;
    }
    case 0xB0: return 0xE0B04;
    case 0xC0: return 0xE0D04;
    case 0xD0: return 0xE0E04;
    case 0xE0:
        // For this group the chip is told by CR2E, and the low nibble of CR30 is ignored.
        switch (rdinx(CRTC, 0x2E)) {
        case 0x10: return 0xE1204;
        case 0x11: return 0xE1304;
        case 0x80: return 0xE0F04;
        case 0x90: return 0xE1004;
        case 0xB0: return 0xE1104;
        default:   return 0xE0004;
        }
    default:
        return 0xE0004;
    }
}

// Both halves of the test are needed: a chip whose CR35 is writable regardless of CR38 fails the
// first, and one where it never is fails the second. *Chipset is written only on success.
int Probe_S3(int *Chipset)
{
    int result = 0;
    int CRTC = vgaIOBase + 4;

    Ports[0] = CRTC;
    Ports[1] = CRTC + 1;
    EnableIOPorts(NUMPORTS, Ports);

    // CR 35 must be locked with CR 38 = 0 and open with the 0x48 key.
    int old38 = rdinx(CRTC, 0x38);
    wrinx(CRTC, 0x38, 0x00);
    if (!testinx2(CRTC, 0x35, 0x0F)) {
        wrinx(CRTC, 0x38, 0x48);
        if (testinx2(CRTC, 0x35, 0x0F)) {
            result = 1;
            *Chipset = S3_Id(CRTC);
        }
    }
    // Reached on success and failure alike, and done before the ports are disabled.
    wrinx(CRTC, 0x38, old38);
    DisableIOPorts(NUMPORTS, Ports);
    return result;
}

int S3Memory(void)
{
    int CRTC = vgaIOBase + 4;
    int old38 = rdinx(CRTC, 0x38);
    int old39 = rdinx(CRTC, 0x39);

    wrinx(0x3D4, 0x38, 0x48);
    wrinx(0x3D4, 0x39, 0xA0);
    // By CR 36 bits 5-7.
    static const int sizes[8] = {4096, -1, 3072, 8192, 2048, 6144, 1024, 512};
    // For example 0xC5 gives index 6 and so 1024; index 1 has no size and gives -1.
    int mem = sizes[(rdinx(0x3D4, 0x36) >> 5) & 0x07];
    wrinx(CRTC, 0x38, old38);
    wrinx(CRTC, 0x39, old39);
    return mem;
}

ProbeDescriptor S3_Descriptor = {
    "S3", Probe_S3, S3Memory, Ports, NUMPORTS, 0, 0, 0,
};
