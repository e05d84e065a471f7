// RAMDAC models behind ports 0x3C6-0x3C9: the palette with its read and
// write index, the pixel mask, and for the families that have one the hidden
// command register (reached by the access after four consecutive reads of
// 0x3C6) or, on the Bt48x, the register select lines RS2/RS3 that a chip
// drives from an extension register (S3 CR55 -> set_rs_high).
#ifndef DPY_SIM_DACMODEL_H
#define DPY_SIM_DACMODEL_H

#include <cstdint>
#include <string>

#include "Machine.h"

namespace sim {

class DacModel {
  public:
    enum Family {
        Generic,   // pixel mask only
        Sierra15,  // SC11486: hidden register, only bit 7 writable
        Sierra16,  // SC11485/87: bits 5-7 writable, stays selected for further reads
        AcuMos,    // ADAC1: bits 5-7 writable, low bits read 0
        Att490,    // 20C490: mode bits 5-6 only with bit 7, bit 1 selects 8-bit palette
        Att491,    // 20C491: all bits, bit 1 selects 8-bit palette
        Att492,    // 20C492: all bits, 6-bit palette only
        Att493,    // 20C493: like the 490 without the 8-bit palette
        Att497,    // 20C497: bit 5 reads 0
        SS2410,    // Diamond SS2410: its identification byte 0x8E after four reads
        Bt485,     // Bt485: RS2/RS3 from the chip, status 0x8x
        Bt484,     // Bt484: as the Bt485 with status 0x4x
    };

    explicit DacModel(Family family);

    // Board file name (e.g. "att20c491") to family; false when unknown.
    static bool family_by_name(const std::string &name, Family *out);

    uint8_t read(uint16_t port);
    void write(uint16_t port, uint8_t value);
    void set_rs_high(unsigned bits) { rs_high_ = bits & 3; }

    bool eight_bit() const;
    uint8_t command() const { return cmd_; }
    void set_command(uint8_t v) { cmd_ = v; }
    void set_eight_bit(bool on) { force8_ = on; }
    void set_write_index(uint8_t i) { write_index_ = i; }
    uint8_t palette(int entry, int component) const { return pal_[entry][component]; }
    void snapshot(Snapshot &s) const;

  private:
    bool bt() const { return family_ == Bt485 || family_ == Bt484; }
    bool has_hidden() const;
    uint8_t hidden_read();
    void hidden_write(uint8_t v);
    uint8_t bt_read(unsigned rs);
    void bt_write(unsigned rs, uint8_t v);
    uint8_t pal_read();
    void pal_write(uint8_t v);
    void other_access() { reads3c6_ = 0; hidden_selected_ = false; }

    Family family_;
    uint8_t mask_ = 0xFF;
    uint8_t cmd_ = 0;         // hidden command register / Bt48x command register 0
    uint8_t bt_cr1_ = 0, bt_cr2_ = 0, bt_cr3_ = 0;
    uint8_t pal_[256][3] = {};
    uint8_t write_index_ = 0, read_index_ = 0;
    int write_sub_ = 0, read_sub_ = 0;
    bool reading_ = false;    // last index written was the read index
    int reads3c6_ = 0;        // consecutive reads of 0x3C6
    bool hidden_selected_ = false;
    bool force8_ = false;
    unsigned rs_high_ = 0;
};

}  // namespace sim

#endif
