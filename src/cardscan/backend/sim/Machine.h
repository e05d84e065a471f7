// The simulated PC: a register-level model of a machine's video hardware,
// used as the probe's backend when DPYTUNE_BOARD names a board file.
//
// A Machine is a list of Devices on the I/O bus plus 1 MB of physical memory
// (the video BIOS images), kept as 4 KB pages that exist only once written.  A port access goes to the first device that
// answers it; a 16- or 32-bit access that no device answers whole is split
// into byte accesses (as the ISA bus does), and a byte that nobody answers
// reads 0xFF.  The VGA core (Vga.h) is always a device when the board has a
// VGA; chip models are placed in front of it, so they may take over any port.
//
// Writing a chip model (a file in backend/sim/chips/, picked up by the build):
//
//   #include "../Machine.h"
//   #include "../Vga.h"
//   namespace sim {
//   namespace {
//   class Et4000 : public Device {            // claims the chip's own ports
//     public:
//       explicit Et4000(Machine &m) : m_(m) {}
//       const char *name() const override { return "tseng"; }
//       bool read(uint16_t port, int width, uint32_t *v) override;
//       bool write(uint16_t port, int width, uint32_t v) override;
//       void snapshot(Snapshot &s) const override { s.port(0x3CD, seg_); }
//     private: Machine &m_; uint8_t seg_ = 0;
//   };
//   std::unique_ptr<Device> make(Machine &m, ChipArgs &a, std::string *err) {
//       VgaCore *vga = m.vga();               // null on a board without VGA
//       // extend the core's indexed registers: value, writable mask, hooks
//       Reg &r = vga->crtc().define(0x33, 0x00, 0x0F);
//       r.locked = [=] { return vga->crtc().peek(0x38) != 0x48; };
//       auto chip = std::make_unique<Et4000>(m);
//       if (a.model() == "w32i") ...;         // chip line arguments
//       return chip;                          // null + *err on a bad argument
//   }
//   ChipRegistrar reg("tseng", make);
//   }}
//
// Registers model hardware only: which bits are writable, which stick,
// which lock or unlock others, what a read returns.  A model never knows
// what a probe should answer; the probe has to find the chip.  Reg (Vga.h)
// offers `wmask` (bits a write changes; the rest keep their value, so a
// read-only register is wmask 0), `sticky` (bits that stay 1 once written 1),
// `locked` (while it returns true, writes are ignored), `on_read` (the value
// a read returns, may have side effects) and `on_write` (sees every write
// that is not locked out, may change what is stored).  Plain ports a chip
// adds are answered in the device's read/write; their state belongs in
// snapshot() so the register-diff report covers them.  Index latches (the
// index ports, the attribute flip-flop, the DAC indices, PCI addresses) are
// left out of snapshots: every probe moves them and none restores them.  Chip models with their own RAMDAC select lines (S3
// CR55) call m.vga()->ramdac().set_rs_high().
//
// Board files (see Board.h for the full list of keys) select and configure
// the models, one key and its arguments per line, '#' starts a comment:
//
//   vga color                 # or: vga mono, ega color, ega mono
//   chip tseng et4000 rev=2   # family, model and key=value arguments
//   memory 1024               # KB of video memory, for the chip models
//   ramdac att20c491
//   adapter hercules plus     # second adapter: mda, hercules MODEL, cga, mcga
//   pci mech1                 # or mech2
//   pci-device 0 3 0x102b 0x0518 0x030000
//   rom 0xC0000 32K           # ROM with 55 AA and its size byte
//   rom-data 0x31 "761295520" 0x00
//
// A chip line names a registered family; ChipArgs gives the model name (the
// first bare word) and key=value pairs; a pair the factory never asked for is
// an error, so misspelt board files fail loudly.
#ifndef DPY_SIM_MACHINE_H
#define DPY_SIM_MACHINE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sim {

class Machine;
class VgaCore;
struct BoardDescription;

// Register values of the whole machine by name ("CR34", "SR06", "MISC",
// "DAC.mask", "0x217A", ...), for the register-diff report.
class Snapshot {
  public:
    void set(const std::string &name, uint32_t value) { regs_[name] = value; }
    void port(uint16_t port, uint32_t value);
    const std::map<std::string, uint32_t> &regs() const { return regs_; }

  private:
    std::map<std::string, uint32_t> regs_;
};

