/*
 * Simulates a palette DAC as port accesses that change a small set of latches and a 256-entry
 * table. read() and write() first split on the family: Bt48x parts combine the port with the high
 * select lines into a 4-bit register number, the others decode the port directly. For those,
 * consecutive mask-port reads are counted, and the count decides whether the next mask access
 * reaches the mask or the command register. That register in turn sets the palette width that
 * palette reads and writes apply.
 */
#include "DacModel.h"

#include <cstdio>
#include "../../VgaRegs.h"

namespace sim {

namespace {
struct Named {
    const char *name;
    DacModel::Family family;
};
const Named Names[] = {
    {"generic", DacModel::Generic},     {"sierra15", DacModel::Sierra15},
    {"sierra16", DacModel::Sierra16},   {"acumos", DacModel::AcuMos},
    {"att20c490", DacModel::Att490},    {"att20c491", DacModel::Att491},
    {"att20c492", DacModel::Att492},    {"att20c493", DacModel::Att493},
    {"att20c497", DacModel::Att497},    {"ss2410", DacModel::SS2410},
    {"bt485", DacModel::Bt485},         {"bt484", DacModel::Bt484},
};
}  // namespace

DacModel::DacModel(Family family) : family_(family)
{
    // A text-mode palette: something other than zeros, so a test that loses
    // an entry shows it.
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            pal_[i][c] = uint8_t((i * 7 + c * 13) & 0x3F);
}

bool DacModel::family_by_name(const std::string &name, Family *out)
{
    // Exact, case-sensitive match; on failure *out is left untouched.
    for (const Named &n : Names) {
        if (name == n.name) {
            *out = n.family;
            return true;
        }
    }
    return false;
}

bool DacModel::has_hidden() const
{
    // The Bt48x parts are excluded because their command register has its own select address, 0x6.
    return family_ != Generic && !bt();
}

bool DacModel::eight_bit() const
{
    // The forced setting wins over the family, so even a part without a width bit can be made
    // 8-bit.
    if (force8_)
        return true;
    switch (family_) {
    case Att490: case Att491: case Bt485: case Bt484: return cmd_ & 0x02;
    default: return false;
    }
}

uint8_t DacModel::hidden_read()
{
    // The SS2410 answers a constant here, although hidden_write() still stores what was written
    // and command() returns it.
    return family_ == SS2410 ? 0x8E : cmd_;
}

void DacModel::hidden_write(uint8_t v)
{
    switch (family_) {
    case Sierra15: cmd_ = v & 0x80; break;
    case Sierra16: case AcuMos: cmd_ = v & 0xE0; break;
    case Att490:
        // The mode field only counts with bit 7; without it the chip drops it.
        cmd_ = (v & 0x80) ? (v & 0xEE) : (v & 0x8E);
        break;
    // With bit 7 clear, bits 5-6 are lost: 0x60 stores 0x00, while 0xE0 stores 0xE0. Bits 0, 1 and
    // 4 are dropped either way.
    case Att493: cmd_ = (v & 0x80) ? (v & 0xEC) : (v & 0x8C); break;
    case Att491: case Att492: cmd_ = v; break;
    case Att497: cmd_ = v & 0xDF; break;
    case SS2410: cmd_ = v; break;
    default: break;
    }
}

uint8_t DacModel::pal_read()
{
    // The mask applies to the returned value and not to the table, so an entry stored as 0xFF
    // reads 0x3F in 6-bit mode and 0xFF again in 8-bit mode.
    uint8_t v = pal_[read_index_][read_sub_];
    if (!eight_bit())
        v &= 0x3F;
    // After the third component the index moves to the next entry; being 8 bits wide it wraps from
    // 255 to 0.
    if (++read_sub_ == 3) {
        read_sub_ = 0;
        read_index_++;
    }
    return v;
}

void DacModel::pal_write(uint8_t v)
{
    // Here the top two bits are lost for good: a later switch to 8-bit mode does not bring them
    // back.
    pal_[write_index_][write_sub_] = eight_bit() ? v : (v & 0x3F);
    if (++write_sub_ == 3) {
        write_sub_ = 0;
        write_index_++;
    }
}

// Bt48x registers by RS3..RS0 (RS1:0 from the port, RS3:2 from the chip).
uint8_t DacModel::bt_read(unsigned rs)
{
    switch (rs) {
    case 0x0: return write_index_;
    case 0x1: return pal_read();
    case 0x2: return mask_;
    case 0x3: return reading_ ? 0x03 : 0x00;
    case 0x6: return cmd_;
    case 0x8: return bt_cr1_;
    case 0x9: return bt_cr2_;
    // To reach CR3, set bit 7 through select 0x6, write 1 to select 0x0, then access select 0xA.
    case 0xA:
        // With CR0 bit 7 the status address answers CR3 while the address is 1.
        if (family_ == Bt485 && (cmd_ & 0x80) && write_index_ == 0x01)
            return bt_cr3_;
        return family_ == Bt485 ? 0x80 : 0x40;
    default: return 0x00;
    }
}

void DacModel::bt_write(unsigned rs, uint8_t v)
{
    switch (rs) {
    case 0x0: write_index_ = v; write_sub_ = 0; reading_ = false; break;
    case 0x1: pal_write(v); break;
    case 0x2: mask_ = v; break;
    case 0x3: read_index_ = v; read_sub_ = 0; reading_ = true; break;
    case 0x6: cmd_ = v; break;
    case 0x8: bt_cr1_ = v; break;
    case 0x9: bt_cr2_ = v; break;
    case 0xA:
        // Without that unlock the write is dropped, since the status is read-only.
        if (family_ == Bt485 && (cmd_ & 0x80) && write_index_ == 0x01)
            bt_cr3_ = v;
        break;
    default: break;
    }
}

static unsigned low_rs(uint16_t port)
{
    // Select order differs from port order: 0x3C8 is 0, 0x3C9 is 1, 0x3C6 is 2 and 0x3C7 is 3.
    // With the high lines at 2, port 0x3C6 becomes (2 << 2) | 2 = 0xA.
    switch (port) {
    case VGA_DAC_WRITE_INDEX: return 0;
    case VGA_DAC_DATA: return 1;
    case VGA_DAC_MASK: return 2;
    default: return 3;
    }
}

uint8_t DacModel::read(uint16_t port)
{
    if (bt())
        return bt_read((rs_high_ << 2) | low_rs(port));
    switch (port) {
    case VGA_DAC_MASK:
        // The count is tested before it is raised, so four reads return the mask and the fifth
        // returns the command register.
        if (has_hidden() && (reads3c6_ >= 4 || hidden_selected_)) {
            uint8_t v = hidden_read();
            // The 15/16-bit Sierra parts keep the register selected for
            // further reads; the others fall back to the pixel mask.
            reads3c6_ = 0;
            hidden_selected_ = family_ == Sierra16;
            return v;
        }
        reads3c6_++;
        return mask_;
    // Reading this port gives the direction of the last index write, not the index itself.
    case VGA_DAC_READ_INDEX: other_access(); return reading_ ? 0x03 : 0x00;
    case VGA_DAC_WRITE_INDEX: other_access(); return write_index_;
    default: other_access(); return pal_read();
    }
}

void DacModel::write(uint16_t port, uint8_t v)
{
    if (bt()) {
        bt_write((rs_high_ << 2) | low_rs(port), v);
        return;
    }
    switch (port) {
    case VGA_DAC_MASK:
        // Uses the same condition as the read side. The reset at the end then drops the selection,
        // so another command write needs four new mask reads, on the Sierra16 too.
        if (has_hidden() && (reads3c6_ >= 4 || hidden_selected_))
            hidden_write(v);
        else
            mask_ = v;
        break;
    // Clearing the component counter makes the next data read start at the first component, even
    // if the last triple was left unfinished.
    case VGA_DAC_READ_INDEX: read_index_ = v; read_sub_ = 0; reading_ = true; break;
    case VGA_DAC_WRITE_INDEX: write_index_ = v; write_sub_ = 0; reading_ = false; break;
    default: pal_write(v); break;
    }
    other_access();
}

void DacModel::snapshot(Snapshot &s) const
{
    s.set("DAC.mask", mask_);
    if (family_ != Generic)
        s.set("DAC.cmd", cmd_);
    if (bt()) {
        s.set("DAC.cr1", bt_cr1_);
        s.set("DAC.cr2", bt_cr2_);
        s.set("DAC.cr3", bt_cr3_);
    }
    for (int i = 0; i < 256; i++) {
        char name[16];
        // Packs the stored components without the 6-bit mask, so a change of width alone does not
        // show as a palette change. Entry 1 starts as 7, 20, 33 and is reported as 0x071421.
        snprintf(name, sizeof name, "DAC.pal%02X", i);
        s.set(name, (pal_[i][0] << 16) | (pal_[i][1] << 8) | pal_[i][2]);
    }
}

}  // namespace sim
