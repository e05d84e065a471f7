/*
 * Models the older display adapters and the PCI host bridge as devices that claim or decline port
 * accesses. The monochrome and colour adapters share one CRTC model: an index-port write selects a
 * register, and the following data access applies that register's access rules. Their status ports
 * are computed from the machine's tick count, so polling them moves the simulated beam. The bridge
 * turns either addressing scheme into bus, device, function and register, then looks these up in
 * one shared configuration routine. The factories at the end choose the variant and hand ownership
 * to the caller.
 */
#include "Devices.h"

#include <cstdio>
#include "../../VgaRegs.h"

namespace sim {

namespace {

// The 6845 of the MDA and the CGA: R0-R13 write-only, R14/R15 (cursor)
// read/write, R16/R17 (light pen) read-only; nothing above.
class Crtc6845 {
  public:
    explicit Crtc6845(bool mcga) : mcga_(mcga) { regs_[0x0F] = 0x50; }
    // Without the MCGA flag this is 18 registers, R0 to R17.
    int count() const { return mcga_ ? 0x20 : 0x12; }
    bool readable(uint8_t i) const { return mcga_ ? i < 0x20 : (i >= 0x0E && i <= 0x11); }
    bool writable(uint8_t i) const { return mcga_ ? i < 0x20 : i < 0x10; }
    // The index can hold any byte, so this check also keeps the access inside the 32-entry array;
    // an index of 0x40 reads 0xFF.
    uint8_t read() const { return readable(index) ? regs_[index] : 0xFF; }
    void write(uint8_t v)
    {
        if (writable(index))
            regs_[index] = v;
    }
    void snapshot(Snapshot &s, const char *prefix) const
    {
        // Reads the array directly, so registers the ports cannot read back still show up in a
        // diff.
        for (int i = 0; i < count(); i++) {
            char name[24];
            snprintf(name, sizeof name, "%s.R%02X", prefix, i);
            s.set(name, regs_[i]);
        }
    }
    // Set straight from the index port without masking; read() and write() do the range check.
    uint8_t index = 0;

  private:
    bool mcga_;
    uint8_t regs_[0x20] = {};
};

// Measured in port accesses: the last 1200 of every 20000 ticks count as vertical retrace.
const uint64_t MonoFrameTicks = 20000, MonoRetraceTicks = 1200;

class MonoAdapter : public Device {
  public:
    // id_bits: the status bits 4-7 at rest; toggles: Hercules vertical-sync bit 7.
    MonoAdapter(Machine &m, const char *name, uint8_t id_bits, bool toggles)
        : m_(m), name_(name), id_bits_(id_bits), toggles_(toggles), crtc_(false)
    {
    }
    const char *name() const override { return name_; }
    bool read(uint16_t port, int width, uint32_t *value) override
    {
        // Declining wider accesses makes the machine split them. A 16-bit write to 0x3B4 thus sets
        // the index from its low byte and then writes the high byte to the selected register.
        if (width != 1)
            return false;
        switch (port) {
        case VGA_CRTC_DATA_MONO: *value = crtc_.read(); return true;
        case VGA_STATUS_MONO: *value = status(); return true;
        // The index and mode ports are write-only here; reading them falls through to the next
        // device, or to 0xFF.
        default: return false;
        }
    }
    bool write(uint16_t port, int width, uint32_t value) override
    {
        if (width != 1)
            return false;
        switch (port) {
        case VGA_CRTC_INDEX_MONO: crtc_.index = uint8_t(value); return true;
        case VGA_CRTC_DATA_MONO: crtc_.write(uint8_t(value)); return true;
        case VGA_MODE_MONO: mode_ = uint8_t(value); return true;
        default: return false;
        }
    }
    void snapshot(Snapshot &s) const override
    {
        crtc_.snapshot(s, name_);
        s.set(std::string(name_) + ".mode", mode_);
    }

  private:
    uint8_t status() const
    {
        // For id bits 0x10 with toggling on, t = 30 gives 0x99: bit 7 outside retrace, bit 0
        // because 30 >= 26, and bit 3 because 30 & 4 is set. At t = 18800 the result is just 0x10.
        uint64_t t = m_.ticks() % MonoFrameTicks;
        uint8_t v = id_bits_;
        if (toggles_ && t < MonoFrameTicks - MonoRetraceTicks)
            v |= 0x80;  // Hercules: bit 7 low during vertical sync
        if ((t & 31) >= 26)
            v |= 0x01;  // horizontal drive
        if (t & 4)
            v |= 0x08;  // video dots
        return v;
    }

    // The machine must outlive the adapter, because status() reads its clock.
    Machine &m_;
    // The pointer is kept without copying the text; the factories pass string literals, which last
    // for the whole run.
    const char *name_;
    uint8_t id_bits_;
    bool toggles_;
    Crtc6845 crtc_;
    uint8_t mode_ = 0x29;
};

class ColorAdapter : public Device {
  public:
    ColorAdapter(Machine &m, bool mcga) : m_(m), mcga_(mcga), crtc_(mcga) {}
    const char *name() const override { return mcga_ ? "MCGA" : "CGA"; }
    bool read(uint16_t port, int width, uint32_t *value) override
    {
        if (width != 1)
            return false;
        switch (port) {
        case VGA_CRTC_DATA_COLOR: *value = crtc_.read(); return true;
        // Bits 0 and 3 rise together for the last 600 of every 16000 ticks.
        case VGA_STATUS_COLOR: *value = (m_.ticks() % 16000) >= 15400 ? 0x09 : 0x00; return true;
        default: return false;
        }
    }
    bool write(uint16_t port, int width, uint32_t value) override
    {
        if (width != 1)
            return false;
        switch (port) {
        case VGA_CRTC_INDEX_COLOR: crtc_.index = uint8_t(value); return true;
        case VGA_CRTC_DATA_COLOR: crtc_.write(uint8_t(value)); return true;
        case VGA_MODE_COLOR: mode_ = uint8_t(value); return true;
        case VGA_CGA_COLOR: color_ = uint8_t(value); return true;
        default: return false;
        }
    }
    void snapshot(Snapshot &s) const override
    {
        // The prefix follows the variant, so the same register is "CGA.R0E" or "MCGA.R0E".
        crtc_.snapshot(s, name());
        s.set(std::string(name()) + ".mode", mode_);
        s.set(std::string(name()) + ".color", color_);
    }

