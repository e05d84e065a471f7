// NCR 77C21 / 77C22 / 77C22E / 77C22E+.
//
//   chip ncr sr08=N [sr05=N]
//
// SR 05 is the extension enable (all bits read back); while its bit 0 is
// clear the extension registers SR 10-1F ignore writes.  SR 08 is the
// read-only chip revision (bits 4-7 the part).
#include <memory>

#include "ChipUtil.h"

namespace sim {
namespace {

std::unique_ptr<Device> make(Machine &m, ChipArgs &a, std::string *err)
{
    VgaCore *vga = chips::need_vga(m, a, err);
    if (!vga)
        return nullptr;
    int sr08, sr05;
    if (!chips::required_byte_arg(a, "sr08", "the revision register", &sr08, err) ||
        !chips::byte_arg(a, "sr05", 0x00, &sr05, err))
        return nullptr;

    IndexedRegs &sr = vga->seq();
    sr.define(0x05, uint8_t(sr05), 0xFF);
    chips::read_only(sr, 0x08, uint8_t(sr08));
    auto locked = [&sr] { return !(sr.peek(0x05) & 0x01); };
    for (int i = 0x10; i <= 0x1F; i++)
        chips::lockable(sr, uint8_t(i), 0x00, 0xFF, locked);
    return std::make_unique<chips::RegistersOnly>("ncr");
}

ChipRegistrar reg("ncr", make);

}  // namespace
}  // namespace sim
