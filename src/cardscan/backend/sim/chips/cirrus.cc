// Cirrus Logic CL-GD542x / 543x.
//
//   chip cirrus cr27=N [sr0a=N] [unlocked=on]
//
// CR 27 is the read-only chip id and revision.  SR 06 is the extension key:
// writing 0x12 unlocks the extension registers SR 07-1F, any other value
// locks them; SR 06 reads 0x12 while unlocked and 0x0F while locked.  Locked
// extension registers ignore writes and read 0xFF.  SR 0A is the BIOS's
// scratch register; bits 3-4 hold the memory size (0 256K, 1 512K, 2 1M,
// 3 2M), by default from the board's memory line.
#include <memory>

#include "ChipUtil.h"

namespace sim {
namespace {

int memory_scratch(int kb)
{
    switch (kb) {
    case 256: return 0x00;
    case 512: return 0x08;
    case 2048: return 0x18;
    default: return 0x10;  // 1 MB
    }
}

std::unique_ptr<Device> make(Machine &m, ChipArgs &a, std::string *err)
{
    VgaCore *vga = chips::need_vga(m, a, err);
    if (!vga)
        return nullptr;
    int cr27, sr0a;
    if (!chips::required_byte_arg(a, "cr27", "the chip id register", &cr27, err) ||
        !chips::byte_arg(a, "sr0a", memory_scratch(a.memory_kb()), &sr0a, err))
        return nullptr;
    bool unlocked;
    if (!chips::switch_arg(a, "unlocked", &unlocked, err))
        return nullptr;

    IndexedRegs &sr = vga->seq();
    IndexedRegs &cr = vga->crtc();
    chips::read_only(cr, 0x27, uint8_t(cr27));

    Reg &key = sr.define(0x06, unlocked ? 0x12 : 0x0F, 0xFF);
    key.on_write = [](uint8_t v, uint8_t &stored) { stored = v == 0x12 ? 0x12 : 0x0F; };
    auto locked = [&sr] { return sr.peek(0x06) != 0x12; };
    for (int i = 0x07; i <= 0x1F; i++)
        chips::hidden_lockable(sr, uint8_t(i), i == 0x0A ? uint8_t(sr0a) : 0x00, 0xFF, locked);
    return std::make_unique<chips::RegistersOnly>("cirrus");
}

ChipRegistrar reg("cirrus", make);

}  // namespace
}  // namespace sim
