// Compaq Advanced VGA and QVision.
//
//   chip compaq gr0c=N [gr0d=N] [gr54=N] [gr56=N] [gr57=N]
//
// GR 0F is the extension lock: the Compaq registers (GR 0C-0E, GR 10 and
// GR 40 and up) are visible only while its low nibble is 5; locked they
// ignore writes and read 0xFF.  GR 0C is the read-only environment register
// (bits 3-7 the board type).  With bit 3 of GR 10 set the board answers its
// control port, 0x33C8, or 0x53C8 when GR 10 bit 2 moves it, with the
// data-rotate function bits (GR 03 bits 0-2) as latched by the datapath.
// The QVision's GR 54 (memory in 256 KB units, by default from the board's
// memory line), GR 56/57 (revision) and GR 0D (DAC strapping) are read-only
// and present when given (GR 54 also with a memory line).
#include <memory>

#include "ChipUtil.h"

namespace sim {
namespace {

class CompaqPort : public Device {
  public:
    explicit CompaqPort(VgaCore *vga) : vga_(vga) {}
    const char *name() const override { return "compaq"; }

    bool read(uint16_t port, int width, uint32_t *v) override
    {
        if (width != 1 || (port != 0x33C8 && port != 0x53C8))
            return false;
        IndexedRegs &gr = vga_->gc();
        if ((gr.peek(0x0F) & 0x0F) != 0x05 || !(gr.peek(0x10) & 0x08))
            return false;
        uint16_t at = (gr.peek(0x10) & 0x04) ? 0x53C8 : 0x33C8;
        if (port != at)
            return false;
        *v = gr.peek(0x03) & 0x07;
        return true;
    }

  private:
    VgaCore *vga_;
};

std::unique_ptr<Device> make(Machine &m, ChipArgs &a, std::string *err)
{
    VgaCore *vga = chips::need_vga(m, a, err);
    if (!vga)
        return nullptr;
    int gr0c, gr0d, gr54, gr56, gr57, gr10;
    int mem_units = a.memory_kb() > 0 ? a.memory_kb() / 256 : -1;
    if (!chips::required_byte_arg(a, "gr0c", "the environment register", &gr0c, err) ||
        !chips::byte_arg(a, "gr0d", -1, &gr0d, err) ||
        !chips::byte_arg(a, "gr54", mem_units > 0xFF ? -1 : mem_units, &gr54, err) ||
        !chips::byte_arg(a, "gr56", -1, &gr56, err) || !chips::byte_arg(a, "gr57", -1, &gr57, err) ||
        !chips::byte_arg(a, "gr10", 0x00, &gr10, err))
        return nullptr;

    IndexedRegs &gr = vga->gc();
    gr.define(0x0F, 0x00, 0xFF);
    auto locked = [&gr] { return (gr.peek(0x0F) & 0x0F) != 0x05; };
    auto ext = [&](uint8_t idx, int value, uint8_t wmask) {
        if (value >= 0)
            chips::hidden_lockable(gr, idx, uint8_t(value), wmask, locked);
    };
    ext(0x0C, gr0c, 0x00);
    ext(0x0D, gr0d, 0x00);
    ext(0x0E, 0x00, 0xFF);
    ext(0x10, gr10, 0xFF);
    ext(0x54, gr54, 0x00);
    ext(0x56, gr56, 0x00);
    ext(0x57, gr57, 0x00);
    return std::make_unique<CompaqPort>(vga);
}

ChipRegistrar reg("compaq", make);

}  // namespace
}  // namespace sim
