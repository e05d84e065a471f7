// Graphics engines beside the VGA: the IBM 8514/A (and true clones) and
// ATI's Mach-8, Mach-32 and Mach-64.
//
//   chip ibm8514 [busy=N|stuck]
//   chip mach mach8|mach32|mach64 [busy=N|stuck] [config=N]
//
// 8514/A register set (16-bit ports): 0x42E8 subsystem control (write:
// bits 14-15 01 normal, 10 reset, bits 0-3 interrupt enables) and status
// (read), 0x8EE8 destination X (write only), 0x92E8 error term (reads
// back), 0x9AE8 command (write) and status (read: bit 9 engine busy, bit 0
// FIFO not empty).  Every write to an engine register keeps the engine busy
// for the next `busy` status reads (default 2); "stuck" never goes idle.
// The Mach-8 and Mach-32 add the scratch pad 0x52EE (reads back); the
// Mach-32 reads the destination X back at 0xDAEE (11 bits, `destx_mask`
// for variants that wire fewer) and keeps its
// memory size in MISC_OPTIONS 0x36EE bits 2-3, the Mach-8 in bits 4-5 of
// 0x12EE.  The Mach-64 has none of the 8514 ports: its 32-bit SCRATCH_REG0
// at 0x42EC reads back and MEM_CNTL 0x52EC bits 0-2 hold the memory size.
// The memory fields follow the board's memory line unless `config` gives
// the whole register.
#include <cstdlib>
#include <string>
#include <memory>

#include "ChipUtil.h"
#include "numbers.h"

namespace sim {
namespace {

enum Kind { Ibm8514, Mach8, Mach32, Mach64 };

class Engine : public Device {
  public:
    Engine(Kind kind, long busy, uint32_t config, uint16_t destx_mask)
        : kind_(kind), busy_(busy), config_(config), destx_mask_(destx_mask)
    {
    }

    const char *name() const override { return kind_ == Ibm8514 ? "ibm8514" : "mach"; }

    bool read(uint16_t port, int width, uint32_t *v) override
    {
        if (kind_ == Mach64) {
            if (width != 4)
                return false;
            if (port == 0x42EC) {
                *v = scratch64_;
                return true;
            }
            if (port == 0x52EC) {
                *v = config_;
                return true;
            }
            return false;
        }
        if (width != 2)
            return false;
        switch (port) {
        case 0x42E8: *v = reset_ ? 0x0000 : 0x0080; return true;  // status: monitor id bits
        case 0x92E8: *v = err_term_; return true;
        case 0x9AE8: *v = status(); return true;
        default: break;
        }
        if (kind_ == Ibm8514)
            return false;
        switch (port) {
        case 0x52EE: *v = scratch_; return true;
        case 0xDAEE:
            if (kind_ != Mach32)
                return false;
            *v = dest_x_ & destx_mask_;
            return true;
        case 0x36EE:
            if (kind_ != Mach32)
                return false;
            *v = config_;
            return true;
        case 0x12EE:
            if (kind_ != Mach8)
                return false;
            *v = config_;
            return true;
        default: return false;
        }
    }

    bool write(uint16_t port, int width, uint32_t v) override
    {
        if (kind_ == Mach64) {
            if (width != 4 || port != 0x42EC)
                return false;
            scratch64_ = v;
            return true;
        }
        if (width != 2)
            return false;
        switch (port) {
        case 0x42E8:
            if (((v >> 14) & 3) == 2)
                reset_ = true;
            else if (((v >> 14) & 3) == 1)
                reset_ = false;
            int_enable_ = v & 0x0F;
            return true;
        case 0x8EE8: dest_x_ = uint16_t(v); start(); return true;
        case 0x92E8: err_term_ = uint16_t(v); start(); return true;
        case 0x9AE8: start(); return true;
        default: break;
        }
        if (kind_ != Ibm8514 && port == 0x52EE) {
            scratch_ = uint16_t(v);
            start();
            return true;
        }
        return false;
    }

