// Which RAMDAC sits behind ports 0x3C6-0x3C9.
#include <cstdio>

#include "Probe.h"
#include "Trace.h"

// Caps the rereads of the pixel mask in generic_tests: one read before the loop and at most 256
// inside it.
static const int SettleReads = 256;

// Tries to store 0xFF in all three components of palette entry 0; a DAC that keeps only six bits
// per component cannot give 0xFF back. The entry is restored, but the pixel mask stays at 0xFF, so
// a caller that needs the old mask must save it first.
int Width8Check(void)
{
    outp(VGA_DAC_MASK, 0xFF);
    dactopel();
    outp(VGA_DAC_READ_INDEX, 0x00);
    int saved[3];
    for (int &c : saved)
        c = inp(VGA_DAC_DATA);
    // The index is set afresh before each pass because three data accesses complete an entry and
    // move the DAC on to the next one.
    outp(VGA_DAC_WRITE_INDEX, 0x00);
    for (int i = 0; i < 3; i++)
        outp(VGA_DAC_DATA, 0xFF);
    outp(VGA_DAC_READ_INDEX, 0x00);
    int wide = 1;
    for (int i = 0; i < 3; i++) {
        if (inp(VGA_DAC_DATA) != 0xFF) {
            wide = 0;
            break;
        }
    }
    outp(VGA_DAC_WRITE_INDEX, 0x00);
    for (int c : saved)
        outp(VGA_DAC_DATA, c);
    Trace_Note(wide ? "palette kept 0xFF: 8 bits wide"
                    : "palette did not keep 0xFF: 6 bits wide");
    return wide;
}

// Every command-register access goes through dactocomm first.
static int read_cmd()
{
    return Trace_Helper(
        [] {
            dactocomm();
            return inp(VGA_DAC_MASK);
        },
        [](int value) { Trace_Note("command register = 0x%02X", value); });
}

static void write_cmd(int value)
{
    Trace_Helper(
        [=] {
            dactocomm();
            outp(VGA_DAC_MASK, value);
            return 0;
        },
        [=](int) { Trace_Note("command register := 0x%02X", value & 0xFF); });
}

// Tells the AT&T parts apart by which command bits hold, and overwrites *ramdac on every path. If
// 0xE0 does not stick in the top three bits the answer is 13. Otherwise 0x60 is written: top bits
// that read back non-zero lead to the width test, and all zero leads to the test of bit 1. All
// paths meet at the end, where the original command is written back.
void CheckATT(int *ramdac)
{
    int keep = read_cmd();
    write_cmd(0xE0);
    if ((read_cmd() & 0xE0) != 0xE0) {
        *ramdac = 13;  // 20C497
    } else {
        write_cmd(0x60);
        if ((read_cmd() & 0xE0) != 0) {
            int b = read_cmd();
            write_cmd(b | 0x02);
            *ramdac = Width8Check() ? 0x4A : 11;  // 20C491 : 20C492
        } else {
            int b = read_cmd();
            write_cmd(b | 0x02);
            *ramdac = (read_cmd() & 0x02) ? 0x49 : 12;  // 20C490 : 20C493
        }
    }
    write_cmd(keep);
}

// Looks for the DAC's status byte at 0x3C6 while the low two bits of CR55 select another set of
// DAC registers. Returns 1 with *ramdac set, 0x80 included when the palette is 8 bits wide. On 0
// *ramdac is untouched, so the caller can go on to generic_tests.
int S3_Bt485Check(int *ramdac)
{
    unsigned short cr = vgaIOBase + 4;
    int found = 0;
    int cr38 = rdinx(cr, 0x38), cr39 = rdinx(cr, 0x39);
    // These keys open the extended registers, CR55 among them, so both locks are put back last,
    // after CR55.
    wrinx(cr, 0x38, 0x48);
    wrinx(cr, 0x39, 0xA5);
    int pel = inp(VGA_DAC_MASK);
    int s = rdinx(cr, 0x55);
    outp(VGA_DAC_MASK, 0xFF);

    wrinx(cr, 0x55, (s & 0xFC) | 0x02);
    // Only the top two bits count: 0x9F matches because 0x9F & 0xC0 is 0x80, while 0xDF gives 0xC0
    // and does not.
    if ((inp(VGA_DAC_MASK) & 0xC0) == 0x80) {
        *ramdac = 0x4E;
        found = 1;
        if (Width8Check())
            *ramdac |= 0x80;
    } else {
        wrinx(cr, 0x55, (s & 0xFC) | 0x01);
        if (inp(VGA_DAC_MASK) & 0x80) {
            wrinx(cr, 0x55, s & 0xFC);
            // Second try: the write index is cleared with the select bits at 0, then the status
            // byte is read again. The index must be restored under that same selection, or the
            // write would reach a different DAC register.
            int windex = inp(VGA_DAC_WRITE_INDEX);
            outp(VGA_DAC_WRITE_INDEX, 0x00);
            wrinx(cr, 0x55, (s & 0xFC) | 0x02);
            if ((inp(VGA_DAC_MASK) & 0xC0) == 0x80) {
                *ramdac = 0x4E;
                found = 1;
                wrinx(cr, 0x55, s & 0xFC);
                if (Width8Check())
                    *ramdac |= 0x80;
            }
            wrinx(cr, 0x55, s & 0xFC);
            outp(VGA_DAC_WRITE_INDEX, windex);
        }
    }

    wrinx(cr, 0x55, s);
    outp(VGA_DAC_MASK, pel);
    wrinx(cr, 0x39, cr39);
    wrinx(cr, 0x38, cr38);
    return found;
}

