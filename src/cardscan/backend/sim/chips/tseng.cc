// Tseng Labs ET3000, ET4000 and ET4000/W32 family.
//
//   chip tseng et3000|et4000|w32 [cr37=N] [ident=N] [key=on]
//
// ET4000 and W32: the extended CRTC registers (CR 32-37, 3F; W32 also CR 30)
// and the segment select at 0x3CD take writes only while the "key" is on,
// i.e. the Hercules compatibility register 0x3BF holds 0x03 and the display
// mode control register (0x3D8, or 0x3B8 with MISC bit 0 clear) holds 0xA0.
// Both are kept as latches that read back.  CR 37 straps the memory
// (bits 0-1 chip count and width, bit 7 doubling); by default it follows the
// board's memory line.  The W32 has the IMA port 0x217A (index, readable)
// and 0x217B (data); index 0xEC is the read-only identification register
// (`ident`).  The ET3000 has no key: CR 1B-25 and 0x3CD (bits 0-7) are
// always writable.
#include <cstdio>
#include <memory>

#include "ChipUtil.h"
#include "../../../VgaRegs.h"

namespace sim {
namespace {

using chips::byte_arg;

class Tseng : public Device {
  public:
    Tseng(VgaCore *vga, bool et3000, bool w32, int ident, bool key_on)
        : vga_(vga), et3000_(et3000), w32_(w32)
    {
        if (key_on) {
            herc_ = 0x03;
            mode_ = 0xA0;
        }
        for (int i = 0; i < 256; i++)
            ima_[i] = 0x00;
        ima_[0xEC] = uint8_t(ident);
    }

    const char *name() const override { return "tseng"; }

    bool key() const { return et3000_ || (herc_ == 0x03 && mode_ == 0xA0); }

    bool read(uint16_t port, int width, uint32_t *v) override
    {
        if (width != 1)
            return false;
        if (port == 0x3CD) {
            *v = seg_;
            return true;
        }
        if (et3000_)
            return false;
        if (port == 0x3BF) {
            *v = herc_;
            return true;
        }
        if (port == mode_port()) {
            *v = mode_;
            return true;
        }
        if (w32_ && port == 0x217A) {
            *v = ima_index_;
            return true;
        }
        if (w32_ && port == 0x217B) {
            *v = ima_index_ >= 0xE0 ? ima_[ima_index_] : 0xFF;
            return true;
        }
        return false;
    }

    bool write(uint16_t port, int width, uint32_t v) override
    {
        if (width != 1)
            return false;
        uint8_t b = uint8_t(v);
        if (port == 0x3CD) {
            if (key())
                seg_ = b;
            return true;
        }
        if (et3000_)
            return false;
        if (port == 0x3BF) {
            herc_ = b;
            return true;
        }
        if (port == mode_port()) {
            mode_ = b;
            return true;
        }
        if (w32_ && port == 0x217A) {
            ima_index_ = b;
            return true;
        }
        if (w32_ && port == 0x217B) {
            // The identification register is read-only; the sprite and
            // CRTC-indexed registers E0-FF otherwise take what is written.
            if (ima_index_ >= 0xE0 && ima_index_ != 0xEC)
                ima_[ima_index_] = b;
            return true;
        }
        return false;
    }

    void snapshot(Snapshot &s) const override
    {
        s.port(0x3CD, seg_);
        if (et3000_)
            return;
        s.port(0x3BF, herc_);
        s.set("TSENG.modectl", mode_);
        if (w32_) {
            s.port(0x217A, ima_index_);
            for (int i = 0xE0; i < 0x100; i++) {
                char n[16];
                snprintf(n, sizeof n, "IMA%02X", i);
                s.set(n, ima_[i]);
            }
        }
    }

  private:
    uint16_t mode_port() const { return vga_->color() ? VGA_MODE_COLOR : VGA_MODE_MONO; }

    VgaCore *vga_;
    bool et3000_, w32_;
    uint8_t herc_ = 0x00, mode_ = 0x00, seg_ = 0x00;
    uint8_t ima_index_ = 0x00;
    uint8_t ima_[256];
};

int memory_strap(int kb)
{
    switch (kb) {
    case 256: return 0x01;
    case 512: return 0x02;
    case 2048: return 0x83;
    default: return 0x03;  // 1 MB
    }
}

std::unique_ptr<Device> make(Machine &m, ChipArgs &a, std::string *err)
{
    VgaCore *vga = chips::need_vga(m, a, err);
    if (!vga)
        return nullptr;
    std::string model;
    if (!chips::model_arg(a, {"et4000", "et3000", "w32"}, &model, err))
        return nullptr;
    int cr37, ident;
    if (!byte_arg(a, "cr37", memory_strap(a.memory_kb()), &cr37, err) ||
        !byte_arg(a, "ident", 0x00, &ident, err))
        return nullptr;
    bool key_on;
    if (!chips::switch_arg(a, "key", &key_on, err))
        return nullptr;

    bool et3000 = model == "et3000";
    bool w32 = model == "w32";
    auto chip = std::make_unique<Tseng>(vga, et3000, w32, ident, key_on);
    Tseng *t = chip.get();
    IndexedRegs &cr = vga->crtc();
    if (et3000) {
        for (int i = 0x1B; i <= 0x25; i++)
            if (i != 0x1E && i != 0x1F && i != 0x22)
                cr.define(uint8_t(i), 0x00, 0xFF);
    } else {
        auto locked = [t] { return !t->key(); };
        chips::lockable(cr, 0x32, 0x00, 0xFF, locked);
        chips::lockable(cr, 0x33, 0x00, 0x0F, locked);
        chips::lockable(cr, 0x34, 0x00, 0xFF, locked);
        chips::lockable(cr, 0x35, 0x00, 0xFF, locked);
        chips::lockable(cr, 0x36, 0x00, 0xFF, locked);
        chips::lockable(cr, 0x37, uint8_t(cr37), 0xFF, locked);
        chips::lockable(cr, 0x3F, 0x00, 0xFF, locked);
        if (w32)
            chips::lockable(cr, 0x30, 0x00, 0xFF, locked);
    }
    return chip;
}

ChipRegistrar reg("tseng", make);

}  // namespace
}  // namespace sim