// One line per register whose value differs ("CR34 0x00 -> 0xA6"), in name
// order; registers only one side has show "-" on the other.
std::vector<std::string> diff(const Snapshot &before, const Snapshot &after);
// The names alone, for checks against an allowed list.
std::vector<std::string> diff_names(const Snapshot &before, const Snapshot &after);

class Device {
  public:
    virtual ~Device() = default;
    virtual const char *name() const = 0;
    // Answer an access of width 1, 2 or 4 bytes at the port; return false to
    // let the next device (or the byte split) have it.
    virtual bool read(uint16_t port, int width, uint32_t *value);
    virtual bool write(uint16_t port, int width, uint32_t value);
    virtual void snapshot(Snapshot &) const {}
};

// The arguments of one chip line.
class ChipArgs {
  public:
    ChipArgs(std::string family, std::vector<std::string> words, const BoardDescription &board);
    const std::string &family() const { return family_; }
    const std::string &model() const { return model_; }  // first bare word, or ""
    bool has(const std::string &key) const;
    std::string get(const std::string &key, const std::string &fallback = "");
    // Numbers in C notation (0x.. hex, else decimal); *ok false on a bad value.
    long number(const std::string &key, long fallback, bool *ok = nullptr);
    // Keys given but never asked for; the loader rejects the line when any.
    std::vector<std::string> unused() const;
    int memory_kb() const;  // the board's memory line, -1 when absent

  private:
    std::string family_, model_;
    std::map<std::string, std::pair<std::string, bool>> kv_;
    std::vector<std::string> extra_words_;
    const BoardDescription &board_;
};

using ChipFactory = std::unique_ptr<Device> (*)(Machine &, ChipArgs &, std::string *err);

// A static ChipRegistrar in a model's file adds its family to the registry.
struct ChipRegistrar {
    ChipRegistrar(const char *family, ChipFactory factory);
};
ChipFactory find_chip(const std::string &family);
std::vector<std::string> chip_families();

class Machine {
  public:
    static constexpr uint32_t PhysSize = 0x100000;

    Machine();
    ~Machine();
    Machine(const Machine &) = delete;
    Machine &operator=(const Machine &) = delete;

    // Devices are asked in order: front ones first.
    void add_device_front(std::unique_ptr<Device> d);
    void add_device_back(std::unique_ptr<Device> d);
    VgaCore *vga() const { return vga_; }
    void set_vga(VgaCore *vga) { vga_ = vga; }

    uint32_t in(uint16_t port, int width);
    void out(uint16_t port, int width, uint32_t value);

    // Physical memory: ROM images live here; unpopulated space reads 0x00
    // below 0xA0000 and 0xFF above (the ROM area floats high).
    void write_phys(uint32_t addr, const uint8_t *data, size_t len);
    void read_phys(uint32_t addr, uint8_t *out, size_t len) const;

    Snapshot snapshot() const;

    // Virtual time: one tick per port access, so status bits that depend on
    // the beam (retrace) move however fast the host is.
    uint64_t ticks() const { return ticks_; }

    // Counters for tests and the benchmark.
    uint64_t accesses() const { return accesses_; }
    uint32_t reads_of(uint16_t port) const { return reads_.get(port); }
    uint32_t writes_of(uint16_t port) const { return writes_.get(port); }
    uint64_t unprivileged_accesses() const { return unprivileged_; }
    void reset_counters();

    // The I/O privilege as the simulated kernel grants it.
    bool privileged = false;
    bool refuse_privilege = false;

  private:
    uint32_t in_split(uint16_t port, int width);
    void out_split(uint16_t port, int width, uint32_t value);

    std::vector<std::unique_ptr<Device>> devices_;
    VgaCore *vga_ = nullptr;
    // Per-port counters in blocks made on a block's first access: a probe
    // touches a few ranges of the 64 K ports.
    class PortCounters {
      public:
        uint32_t get(uint16_t port) const;
        void bump(uint16_t port);
        void clear();

      private:
        static constexpr unsigned BlockPorts = 1024;
        std::unique_ptr<uint32_t[]> blocks_[65536 / BlockPorts];
    };

    static constexpr uint32_t PageSize = 4096;
    std::unique_ptr<uint8_t[]> pages_[PhysSize / PageSize];
    PortCounters reads_, writes_;
    uint64_t ticks_ = 0, accesses_ = 0, unprivileged_ = 0;
};

}  // namespace sim

#endif
