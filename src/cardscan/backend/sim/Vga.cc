/*
 * Models the registers of a VGA or EGA as a port-driven device. Accesses arrive through
 * VgaCore::read and write, which choose a register file by port and then the register its latched
 * index selects. Each register carries its own mask, lock and hooks, so chip models can extend the
 * core by defining more registers. The constructor loads the power-on state, and bit 0 of MISC
 * then decides where the CRTC and status ports answer. Reading input status also resets the
 * attribute flip-flop, so do that before writing an attribute index.
 */
#include "Vga.h"

#include <cstdio>

#include "DacModel.h"
#include "../../VgaRegs.h"

namespace sim {

IndexedRegs::IndexedRegs(const char *prefix, uint8_t index_mask)
    : index_mask(index_mask), prefix_(prefix)
{
}

// Sets presence, value and mask and nothing else, so hooks, sticky bits and readability from an
// earlier definition of the same index survive. The reference points into a fixed array and stays
// good while this object lives.
Reg &IndexedRegs::define(uint8_t idx, uint8_t value, uint8_t wmask)
{
    Reg &r = regs_[idx];
    r.present = true;
    r.value = value;
    r.wmask = wmask;
    return r;
}

uint8_t IndexedRegs::read(uint8_t idx)
{
    Reg &r = regs_[idx & index_mask];
    if (!r.present || !r.readable)
        return 0xFF;
    return r.on_read ? r.on_read(r.value) : r.value;
}

void IndexedRegs::write(uint8_t idx, uint8_t value)
{
    Reg &r = regs_[idx & index_mask];
    if (!r.present)
        return;
    // The lock is asked before anything changes, so a refused write also skips on_write.
    if (r.locked && r.locked())
        return;
    // Bits outside wmask keep their old value: 0xA2 stored, 0x35 written and a mask of 0x0F give
    // 0xA5.
    uint8_t stored = (r.value & ~r.wmask) | (value & r.wmask);
    stored |= r.value & r.sticky;
    // The hook may replace the masked result through its reference; peek still returns the old
    // value while it runs.
    if (r.on_write)
        r.on_write(value, stored);
    r.value = stored;
}

// Reports stored values without calling on_read, so registers that a bus read would hide as 0xFF
// show their contents here.
void IndexedRegs::snapshot(Snapshot &s) const
{
    for (int i = 0; i < 256; i++) {
        if (!regs_[i].present)
            continue;
        char name[16];
        snprintf(name, sizeof name, "%s%02X", prefix_.c_str(), i);
        s.set(name, regs_[i].value);
    }
}

namespace {

// Power-on values of a colour text mode and the bits each register keeps.
struct Std {
    uint8_t idx, value, wmask;
};
const Std SeqRegs[] = {{0x00, 0x03, 0x03}, {0x01, 0x00, 0x3D}, {0x02, 0x03, 0x0F},
                       {0x03, 0x00, 0x3F}, {0x04, 0x02, 0x0E}};
const Std GcRegs[] = {{0x00, 0x00, 0x0F}, {0x01, 0x00, 0x0F}, {0x02, 0x00, 0x0F},
                      {0x03, 0x00, 0x1F}, {0x04, 0x00, 0x03}, {0x05, 0x10, 0x7B},
                      {0x06, 0x0E, 0x0F}, {0x07, 0x00, 0x0F}, {0x08, 0xFF, 0xFF}};
const uint8_t CrtcInit[0x19] = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
const uint8_t AttrInit[0x15] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
                                0x0C, 0x00, 0x0F, 0x08, 0x00};

// Frame timing in bus ticks: a retrace of 600 ticks every 16000.
const uint64_t FrameTicks = 16000, RetraceTicks = 600, LineTicks = 32;

}  // namespace

VgaCore::VgaCore(Machine &m, Kind kind, bool color)
    : m_(m), kind_(kind), misc_(color ? 0x67 : 0x66), seq_("SR"), gc_("GR"), crtc_("CR"),
      attr_("AR", 0x1F)
{
    bool readable = kind == VGA;
    for (const Std &s : SeqRegs)
        seq_.define(s.idx, s.value, s.wmask).readable = readable;
    for (const Std &s : GcRegs)
        gc_.define(s.idx, s.value, s.wmask).readable = readable;
    for (int i = 0; i < 0x19; i++) {
        Reg &r = crtc_.define(uint8_t(i), CrtcInit[i], 0xFF);
        r.readable = readable;
        if (i <= 7) {
            // CR11 bit 7 write-protects the horizontal and vertical timing.
            bool overflow = i == 7;
            // CR11 is looked up at each write, so a change of its bit 7 affects the very next
            // write to CR00-06.
            r.locked = [this, overflow] {
                return !overflow && (crtc_.peek(0x11) & 0x80);
            };
        }
    }
    // The table's 0x8E has bit 7 set, which would lock CR00-06 from the start; 0x0E differs in
    // that bit alone.
    if (readable)
        crtc_.reg(0x11).value = 0x0E;  // unprotected after the BIOS set the mode
    // The EGA's attribute controller stops at 0x13; colour select is VGA only.
    for (int i = 0; i < (kind == VGA ? 0x15 : 0x14); i++) {
        uint8_t wmask = i < 0x10 ? 0x3F : i == 0x10 ? 0xEF : i == 0x11 ? 0xFF
                      : i == 0x12 ? 0x3F : 0x0F;
        attr_.define(uint8_t(i), AttrInit[i], wmask).readable = readable;
    }
    dac_ = std::make_unique<DacModel>(DacModel::Generic);
}