// Steps through the pixel mask and the hidden command register that many
// RAMDACs put behind it; leaves the slot 0 (generic) when there is none.
static void generic_tests(int *ramdac)
{
    // Wait for the mask to read steadily; bounded, so a port that never
    // settles cannot hang the probe.
    dactopel();
    int prev, reads = 1;
    {
        TraceQuiet quiet;  // the note sums the reads up
        prev = inp(VGA_DAC_MASK);
        for (int i = 0; i < SettleReads; i++) {
            int now = inp(VGA_DAC_MASK);
            reads++;
            if (now == prev)
                break;
            prev = now;
        }
    }
    Trace_Note("pixel mask read %d times, last 0x%02X", reads, prev);

    // dactocomm returns its fourth read, and up to eight more follow, so 0x8E may turn up in any
    // of nine values.
    int b = dactocomm();
    for (int i = 0; i < 8 && b != 0x8E; i++)
        b = inp(VGA_DAC_MASK);
    if (b == 0x8E) {
        Trace_Note("0x3C6 gave 0x8E after dactocomm");
        *ramdac = 2;  // SS2410
        dactopel();
        return;
    }

    int cmd = read_cmd();
    dactopel();
    int mask = inp(VGA_DAC_MASK);

    // After dactopel a write to 0x3C6 reaches the pixel mask. With cmd 0x00 the mask becomes 0xFF:
    // reading 0xFF through read_cmd means both are one register, while 0x00 means the command
    // register is separate.
    outp(VGA_DAC_MASK, cmd ^ 0xFF);
    int back = read_cmd();
    bool separate = back != (cmd ^ 0xFF);
    Trace_Note("pixel mask := 0x%02X; after dactocomm 0x3C6 reads 0x%02X: %s", cmd ^ 0xFF, back,
               separate ? "a separate command register" : "the pixel mask, no command register");
    if (separate) {
        // Flips bits 5 and 6 and looks at the top three: cmd 0x00 becomes 0x60, and a readback of
        // 0x60 to 0x7F passes.
        int t = cmd ^ 0x60;
        write_cmd(t);
        int r = read_cmd();
        *ramdac = 3;  // Sierra 15-bit
        if ((t & 0xE0) == (r & 0xE0)) {
            int q = inp(VGA_DAC_MASK);
            dactopel();
            *ramdac = 4;  // Sierra 15/16-bit
            if (inp(VGA_DAC_MASK) == q) {
                write_cmd(0xFF);
                if (read_cmd() != 0xFF)
                    *ramdac = 5;  // AcuMos ADAC1
                else
                    CheckATT(ramdac);
            }
        } else {
            // Second pattern, flipping bits 6 and 7. If those do not hold either, the answer stays
            // 3.
            t = cmd ^ 0xC0;
            write_cmd(t);
            r = read_cmd();
            if ((t & 0xC0) == (r & 0xC0))
                CheckATT(ramdac);
        }
    }

    // The command goes back first, since dactopel must come before the last write for it to reach
    // the mask.
    write_cmd(cmd);
    dactopel();
    outp(VGA_DAC_MASK, mask);
}

// Stores the DAC type in *ramdac and ORs in 0x80 for an 8-bit palette, so 0x4A becomes 0xCA. Cases
// that return early skip that final width test: a failed BIOS read leaves 0, and the S3 check has
// already done its own.
void Probe_RamDac(int chip, int *ramdac)
{
    *ramdac = 0;

    switch (CHIP_VENDOR(chip)) {
    case 3: {  // ATI: the BIOS says whether its own DAC is fitted
        unsigned char b;
        if (ReadBIOS(0x44, &b, 1) != 1) {
            fprintf(stderr, "%s: Failed to read ATI BIOS data\n", MyName);
            return;
        }
        if (b & 0x80)
            *ramdac = 6;
        else
            generic_tests(ramdac);
        break;
    }
    case 6:
        // Vendor bits are equal within this case, so comparing whole ids compares chip numbers:
        // chip 6 gives 7 and higher ones give 8.
        if (chip >= MAKE_CHIP(VENDOR_CIRRUS, 6, CLASS_VGA)) {
            *ramdac = chip == MAKE_CHIP(VENDOR_CIRRUS, 6, CLASS_VGA) ? 7 : 8;
            break;
        }
        generic_tests(ramdac);
        break;
    case 14:
        // The && keeps S3_Bt485Check, which writes to CR55, away from chips 0 and 1.
        if (chip >= MAKE_CHIP(VENDOR_S3, 2, CLASS_VGA) && S3_Bt485Check(ramdac)) {
            return;
        }
        generic_tests(ramdac);
        break;
    case 7:
        *ramdac = Compaq_RAMDAC();
        return;
    default:
        generic_tests(ramdac);
        break;
    }

    if (Width8Check())
        *ramdac |= 0x80;
}
