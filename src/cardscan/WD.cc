// Western Digital / Paradise PVGA1 and WD90Cxx family.
#include "Probe.h"

static unsigned short Ports[] = {0x000, 0x000, 0x3CE, 0x3CF, 0x3C4, 0x3C5};
#define NUMPORTS (sizeof(Ports) / sizeof(Ports[0]))

// Opens one lock after another, GR0F, then CR29, then SR06, and narrows the id by which registers
// behind each turn out writable. Only when GR09 passes both lock tests does it return 1 and set
// *Chipset.
int Probe_WD(int *Chipset)
{
    int result = 0;
    int CRTC = vgaIOBase + 4;

    Ports[0] = CRTC;
    Ports[1] = CRTC + 1;
    EnableIOPorts(NUMPORTS, Ports);

    int oldGR0F = rdinx(0x3CE, 0x0F);

    // GR 09 must be locked with the PR5 key cleared and open with it set.
    modinx(0x3CE, 0x0F, 0x17, 0x00);
    if (!testinx2(0x3CE, 0x09, 0x7F)) {
        wrinx(0x3CE, 0x0F, 0x05);
        if (testinx2(0x3CE, 0x09, 0x7F)) {
            int id;
            result = 1;
            int oldCR29 = rdinx(CRTC, 0x29);
            // Only bits 0-3 and 7 change, so the other bits of CR29 survive; the registers tested
            // next lie behind this key.
            modinx(CRTC, 0x29, 0x8F, 0x85);
            if (!testinx(CRTC, 0x2B)) {
                id = 0x120004;
            } else {
                // SR06 is saved only on this path, because a chip without a writable CR2B is
                // already settled as 0x120004.
                int oldSR06 = rdinx(0x3C4, 0x06);
                wrinx(0x3C4, 0x06, 0x48);
                if (!testinx2(0x3C4, 0x07, 0xF0)) {
                    id = 0x120104;
                } else if (!testinx(0x3C4, 0x10)) {
                    // The order matters: bits 3, 5 and 6 are tried first, so a chip that holds
                    // these and also bits 4 and 7 gets 0x120604.
                    if (testinx2(CRTC, 0x31, 0x68))
                        id = 0x120604;
                    else if (testinx2(CRTC, 0x31, 0x90))
                        id = 0x120504;
                    else
                        id = 0x120404;
                    // Left as the chip expects it afterwards, not restored.
                    wrinx(CRTC, 0x34, 0xA6);
                    if (rdinx(CRTC, 0x32) != 0)
                        wrinx(CRTC, 0x34, 0x00);
                } else if (testinx(0x3C4, 0x25)) {
                    id = 0x120704;
                } else if (testinx2(0x3C4, 0x14, 0x0F)) {
                    // CR34 is changed only while CR31 and CR37 are examined, and its old value
                    // returns once the id is chosen.
                    int oldCR34 = rdinx(CRTC, 0x34);
                    wrinx(CRTC, 0x34, 0xA0);
                    if (testinx(CRTC, 0x31))
                        id = 0x120804;
                    else if (rdinx(CRTC, 0x37) == 0x31)
                        id = 0x120A04;
                    else
                        id = 0x120904;
                    wrinx(CRTC, 0x34, oldCR34);
                } else {
                    if (!testinx2(0x3C4, 0x10, 0x04))
                        id = 0x120204;
                    else
                        id = 0x120304;
                }
                // The locks are put back in the reverse of the order they were opened: SR06, CR29,
                // and finally GR0F.
                wrinx(0x3C4, 0x06, oldSR06);
            }
            *Chipset = id;
            wrinx(CRTC, 0x29, oldCR29);
        }
    }

    // Outside both tests, since modinx has changed GR0F even when the chip turns out to be another
    // make.
    wrinx(0x3CE, 0x0F, oldGR0F);
    DisableIOPorts(NUMPORTS, Ports);
    return result;
}

int WDMemory(void)
{
    // No size is worked out for this family; -1 is also what TsengMemory returns when it cannot
    // tell.
    return -1;
}

ProbeDescriptor WD_Descriptor = {
    "WD", Probe_WD, WDMemory, Ports, NUMPORTS, 0, 0, 0,
};
