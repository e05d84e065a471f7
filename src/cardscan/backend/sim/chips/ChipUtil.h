// Small helpers shared by the chip models: argument checking and the
// register definitions most extension blocks need.
#ifndef DPY_SIM_CHIPS_CHIPUTIL_H
#define DPY_SIM_CHIPS_CHIPUTIL_H

#include <functional>
#include <initializer_list>
#include <string>

#include "../Machine.h"
#include "../Vga.h"

namespace sim {
namespace chips {

// The chip line's register argument `key` as one byte (0..255), or the
// fallback when absent.  False with a reason on a bad value.
inline bool byte_arg(ChipArgs &a, const char *key, int fallback, int *out, std::string *err)
{
    bool ok = true;
    long v = a.number(key, fallback, &ok);
    if (!ok || v < -1 || v > 0xFF) {
        *err = "chip " + a.family() + ": bad value for " + key;
        return false;
    }
    *out = int(v);
    return true;
}

// Like byte_arg, for a register the chip line must give; `what` names it in
// the reason.
inline bool required_byte_arg(ChipArgs &a, const char *key, const char *what, int *out,
                              std::string *err)
{
    if (!a.has(key)) {
        *err = "chip " + a.family() + ": needs " + key + "=N (" + what + ")";
        return false;
    }
    return byte_arg(a, key, 0, out, err);
}

// The chip line's switch `key` ("on" or "off", off when absent) as a bool.
// False with a reason on any other value.
inline bool switch_arg(ChipArgs &a, const char *key, bool *on, std::string *err)
{
    std::string v = a.get(key, "off");
    if (v != "on" && v != "off") {
        *err = "chip " + a.family() + ": " + key + " must be on or off";
        return false;
    }
    *on = v == "on";
    return true;
}

// The model word of the chip line must be one of `models`; the first one is
// the default when the line names none.
inline bool model_arg(ChipArgs &a, std::initializer_list<const char *> models, std::string *model,
                      std::string *err)
{
    if (a.model().empty()) {
        *model = *models.begin();
        return true;
    }
    for (const char *m : models) {
        if (a.model() == m) {
            *model = m;
            return true;
        }
    }
    std::string list;
    for (const char *m : models)
        list += std::string(list.empty() ? "" : ", ") + m;
    *err = "chip " + a.family() + ": unknown model \"" + a.model() + "\" (known: " + list + ")";
    return false;
}

inline VgaCore *need_vga(Machine &m, ChipArgs &a, std::string *err)
{
    VgaCore *vga = m.vga();
    if (vga != nullptr && vga->kind() == VgaCore::VGA)
        return vga;
    *err = "chip " + a.family() + " needs a VGA";
    return nullptr;
}

// A read-only register (an id or strapping register).
inline Reg &read_only(IndexedRegs &regs, uint8_t idx, uint8_t value)
{
    return regs.define(idx, value, 0x00);
}

// A register whose writes are ignored while `locked` says so.
inline Reg &lockable(IndexedRegs &regs, uint8_t idx, uint8_t value, uint8_t wmask,
                     std::function<bool()> locked)
{
    Reg &r = regs.define(idx, value, wmask);
    r.locked = std::move(locked);
    return r;
}

// A lockable register that also reads 0xFF while locked.
inline Reg &hidden_lockable(IndexedRegs &regs, uint8_t idx, uint8_t value, uint8_t wmask,
                            std::function<bool()> locked)
{
    Reg &r = regs.define(idx, value, wmask);
    r.on_read = [locked](uint8_t stored) -> uint8_t { return locked() ? 0xFF : stored; };
    r.locked = std::move(locked);
    return r;
}

// A device for models that live entirely in the VGA core's indexed
// registers; it answers no port of its own but reports the model's hidden
// state in the register-diff snapshot.
class RegistersOnly : public Device {
  public:
    RegistersOnly(const char *name, std::function<void(Snapshot &)> snap = nullptr)
        : name_(name), snap_(std::move(snap))
    {
    }
    const char *name() const override { return name_; }
    void snapshot(Snapshot &s) const override
    {
        if (snap_)
            snap_(s);
    }

  private:
    const char *name_;
    std::function<void(Snapshot &)> snap_;
};

}  // namespace chips
}  // namespace sim

#endif
