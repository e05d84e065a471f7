// Trident 8800 / 8900 / 9000 family.
//
//   chip trident version=N [cr1f=N] [new=on]
//
// SR 0B is the read-only version register; reading it switches the
// sequencer to the "new" register bank, writing it (any value) to the "old"
// one.  SR 0D and SR 0E exist once per bank.  In the new bank bit 1 of
// SR 0E is inverted on the way in: a write stores the value with bit 1
// flipped, a read returns what is stored.  CR 1F is the BIOS's memory
// scratch register (bits 0-1 memory size); by default it follows the board's
// memory line.
#include <memory>

#include "ChipUtil.h"

namespace sim {
namespace {

struct State {
    bool new_bank = false;
    uint8_t old_0d = 0x00, old_0e = 0x00;
    uint8_t new_0d = 0x00, new_0e = 0x02;
};

int memory_strap(int kb)
{
    switch (kb) {
    case 256: return 0x00;
    case 512: return 0x01;
    case 768: return 0x02;
    default: return 0x03;  // 1 MB
    }
}

std::unique_ptr<Device> make(Machine &m, ChipArgs &a, std::string *err)
{
    VgaCore *vga = chips::need_vga(m, a, err);
    if (!vga)
        return nullptr;
    int version, cr1f;
    if (!chips::required_byte_arg(a, "version", "the SR 0B value", &version, err) ||
        !chips::byte_arg(a, "cr1f", memory_strap(a.memory_kb()), &cr1f, err))
        return nullptr;
    bool new_bank;
    if (!chips::switch_arg(a, "new", &new_bank, err))
        return nullptr;

    auto st = std::make_shared<State>();
    st->new_bank = new_bank;
    IndexedRegs &sr = vga->seq();

    Reg &ver = chips::read_only(sr, 0x0B, uint8_t(version));
    ver.on_read = [st](uint8_t stored) {
        st->new_bank = true;
        return stored;
    };
    ver.on_write = [st](uint8_t, uint8_t &) { st->new_bank = false; };

    // The stored value of SR 0D/0E is not used; the banks hold the state.
    Reg &r0d = sr.define(0x0D, 0x00, 0x00);
    r0d.on_read = [st](uint8_t) { return st->new_bank ? st->new_0d : st->old_0d; };
    r0d.on_write = [st](uint8_t v, uint8_t &) { (st->new_bank ? st->new_0d : st->old_0d) = v; };
    Reg &r0e = sr.define(0x0E, 0x00, 0x00);
    r0e.on_read = [st](uint8_t) { return st->new_bank ? st->new_0e : st->old_0e; };
    r0e.on_write = [st](uint8_t v, uint8_t &) {
        if (st->new_bank)
            st->new_0e = v ^ 0x02;
        else
            st->old_0e = v;
    };

    vga->crtc().define(0x1F, uint8_t(cr1f), 0xFF);

    return std::make_unique<chips::RegistersOnly>("trident", [st](Snapshot &s) {
        s.set("TRIDENT.bank", st->new_bank ? 1 : 0);
        s.set("SR0D.old", st->old_0d);
        s.set("SR0E.old", st->old_0e);
        s.set("SR0D.new", st->new_0d);
        s.set("SR0E.new", st->new_0e);
    });
}

ChipRegistrar reg("trident", make);

}  // namespace
}  // namespace sim