  private:
    Machine &m_;
    bool mcga_;
    Crtc6845 crtc_;
    uint8_t mode_ = 0x29, color_ = 0x30;
};

class PciHost : public Device {
  public:
    PciHost(int mech, std::vector<PciDeviceSpec> devs) : mech_(mech), devs_(std::move(devs)) {}
    const char *name() const override { return "pci"; }

    bool read(uint16_t port, int width, uint32_t *value) override
    {
        if (mech_ == 1) {
            // Narrower accesses to 0xCF8 are not claimed under mechanism 1 and go on to other
            // devices.
            if (port == 0xCF8 && width == 4) {
                *value = addr_;
                return true;
            }
            if (port >= 0xCFC && port <= 0xCFF && (addr_ & 0x80000000)) {
                // Address 0x80001800 selects bus 0, device 3, function 0, register 0. Reading at
                // 0xCFE then shifts the dword right by 16, which leaves the device id; the machine
                // trims the result to the access width.
                uint32_t dword = config((addr_ >> 16) & 0xFF, (addr_ >> 11) & 0x1F,
                                        (addr_ >> 8) & 7, addr_ & 0xFC);
                *value = dword >> (8 * (port - 0xCFC));
                return true;
            }
            return false;
        }
        if (width == 1 && port >= 0xCF8 && port <= 0xCFB) {
            *value = latch_[port - 0xCF8];
            return true;
        }
        // The window opens once the high four bits of the first latch are nonzero; until then
        // these ports are left to other devices.
        if (port >= 0xC000 && port <= 0xCFFF && (latch_[0] & 0xF0)) {
            // Port 0xC302 means device 3, register 0, shifted by 16 bits. The function comes from
            // bits 1-3 of the first latch and the bus from the third.
            uint32_t dword = config(latch_[2], (port >> 8) & 0x0F, (latch_[0] >> 1) & 7,
                                    port & 0xFC);
            *value = dword >> (8 * (port & 3));
            return true;
        }
        return false;
    }

    bool write(uint16_t port, int width, uint32_t value) override
    {
        if (mech_ == 1) {
            if (port == 0xCF8 && width == 4) {
                // The stored address loses bits 0-1 and 24-30, so writing 0xFFFFFFFF reads back as
                // 0x80FFFFFC.
                addr_ = value & 0x80FFFFFC;
                return true;
            }
            // Returning true claims the write without storing it, so it is neither split nor
            // offered to a later device.
            return port >= 0xCFC && port <= 0xCFF && (addr_ & 0x80000000);  // read-only space
        }
        if (width == 1 && port >= 0xCF8 && port <= 0xCFB) {
            latch_[port - 0xCF8] = uint8_t(value);
            return true;
        }
        return port >= 0xC000 && port <= 0xCFFF && (latch_[0] & 0xF0);
    }

  private:
    uint32_t config(unsigned bus, unsigned dev, unsigned fn, unsigned reg) const
    {
        // Devices have one function; the others read as all ones, just like an empty slot.
        if (fn != 0)
            return 0xFFFFFFFF;
        // If two entries share a bus and device number, the first one answers.
        for (const PciDeviceSpec &d : devs_) {
            if (d.bus != int(bus) || d.dev != int(dev))
                continue;
            switch (reg) {
            // Vendor 0x102B with device 0x0518 reads as 0x0518102B.
            case 0x00: return d.vendor | (uint32_t(d.device) << 16);
            case 0x04: return 0x02000003;
            case 0x08: return (d.class_code << 8) | 0x01;
            // A present device reads 0 for the remaining registers, which keeps it distinct from
            // an absent one.
            default: return 0;
            }
        }
        return 0xFFFFFFFF;
    }

    int mech_;
    std::vector<PciDeviceSpec> devs_;
    uint32_t addr_ = 0;
    uint8_t latch_[4] = {0, 0, 0, 0};  // mechanism 2: CSE, -, forward, -
};

}  // namespace

std::unique_ptr<Device> make_mda(Machine &m)
{
    // With toggling off, bit 7 comes from the id bits and stays set.
    return std::make_unique<MonoAdapter>(m, "MDA", 0xF0, false);
}

std::unique_ptr<Device> make_hercules(Machine &m, HerculesModel model)
{
    // The model's id in status bits 4-6.
    uint8_t id = model == HerculesModel::Plus      ? 0x10
                 : model == HerculesModel::InColor ? 0x50
                                                   : 0x00;
    // The id leaves bit 7 clear, since status() adds it outside retrace. All models report under
    // "HGC".
    return std::make_unique<MonoAdapter>(m, "HGC", id, true);
}

std::unique_ptr<Device> make_cga(Machine &m, bool mcga)
{
    return std::make_unique<ColorAdapter>(m, mcga);
}

std::unique_ptr<Device> make_pci_host(Machine &, int mechanism,
                                      const std::vector<PciDeviceSpec> &devices)
{
    // The list is copied, so the caller's vector need not outlive the bridge. A mechanism other
    // than 1 behaves as mechanism 2.
    return std::make_unique<PciHost>(mechanism, devices);
}

}  // namespace sim
