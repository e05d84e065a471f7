// Western Digital / Paradise PVGA1A and WD90Cxx.
//
//   chip wd pvga1|90c00|90c11|90c20|90c20a|90c22|90c24|90c26|90c30|90c31
//           [cr32=N] [cr37=N] [sr10=N]
//
// Paradise registers and their locks:
//   GR 09-0E (PR0A-PR4) take writes only while GR 0F (PR5) bits 0-2 are 101.
//   CR 29 (PR10) unlocks CR 2A-3F (PR11 and up) when its bits 7,3-0 are
//   1.0101 (90C00 and later).
//   SR 06 (PR20) unlocks SR 07 and up when it reads x1x01xxx (90C00 and later).
//   CR 34 (PR1B) holding 0xA0 unlocks the panel register CR 31 of the
//   90C26/30/31.
// Which of those registers each part has, and how many bits of them are
// wired, is the table below; the bits of each register are independent.
// There is no 90C10: the probe names one only for an SR 10 whose eight bits
// all take 0 and 1 but whose bit 2 then does not, which a register with
// independent bits cannot be.
// CR 32 (90C2x panel status) and CR 37 (90C3x) are read-only values.
#include <memory>

#include "ChipUtil.h"

namespace sim {
namespace {

struct Part {
    const char *name;
    bool pr10;         // CR 29 and the CR 2A-2F block
    bool pr20;         // SR 06 and SR 07 (bits 4-7)
    int sr10_mask;     // writable bits of SR 10, -1 absent
    bool sr14;         // SR 14 bits 0-3
    bool sr25;         // SR 25
    int cr31_mask;     // writable bits of CR 31, -1 absent
    bool cr31_panel_lock;  // CR 31 behind CR 34 = 0xA0
    bool cr32_34;      // panel status CR 32 and lock CR 34
    bool cr37;
};

const Part Parts[] = {
    // name     pr10   pr20   sr10   sr14   sr25   cr31  plock  c32/34 cr37
    {"pvga1",  false, false,   -1, false, false,   -1, false, false, false},
    {"90c00",  true,  false,   -1, false, false,   -1, false, false, false},
    {"90c11",  true,  true,  0xFF, false, false,   -1, false, false, false},
    {"90c20",  true,  true,  0x0F, false, false, 0x07, false, true,  false},
    {"90c20a", true,  true,  0x0F, false, false, 0x97, false, true,  false},
    {"90c22",  true,  true,  0x0F, false, false, 0x6F, false, true,  false},
    {"90c24",  true,  true,  0xFF, true,  true,  0xFF, true,  true,  false},
    {"90c26",  true,  true,  0xFF, true,  false, 0xFF, true,  true,  false},
    {"90c30",  true,  true,  0xFF, true,  false, 0x3F, true,  true,  true},
    {"90c31",  true,  true,  0xFF, true,  false, 0x3F, true,  true,  true},
};

std::unique_ptr<Device> make(Machine &m, ChipArgs &a, std::string *err)
{
    VgaCore *vga = chips::need_vga(m, a, err);
    if (!vga)
        return nullptr;
    const Part *p = nullptr;
    if (a.model().empty()) {
        *err = "chip wd: name the part (pvga1, 90c00, 90c11 ... 90c31)";
        return nullptr;
    }
    for (const Part &q : Parts)
        if (a.model() == q.name)
            p = &q;
    if (!p) {
        *err = "chip wd: unknown part \"" + a.model() + "\"";
        return nullptr;
    }
    int cr32, cr37, sr10;
    if (!chips::byte_arg(a, "cr32", 0x00, &cr32, err) ||
        !chips::byte_arg(a, "cr37", 0x00, &cr37, err) ||
        !chips::byte_arg(a, "sr10", 0x00, &sr10, err))
        return nullptr;

    IndexedRegs &gr = vga->gc();
    IndexedRegs &sr = vga->seq();
    IndexedRegs &cr = vga->crtc();

    gr.define(0x0F, 0x00, 0xFF);
    auto pr5_locked = [&gr] { return (gr.peek(0x0F) & 0x07) != 0x05; };
    for (int i = 0x09; i <= 0x0E; i++)
        chips::lockable(gr, uint8_t(i), 0x00, 0xFF, pr5_locked);

    if (p->pr10) {
        cr.define(0x29, 0x00, 0xFF);
        auto pr10_locked = [&cr] { return (cr.peek(0x29) & 0x8F) != 0x85; };
        for (int i = 0x2A; i <= 0x2F; i++)
            chips::lockable(cr, uint8_t(i), 0x00, 0xFF, pr10_locked);
        if (p->cr31_mask >= 0) {
            Reg &r = chips::lockable(cr, 0x31, 0x00, uint8_t(p->cr31_mask), pr10_locked);
            if (p->cr31_panel_lock)
                r.locked = [&cr, pr10_locked] { return pr10_locked() || cr.peek(0x34) != 0xA0; };
        }
        if (p->cr32_34) {
            chips::read_only(cr, 0x32, uint8_t(cr32));
            chips::lockable(cr, 0x34, 0x00, 0xFF, pr10_locked);
        }
        if (p->cr37)
            chips::read_only(cr, 0x37, uint8_t(cr37));
    }

    if (p->pr20) {
        sr.define(0x06, 0x00, 0xFF);
        auto pr20_locked = [&sr] { return (sr.peek(0x06) & 0x58) != 0x48; };
        chips::lockable(sr, 0x07, 0x00, 0xF0, pr20_locked);
        for (int i = 0x08; i <= 0x0F; i++)
            chips::lockable(sr, uint8_t(i), 0x00, 0xFF, pr20_locked);
        if (p->sr10_mask >= 0) {
            chips::lockable(sr, 0x10, uint8_t(sr10), uint8_t(p->sr10_mask), pr20_locked);
        }
        for (int i = 0x11; i <= 0x13; i++)
            chips::lockable(sr, uint8_t(i), 0x00, 0xFF, pr20_locked);
        if (p->sr14)
            chips::lockable(sr, 0x14, 0x00, 0x0F, pr20_locked);
        if (p->sr25)
            chips::lockable(sr, 0x25, 0x00, 0xFF, pr20_locked);
    }
    return std::make_unique<chips::RegistersOnly>("wd");
}

ChipRegistrar reg("wd", make);

}  // namespace
}  // namespace sim
