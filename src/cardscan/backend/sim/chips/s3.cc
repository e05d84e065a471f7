// S3 86C911 ... Trio64.
//
//   chip s3 cr30=N [cr2e=N] [cr36=N] [bus=N]
//
// CR 38 is the first register lock: while (CR 38 AND 0xCC) is not 0x48 the
// S3 VGA registers CR 30-3F (CR 38 and 39 themselves excepted) ignore
// writes.  CR 39 is the second lock: the system-control registers CR 40-6F
// take writes only while (CR 39 AND 0xE0) is 0xA0 (0xA0 or 0xA5 keys).
// CR 30 is the read-only chip id, CR 2E (Vision and Trio parts) the
// read-only device id.  CR 36 is the reset strapping: bits 5-7 the memory
// size (by default from the board's memory line), bits 0-1 the bus
// (`bus`, default 2).  CR 35 bits 0-3 are the bank number.  CR 55 bits 0-1
// drive the RAMDAC's RS2/RS3 select lines.
#include <memory>

#include "../DacModel.h"
#include "ChipUtil.h"

namespace sim {
namespace {

int memory_strap(int kb)
{
    switch (kb) {
    case 512: return 0xE0;
    case 1024: return 0xC0;
    case 2048: return 0x80;
    case 3072: return 0x40;
    case 4096: return 0x00;
    case 6144: return 0xA0;
    case 8192: return 0x60;
    default: return 0xC0;  // 1 MB
    }
}

std::unique_ptr<Device> make(Machine &m, ChipArgs &a, std::string *err)
{
    VgaCore *vga = chips::need_vga(m, a, err);
    if (!vga)
        return nullptr;
    int cr30, cr2e, bus, cr36;
    if (!chips::required_byte_arg(a, "cr30", "the chip id register", &cr30, err) ||
        !chips::byte_arg(a, "cr2e", -1, &cr2e, err) ||
        !chips::byte_arg(a, "bus", 0x02, &bus, err))
        return nullptr;
    if (!chips::byte_arg(a, "cr36", memory_strap(a.memory_kb()) | (bus & 0x03), &cr36, err))
        return nullptr;

    IndexedRegs &cr = vga->crtc();
    cr.define(0x38, 0x00, 0xFF);
    cr.define(0x39, 0x00, 0xFF);
    auto locked1 = [&cr] { return (cr.peek(0x38) & 0xCC) != 0x48; };
    auto locked2 = [&cr] { return (cr.peek(0x39) & 0xE0) != 0xA0; };

    chips::read_only(cr, 0x30, uint8_t(cr30));
    if (cr2e >= 0)
        chips::read_only(cr, 0x2E, uint8_t(cr2e));
    for (int i = 0x31; i <= 0x3F; i++) {
        if (i == 0x38 || i == 0x39)
            continue;
        uint8_t init = i == 0x36 ? uint8_t(cr36) : 0x00;
        uint8_t wmask = i == 0x36 || i == 0x37 ? 0x00 : i == 0x35 ? 0x3F : 0xFF;
        chips::lockable(cr, uint8_t(i), init, wmask, locked1);
    }
    for (int i = 0x40; i <= 0x6F; i++)
        chips::lockable(cr, uint8_t(i), 0x00, 0xFF, locked2);
    Reg &dac = cr.reg(0x55);
    dac.on_write = [vga](uint8_t, uint8_t &stored) { vga->ramdac().set_rs_high(stored & 0x03); };
    return std::make_unique<chips::RegistersOnly>("s3");
}

ChipRegistrar reg("s3", make);

}  // namespace
}  // namespace sim
