// S3 86C9xx / 86C8xx / Vision / Trio family.
#include "Probe.h"

// The high nibble of CR30 picks the family and the low one the variant. Two families need a
// further register: 0xA0 reads CR36 and 0xE0 reads CR2E. For example, CR30 = 0xA2 with CR36 bits
// 0-1 both set gives chip 4, id 0x0E0404. Values with no entry give chip 0, so a detected S3 still
// gets a valid vendor and class.
static int S3_Id(int CRTC)
{
    int v = rdinx(CRTC, 0x30);
    int H = v & 0xF0, L = v & 0x0F;

    switch (H) {
    case 0x80:
        if (L == 1) return MAKE_CHIP(VENDOR_S3, 1, CLASS_VGA);
        if (L == 2) return MAKE_CHIP(VENDOR_S3, 2, CLASS_VGA);
        return MAKE_CHIP(VENDOR_S3, 0, CLASS_VGA);
    case 0x90:
        if (L == 0 || L == 1) return MAKE_CHIP(VENDOR_S3, 9, CLASS_VGA);
        if (L == 4) return MAKE_CHIP(VENDOR_S3, 10, CLASS_VGA);
        // 5 and above share one chip number; 2 and 3 match no test and fall through to chip 0.
        if (L >= 5) return MAKE_CHIP(VENDOR_S3, 12, CLASS_VGA);
        return MAKE_CHIP(VENDOR_S3, 0, CLASS_VGA);
    case 0xA0: {
        int cfg = rdinx(CRTC, 0x36) & 0x03;
        if (cfg == 3) {                 // 86C801
            if (L == 0) return MAKE_CHIP(VENDOR_S3, 3, CLASS_VGA);
            if (L >= 2 && L <= 4) return MAKE_CHIP(VENDOR_S3, 4, CLASS_VGA);
            if (L >= 5) return MAKE_CHIP(VENDOR_S3, 5, CLASS_VGA);
            return MAKE_CHIP(VENDOR_S3, 0, CLASS_VGA);
        }
        if (cfg == 0 || cfg == 1) {     // 86C805
            if (L == 0) return MAKE_CHIP(VENDOR_S3, 6, CLASS_VGA);
            if (L >= 2 && L <= 4) return MAKE_CHIP(VENDOR_S3, 7, CLASS_VGA);
            if (L >= 5) return MAKE_CHIP(VENDOR_S3, 8, CLASS_VGA);
            return MAKE_CHIP(VENDOR_S3, 0, CLASS_VGA);
        }
        return MAKE_CHIP(VENDOR_S3, 0, CLASS_VGA);
    }
    case 0xB0: return MAKE_CHIP(VENDOR_S3, 11, CLASS_VGA);
    case 0xC0: return MAKE_CHIP(VENDOR_S3, 13, CLASS_VGA);
    case 0xD0: return MAKE_CHIP(VENDOR_S3, 14, CLASS_VGA);
    case 0xE0:
        switch (rdinx(CRTC, 0x2E)) {
        case 0x10: return MAKE_CHIP(VENDOR_S3, 18, CLASS_VGA);
        case 0x11: return MAKE_CHIP(VENDOR_S3, 19, CLASS_VGA);
        case 0x80: return MAKE_CHIP(VENDOR_S3, 15, CLASS_VGA);
        case 0x90: return MAKE_CHIP(VENDOR_S3, 16, CLASS_VGA);
        case 0xB0: return MAKE_CHIP(VENDOR_S3, 17, CLASS_VGA);
        default:   return MAKE_CHIP(VENDOR_S3, 0, CLASS_VGA);
        }
    default:
        return MAKE_CHIP(VENDOR_S3, 0, CLASS_VGA);
    }
}

// Needs vgaIOBase set beforehand. Both halves of the test matter: a card on which CR35 is always
// writable fails the locked half, and one without the register fails the open half. *Chipset is
// written only on success.
int Probe_S3(int *Chipset)
{
    int result = 0;
    int CRTC = vgaIOBase + 4;

    // CR 35 must be locked with CR 38 = 0 and open with the 0x48 key.
    int old38 = rdinx(CRTC, 0x38);
    wrinx(CRTC, 0x38, 0x00);
    if (!testinx2(CRTC, 0x35, 0x0F)) {
        wrinx(CRTC, 0x38, 0x48);
        // S3_Id runs here while CR38 still holds the key; the old value returns only afterwards,
        // on found and not found alike.
        if (testinx2(CRTC, 0x35, 0x0F)) {
            result = 1;
            *Chipset = S3_Id(CRTC);
        }
    }
    wrinx(CRTC, 0x38, old38);
    return result;
}

int S3Memory(void)
{
    int CRTC = vgaIOBase + 4;
    int old38 = rdinx(CRTC, 0x38);
    int old39 = rdinx(CRTC, 0x39);

    wrinx(VGA_CRTC_INDEX_COLOR, 0x38, 0x48);
    wrinx(VGA_CRTC_INDEX_COLOR, 0x39, 0xA0);
    // By CR 36 bits 5-7.
    static const int sizes[8] = {4096, -1, 3072, 8192, 2048, 6144, 1024, 512};
    // Bits 5-7 are shifted down to index the table: 0xDA >> 5 is 6, which gives 1024 KB. Index 1
    // gives -1, meaning the size is unknown.
    int mem = sizes[(rdinx(VGA_CRTC_INDEX_COLOR, 0x36) >> 5) & 0x07];
    wrinx(CRTC, 0x38, old38);
    wrinx(CRTC, 0x39, old39);
    return mem;
}

ProbeDescriptor S3_Descriptor = {
    .name = "S3",
    .probe = Probe_S3,
    .memory_size = S3Memory,
    .reads_bios = 0,
    .probe_coprocessors = 0,
};
