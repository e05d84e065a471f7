// The VGA core of the simulated PC: Miscellaneous Output, sequencer,
// graphics controller, CRTC (at 0x3D4 or 0x3B4 by MISC bit 0), attribute
// controller with its address/data flip-flop, input status, and the DAC
// ports, which it hands to the board's RAMDAC model (DacModel.h).
// An EGA is the same core with the EGA's write-only registers.
#ifndef DPY_SIM_VGA_H
#define DPY_SIM_VGA_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Machine.h"

namespace sim {

class DacModel;

struct Reg {
    bool present = false;
    uint8_t value = 0;
    uint8_t wmask = 0;     // bits a write changes
    uint8_t sticky = 0;    // bits that stay 1 once written 1
    bool readable = true;  // false: reads give 0xFF (EGA)
    std::function<bool()> locked;                         // writes ignored while true
    std::function<uint8_t(uint8_t stored)> on_read;       // what a read returns
    std::function<void(uint8_t written, uint8_t &stored)> on_write;  // after the mask
};

// One indexed register file: an index latch and up to 256 registers.
class IndexedRegs {
  public:
    IndexedRegs(const char *prefix, uint8_t index_mask = 0xFF);

    Reg &define(uint8_t idx, uint8_t value, uint8_t wmask);
    Reg &reg(uint8_t idx) { return regs_[idx]; }
    const Reg &reg(uint8_t idx) const { return regs_[idx]; }

    // Data-port semantics at the current or a given index, hooks included.
    uint8_t read(uint8_t idx);
    void write(uint8_t idx, uint8_t value);
    // Raw stored value, no hooks: for models and tests.
    uint8_t peek(uint8_t idx) const { return regs_[idx].value; }

    uint8_t index = 0;
    uint8_t index_mask;

    void snapshot(Snapshot &s) const;

  private:
    std::string prefix_;
    Reg regs_[256];
};

class VgaCore : public Device {
  public:
    enum Kind { VGA, EGA };
    VgaCore(Machine &m, Kind kind, bool color);
    ~VgaCore() override;

    const char *name() const override { return kind_ == EGA ? "ega" : "vga"; }
    bool read(uint16_t port, int width, uint32_t *value) override;
    bool write(uint16_t port, int width, uint32_t value) override;
    void snapshot(Snapshot &s) const override;

    IndexedRegs &seq() { return seq_; }
    IndexedRegs &gc() { return gc_; }
    IndexedRegs &crtc() { return crtc_; }
    IndexedRegs &attr() { return attr_; }
    bool color() const { return misc_ & 1; }
    uint16_t crtc_base() const { return color() ? 0x3D0 : 0x3B0; }
    bool attr_flipflop_data() const { return attr_data_; }
    Kind kind() const { return kind_; }

    DacModel &ramdac() { return *dac_; }
    void set_ramdac(std::unique_ptr<DacModel> dac);

  private:
    uint8_t input_status();

    Machine &m_;
    Kind kind_;
    uint8_t misc_;
    IndexedRegs seq_, gc_, crtc_, attr_;
    bool attr_data_ = false;  // flip-flop: false = next 0x3C0 write is the index
    std::unique_ptr<DacModel> dac_;
};

}  // namespace sim

#endif
