/*
 * Routes port accesses through an ordered device list and keeps the state around it: the clock,
 * access counters, sparse physical memory and the chip registry. in() and out() do the bookkeeping
 * once, then pass the access to recursive helpers that try the devices and halve what nobody
 * claims. Chip factories enter the registry during static initialisation and are looked up later
 * by family name. ChipArgs records which arguments a factory asked for, so leftovers can be
 * reported. Snapshots gather the devices' registers into sorted maps, which diff() relies on.
 */
#include "Machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Board.h"
#include "numbers.h"

namespace sim {

void Snapshot::port(uint16_t port, uint32_t value)
{
    char name[16];
    // Four fixed digits make name order equal port order: "0x03CD" sorts before "0x217A".
    snprintf(name, sizeof name, "0x%04X", port);
    regs_[name] = value;
}

static std::string hex(uint32_t v)
{
    char buf[16];
    snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

std::vector<std::string> diff(const Snapshot &before, const Snapshot &after)
{
    std::vector<std::string> out;
    const auto &a = before.regs(), &b = after.regs();
    auto i = a.begin();
    auto j = b.begin();
    // Walks both sorted maps in step, taking the smaller name first. With CR33 and CR34 before,
    // and CR34 and SR06 after, it reports CR33 as gone, compares the two CR34 values and reports
    // SR06 as new.
    while (i != a.end() || j != b.end()) {
        if (j == b.end() || (i != a.end() && i->first < j->first)) {
            out.push_back(i->first + " " + hex(i->second) + " -> -");
            ++i;
        } else if (i == a.end() || j->first < i->first) {
            out.push_back(j->first + " - -> " + hex(j->second));
            ++j;
        } else {
            if (i->second != j->second)
                out.push_back(i->first + " " + hex(i->second) + " -> " + hex(j->second));
            ++i;
            ++j;
        }
    }
    return out;
}

std::vector<std::string> diff_names(const Snapshot &before, const Snapshot &after)
{
    std::vector<std::string> out;
    // Cuts at the first space, so register names must not contain one.
    for (const std::string &line : diff(before, after))
        out.push_back(line.substr(0, line.find(' ')));
    return out;
}

bool Device::read(uint16_t, int, uint32_t *)
{
    return false;
}

bool Device::write(uint16_t, int, uint32_t)
{
    return false;
}

ChipArgs::ChipArgs(std::string family, std::vector<std::string> words, const BoardDescription &board)
    : family_(std::move(family)), board_(board)
{
    // "et4000 rev=2" gives model "et4000" and key "rev" with value "2", not yet asked for. A
    // further bare word counts as unused. When a key is repeated the last value wins, and only the
    // first '=' splits.
    for (std::string &w : words) {
        size_t eq = w.find('=');
        if (eq != std::string::npos)
            kv_[w.substr(0, eq)] = {w.substr(eq + 1), false};
        else if (model_.empty())
            model_ = w;
        else
            extra_words_.push_back(w);
    }
}

bool ChipArgs::has(const std::string &key) const
{
    // Testing for a key does not mark it as used; get() or number() must still be called for it.
    return kv_.count(key) != 0;
}

std::string ChipArgs::get(const std::string &key, const std::string &fallback)
{
    auto it = kv_.find(key);
    if (it == kv_.end())
        return fallback;
    it->second.second = true;
    return it->second.first;
}

long ChipArgs::number(const std::string &key, long fallback, bool *ok)
{
    // An absent key is not an error: *ok stays true and the fallback is returned.
    if (ok)
        *ok = true;
    auto it = kv_.find(key);
    if (it == kv_.end())
        return fallback;
    // Marked before parsing, so a malformed number is reported through *ok and not also as an
    // unused key.
    it->second.second = true;
    const char *s = it->second.first.c_str();
    std::optional<long> v = dpy::parse_c_int(s);
    if (!v) {
        if (ok)
            *ok = false;
        return fallback;
    }
    return *v;
}

std::vector<std::string> ChipArgs::unused() const
{
    // Meaningful only after the factory has run, because its lookups set the flags.
    std::vector<std::string> out = extra_words_;
    for (const auto &kv : kv_)
        if (!kv.second.second)
            out.push_back(kv.first);
    return out;
}

int ChipArgs::memory_kb() const
{
    return board_.memory_kb;
}

static std::map<std::string, ChipFactory> &registry()
{
    // Built on first use, because registrars in other files run during static initialisation in no
    // fixed order and could otherwise reach a map that is not yet constructed.
    static std::map<std::string, ChipFactory> r;
    return r;
}

ChipRegistrar::ChipRegistrar(const char *family, ChipFactory factory)
{
    // Registering a family name again replaces the earlier factory.
    registry()[family] = factory;
}

ChipFactory find_chip(const std::string &family)
{
    auto it = registry().find(family);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<std::string> chip_families()
{
    std::vector<std::string> out;
    for (const auto &kv : registry())
        out.push_back(kv.first);
    return out;
}

uint32_t Machine::PortCounters::get(uint16_t port) const
{
    // Port 0x217A is 8570, so it lives in block 8 at offset 378. A missing block reads as 0 and is
    // not created.
    const auto &b = blocks_[port / BlockPorts];
    return b ? b[port % BlockPorts] : 0;
}

void Machine::PortCounters::bump(uint16_t port)
{
    auto &b = blocks_[port / BlockPorts];
    // The trailing parentheses in the allocation zero the new block; without them counts would
    // start from garbage.
    if (!b)
        b.reset(new uint32_t[BlockPorts]());
    b[port % BlockPorts]++;
}

void Machine::PortCounters::clear()
{
    for (auto &b : blocks_)
        b.reset();
}

Machine::Machine() = default;

// What a page nobody wrote holds: the ROM area floats high.
static uint8_t unwritten_byte(uint32_t addr)
{
    return addr >= 0xA0000 ? 0xFF : 0x00;
}

void Machine::write_phys(uint32_t addr, const uint8_t *data, size_t len)
{
    // Copies page by page: 4 bytes at 0xC0FFE put 2 in page 0xC0 and 2 in page 0xC1. Data past the
    // 1 MB limit is silently dropped.
    while (len > 0 && addr < PhysSize) {
        uint32_t off = addr % PageSize;
        size_t n = std::min<size_t>(len, PageSize - off);
        auto &page = pages_[addr / PageSize];
        // A new page is filled first, so bytes around the written part still read as unwritten.
        // One fill value suits the whole page because 0xA0000 lies on a page boundary.
        if (!page) {
            page.reset(new uint8_t[PageSize]);
            memset(page.get(), unwritten_byte(addr), PageSize);
        }
        memcpy(page.get() + off, data, n);
        addr += uint32_t(n);
        data += n;
        len -= n;
    }
}

void Machine::read_phys(uint32_t addr, uint8_t *out, size_t len) const
{
    while (len > 0) {
        // Everything from 1 MB up reads 0xFF, including the tail of a read that crosses the limit.
        if (addr >= PhysSize) {
            memset(out, 0xFF, len);
            return;
        }
        uint32_t off = addr % PageSize;
        size_t n = std::min<size_t>(len, PageSize - off);
        const auto &page = pages_[addr / PageSize];
        if (page)
            memcpy(out, page.get() + off, n);
        else
            memset(out, unwritten_byte(addr), n);
        addr += uint32_t(n);
        out += n;
        len -= n;
    }
}

Machine::~Machine() = default;

void Machine::add_device_front(std::unique_ptr<Device> d)
{
    // The device added to the front last is asked first, so it can override those added earlier.
    devices_.insert(devices_.begin(), std::move(d));
}

void Machine::add_device_back(std::unique_ptr<Device> d)
{
    devices_.push_back(std::move(d));
}

void Machine::reset_counters()
{
    // The tick count is left alone, so resetting the counters does not make the beam position
    // jump.
    reads_.clear();
    writes_.clear();
    accesses_ = 0;
    unprivileged_ = 0;
}

static uint32_t width_mask(int width)
{
    return width == 1 ? 0xFF : width == 2 ? 0xFFFF : 0xFFFFFFFF;
}

uint32_t Machine::in_split(uint16_t port, int width)
{
    for (auto &d : devices_) {
        uint32_t v;
        // A device that returns true must have stored a value, as v has no initial one. Extra high
        // bits are masked off here.
        if (d->read(port, width, &v))
            return v & width_mask(width);
    }
    if (width == 1)
        return 0xFF;
    // Each half is offered to all devices again, and 4 bytes may split twice. With a CGA alone and
    // index 0x0F selected, a 16-bit read at 0x3D4 gives 0x50FF at start-up: 0xFF from the
    // unreadable index port, 0x50 from the data port.
    int half = width / 2;
    uint32_t lo = in_split(port, half);
    uint32_t hi = in_split(uint16_t(port + half), half);
    return lo | (hi << (8 * half));
}

void Machine::out_split(uint16_t port, int width, uint32_t value)
{
    value &= width_mask(width);
    for (auto &d : devices_)
        if (d->write(port, width, value))
            return;
    if (width == 1)
        return;
    int half = width / 2;
    // The low half must go first: writing 0x120E to 0x3D4 has to latch index 0x0E before 0x12
    // reaches the data port.
    out_split(port, half, value & width_mask(half));
    out_split(uint16_t(port + half), half, value >> (8 * half));
}

uint32_t Machine::in(uint16_t port, int width)
{
    // Time advances before the devices are asked and once per call, so the parts of a split access
    // see the same tick. The access is counted at its starting port alone.
    ticks_++;
    accesses_++;
    reads_.bump(port);
    if (!privileged)
        unprivileged_++;
    return in_split(port, width);
}

void Machine::out(uint16_t port, int width, uint32_t value)
{
    ticks_++;
    accesses_++;
    writes_.bump(port);
    // A missing privilege is counted, but the access still goes ahead.
    if (!privileged)
        unprivileged_++;
    out_split(port, width, value);
}

Snapshot Machine::snapshot() const
{
    Snapshot s;
    // Devices write into one map in list order, so if two use the same register name the later
    // one's value remains.
    for (const auto &d : devices_)
        d->snapshot(s);
    return s;
}

}  // namespace sim