    void snapshot(Snapshot &s) const override
    {
        if (kind_ == Mach64) {
            s.port(0x42EC, scratch64_);
            return;
        }
        s.set("8514.reset", reset_);
        s.set("8514.int_enable", int_enable_);
        s.port(0x8EE8, dest_x_);
        s.port(0x92E8, err_term_);
        if (kind_ != Ibm8514)
            s.port(0x52EE, scratch_);
    }

  private:
    void start() { pending_ = busy_; }
    uint32_t status()
    {
        if (busy_ < 0)
            return 0x0201;
        if (pending_ > 0) {
            pending_--;
            return 0x0200;
        }
        return 0x0000;
    }

    Kind kind_;
    long busy_;  // status reads busy after a write; -1 never idle
    long pending_ = 0;
    uint32_t config_;
    uint16_t destx_mask_;
    bool reset_ = false;
    uint32_t int_enable_ = 0;
    uint16_t dest_x_ = 0, err_term_ = 0, scratch_ = 0;
    uint32_t scratch64_ = 0;
};

long memory_field(Kind kind, int kb, bool *ok)
{
    *ok = true;
    switch (kind) {
    case Mach32:
        switch (kb) {
        case 512: return 0x00;
        case 2048: return 0x08;
        case 4096: return 0x0C;
        case 1024: case -1: return 0x04;
        }
        break;
    case Mach8:
        switch (kb) {
        case 512: return 0x00;
        case 1024: case -1: return 0x20;
        }
        break;
    case Mach64:
        switch (kb) {
        case 512: return 0;
        case 1024: return 1;
        case 2048: case -1: return 2;
        case 4096: return 3;
        case 6144: return 4;
        case 8192: return 5;
        }
        break;
    case Ibm8514:
        return 0;
    }
    *ok = false;
    return 0;
}

std::unique_ptr<Device> make_engine(Kind kind, ChipArgs &a, std::string *err)
{
    long busy = 2;
    std::string b = a.get("busy", "2");
    if (b == "stuck") {
        busy = -1;
    } else {
        std::optional<long> n = dpy::parse_c_int(b, 0);
        if (!n) {
            *err = "chip " + a.family() + ": busy must be a count or stuck";
            return nullptr;
        }
        busy = *n;
    }
    bool ok;
    long config = memory_field(kind, a.memory_kb(), &ok);
    if (!ok && !a.has("config")) {
        *err = "chip " + a.family() + ": no memory size of this engine is " +
               std::to_string(a.memory_kb()) + " KB; give config=N";
        return nullptr;
    }
    config = a.number("config", config, &ok);
    if (!ok) {
        *err = "chip " + a.family() + ": bad value for config";
        return nullptr;
    }
    long destx = 0x07FF;
    if (kind == Mach32) {
        destx = a.number("destx_mask", 0x07FF, &ok);
        if (!ok || destx < 0 || destx > 0xFFFF) {
            *err = "chip mach: bad value for destx_mask";
            return nullptr;
        }
    }
    return std::make_unique<Engine>(kind, busy, uint32_t(config), uint16_t(destx));
}

std::unique_ptr<Device> make_8514(Machine &, ChipArgs &a, std::string *err)
{
    if (!a.model().empty()) {
        *err = "chip ibm8514: has no models";
        return nullptr;
    }
    return make_engine(Ibm8514, a, err);
}

std::unique_ptr<Device> make_mach(Machine &, ChipArgs &a, std::string *err)
{
    std::string model;
    if (!chips::model_arg(a, {"mach32", "mach8", "mach64"}, &model, err))
        return nullptr;
    Kind kind = model == "mach8" ? Mach8 : model == "mach64" ? Mach64 : Mach32;
    return make_engine(kind, a, err);
}

ChipRegistrar reg8514("ibm8514", make_8514);
ChipRegistrar regmach("mach", make_mach);

}  // namespace
}  // namespace sim