// Defined here because unique_ptr needs the complete DacModel to delete it, and the header only
// forward-declares that class.
VgaCore::~VgaCore() = default;

// Takes ownership and destroys the previous model, so references from ramdac() go stale. The new
// model must not be null: port accesses and snapshot use it unchecked.
void VgaCore::set_ramdac(std::unique_ptr<DacModel> dac)
{
    dac_ = std::move(dac);
}

// Derives the status from the tick count: ticks 15400-15999 of a frame give 0x09 (vertical
// retrace, display off), and earlier the last 6 ticks of each 32-tick line give 0x01.
uint8_t VgaCore::input_status()
{
    attr_data_ = false;
    uint64_t t = m_.ticks() % FrameTicks;
    uint8_t v = 0;
    if (t >= FrameTicks - RetraceTicks)
        v |= 0x08 | 0x01;
    else if ((t % LineTicks) >= LineTicks - 6)
        v |= 0x01;
    return v;
}

bool VgaCore::read(uint16_t port, int width, uint32_t *value)
{
    if (width != 1)
        return false;
    bool vga = kind_ == VGA;
    uint16_t base = crtc_base();
    // Compared against base because these ports move with MISC bit 0: status is at 0x3DA in colour
    // and 0x3BA in mono.
    if (port == base + 0x0A) {
        *value = input_status();
        return true;
    }
    if (port == base + 4 && vga) {
        *value = crtc_.index;
        return true;
    }
    if (port == base + 5 && vga) {
        *value = crtc_.read(crtc_.index);
        return true;
    }
    // An EGA answers just input status 0 from here on; refusing the rest keeps its index latches
    // and MISC unreadable.
    if (!vga) {
        if (port == VGA_STATUS0) {  // input status 0
            *value = 0x10;
            return true;
        }
        return false;
    }
    switch (port) {
    case VGA_ATTR_INDEX: *value = attr_.index; return true;
    case VGA_ATTR_DATA_READ: *value = attr_.read(attr_.index); return true;
    case VGA_STATUS0: *value = 0x10; return true;
    case VGA_SEQ_INDEX: *value = seq_.index; return true;
    case VGA_SEQ_DATA: *value = seq_.read(seq_.index); return true;
    case VGA_FEATURE_READ: *value = 0x00; return true;  // feature control
    case VGA_MISC_READ: *value = misc_; return true;
    case VGA_GC_INDEX: *value = gc_.index; return true;
    case VGA_GC_DATA: *value = gc_.read(gc_.index); return true;
    case VGA_DAC_MASK:
    case VGA_DAC_READ_INDEX:
    case VGA_DAC_WRITE_INDEX:
    case VGA_DAC_DATA: *value = dac_->read(port); return true;
    default: return false;
    }
}

bool VgaCore::write(uint16_t port, int width, uint32_t value)
{
    if (width != 1)
        return false;
    uint8_t v = uint8_t(value);
    uint16_t base = crtc_base();
    if (port == base + 0x0A)  // feature control
        return true;
    if (port == base + 4) {
        crtc_.index = v;
        return true;
    }
    if (port == base + 5) {
        crtc_.write(crtc_.index, v);
        return true;
    }
    switch (port) {
    case VGA_ATTR_INDEX:
        // One port takes index and data in turn: after a status read, writing 0x10 and then 0x01
        // puts 0x01 in AR10. The latch keeps bit 5 for reading back, but register selection drops
        // it.
        if (!attr_data_)
            attr_.index = v & 0x3F;
        else
            attr_.write(attr_.index & 0x1F, v);
        attr_data_ = !attr_data_;
        return true;
    // A change of bit 0 moves the CRTC and status ports from the next access on.
    case VGA_MISC_WRITE: misc_ = v; return true;
    case VGA_ENABLE: return true;  // video subsystem enable
    case VGA_SEQ_INDEX: seq_.index = v; return true;
    case VGA_SEQ_DATA: seq_.write(seq_.index, v); return true;
    case VGA_GC_INDEX: gc_.index = v; return true;
    case VGA_GC_DATA: gc_.write(gc_.index, v); return true;
    case VGA_DAC_MASK: case VGA_DAC_READ_INDEX: case VGA_DAC_WRITE_INDEX: case VGA_DAC_DATA:
        if (kind_ != VGA)
            return false;
        dac_->write(port, v);
        return true;
    default: return false;
    }
}

void VgaCore::snapshot(Snapshot &s) const
{
    s.set("MISC", misc_);
    seq_.snapshot(s);
    gc_.snapshot(s);
    crtc_.snapshot(s);
    attr_.snapshot(s);
    if (kind_ == VGA)
        dac_->snapshot(s);
}

}  // namespace sim
