#include "Board.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "DacModel.h"
#include "Devices.h"
#include "Vga.h"

namespace sim {

namespace {

// Splits a line into words; "quoted strings" stay one word, quotes kept so
// rom-data can tell text from numbers.
bool split(const std::string &line, std::vector<std::string> *words, std::string *err)
{
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            size_t j = line.find('"', i + 1);
            if (j == std::string::npos) {
                *err = "unterminated string";
                return false;
            }
            words->push_back(line.substr(i, j - i + 1));
            i = j + 1;
        } else {
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' &&
                   line[j] != '#')
                j++;
            words->push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return true;
}

bool number(const std::string &s, unsigned long max, unsigned long *out)
{
    if (s.empty() || s[0] == '-' || s[0] == '"')
        return false;
    errno = 0;
    char *end = nullptr;
    unsigned long v = strtoul(s.c_str(), &end, 0);
    if (errno != 0 || v > max)
        return false;
    if (*end == 'K' || *end == 'k') {
        if (v > max / 1024)
            return false;
        v *= 1024;
        end++;
    }
    if (*end != '\0')
        return false;
    *out = v;
    return true;
}

std::string dirname_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

bool parse_board(const std::string &path, BoardSpec *spec, std::string *err)
{
    std::ifstream in(path);
    if (!in) {
        *err = "cannot open board file " + path + ": " + strerror(errno);
        return false;
    }
    *spec = BoardSpec();
    spec->path = path;
    std::string line;
    int lineno = 0;
    bool have_primary = false;
    auto fail = [&](const std::string &why) {
        *err = path + ":" + std::to_string(lineno) + ": " + why;
        return false;
    };

    while (std::getline(in, line)) {
        lineno++;
        std::vector<std::string> w;
        std::string why;
        if (!split(line, &w, &why))
            return fail(why);
        if (w.empty())
            continue;
        const std::string &key = w[0];
        size_t n = w.size();
        unsigned long a = 0, b = 0;

        if (key == "vga" || key == "ega") {
            if (have_primary)
                return fail("a second vga/ega line");
            if (n != 2 || (w[1] != "color" && w[1] != "mono"))
                return fail("expected \"" + key + " color\" or \"" + key + " mono\"");
            spec->primary = key == "vga" ? BoardSpec::Vga : BoardSpec::Ega;
            spec->color = w[1] == "color";
            have_primary = true;
        } else if (key == "adapter") {
            if (!spec->adapter.empty())
                return fail("a second adapter line");
            if (n == 2 && (w[1] == "mda" || w[1] == "cga" || w[1] == "mcga")) {
                spec->adapter = w[1];
            } else if ((n == 2 || n == 3) && w[1] == "hercules") {
                spec->adapter = w[1];
                spec->adapter_model = n == 3 ? w[2] : "standard";
                if (spec->adapter_model != "standard" && spec->adapter_model != "plus" &&
                    spec->adapter_model != "incolor")
                    return fail("hercules model must be standard, plus or incolor");
            } else {
                return fail("expected adapter mda, hercules [standard|plus|incolor], cga or mcga");
            }
        } else if (key == "chip") {
            if (n < 2)
                return fail("chip needs a family");
            spec->chips.push_back({w[1], std::vector<std::string>(w.begin() + 2, w.end()), lineno});
        } else if (key == "memory") {
            if (n != 2 || !number(w[1], 1 << 20, &a))
                return fail("expected memory KB");
            spec->memory_kb = int(a);
        } else if (key == "ramdac") {
            DacModel::Family f;
            if (n < 2 || !DacModel::family_by_name(w[1], &f))
                return fail("unknown ramdac (generic sierra15 sierra16 acumos att20c490 "
                            "att20c491 att20c492 att20c493 att20c497 ss2410 bt485 bt484)");
            spec->ramdac = w[1];
            for (size_t i = 2; i < n; i++) {
                if (w[i] == "8bit")
                    spec->ramdac_8bit = true;
                else if (w[i].rfind("cmd=", 0) == 0 && number(w[i].substr(4), 0xFF, &a))
                    spec->ramdac_cmd = int(a);
                else if (w[i].rfind("index=", 0) == 0 && number(w[i].substr(6), 0xFF, &a))
                    spec->ramdac_index = int(a);
                else
                    return fail("unknown ramdac option \"" + w[i] + "\" (8bit, cmd=N, index=N)");
            }
        } else if (key == "pci") {
            if (n != 2 || (w[1] != "mech1" && w[1] != "mech2"))
                return fail("expected pci mech1 or pci mech2");
            spec->pci_mech = w[1] == "mech1" ? 1 : 2;
        } else if (key == "pci-device") {
            unsigned long bus, dev, ven, did, cls = 0x030000;
            if ((n != 5 && n != 6) || !number(w[1], 255, &bus) || !number(w[2], 31, &dev) ||
                !number(w[3], 0xFFFF, &ven) || !number(w[4], 0xFFFF, &did) ||
                (n == 6 && !number(w[5], 0xFFFFFF, &cls)))
                return fail("expected pci-device BUS DEV VENDOR DEVICE [CLASS]");
            spec->pci.push_back({int(bus), int(dev), uint16_t(ven), uint16_t(did), uint32_t(cls)});
        } else if (key == "rom") {
            if (n != 3 || !number(w[1], Machine::PhysSize - 1, &a) ||
                !number(w[2], Machine::PhysSize, &b) || b < 3 || a + b > Machine::PhysSize)
                return fail("expected rom ADDR SIZE inside the first megabyte");
            RomImage rom{uint32_t(a), std::vector<uint8_t>(b, 0x00)};
            rom.data[0] = 0x55;
            rom.data[1] = 0xAA;
            rom.data[2] = uint8_t(std::min<unsigned long>(b / 512, 0xFF));
            spec->roms.push_back(std::move(rom));
        } else if (key == "rom-file") {
            if (n != 3 || !number(w[1], Machine::PhysSize - 1, &a))
                return fail("expected rom-file ADDR PATH");
            std::string file = w[2][0] == '/' ? w[2] : dirname_of(path) + "/" + w[2];
            std::ifstream rf(file, std::ios::binary);
            if (!rf)
                return fail("cannot open ROM image " + file);
            std::vector<uint8_t> data((std::istreambuf_iterator<char>(rf)),
                                      std::istreambuf_iterator<char>());
            if (data.empty() || a + data.size() > Machine::PhysSize)
                return fail("ROM image " + file + " is empty or does not fit");
            spec->roms.push_back({uint32_t(a), std::move(data)});
        } else if (key == "rom-data") {
            if (spec->roms.empty())
                return fail("rom-data before any rom line");
            RomImage &rom = spec->roms.back();
            if (n < 3 || !number(w[1], rom.data.size() - 1, &a))
                return fail("expected rom-data OFFSET ITEM... inside the ROM");
            size_t off = a;
            for (size_t i = 2; i < n; i++) {
                std::vector<uint8_t> bytes;
                if (w[i][0] == '"') {
                    bytes.assign(w[i].begin() + 1, w[i].end() - 1);
                } else if (number(w[i], 0xFF, &b)) {
                    bytes.push_back(uint8_t(b));
                } else {
                    return fail("bad rom-data item \"" + w[i] + "\"");
                }
                if (off + bytes.size() > rom.data.size())
                    return fail("rom-data runs past the end of the ROM");
                for (uint8_t byte : bytes)
                    rom.data[off++] = byte;
            }
        } else if (key == "fault") {
            if (n == 2 && w[1] == "open") {
                spec->fault_open = true;
            } else if ((n == 4 || (n == 6 && w[4] == "after")) && w[1] == "map" &&
                       number(w[2], 0xFFFFFFFF, &a) && number(w[3], 0xFFFFFFFF, &b)) {
                unsigned long after = 0;
                if (n == 6 && !number(w[5], 0xFFFFFFFF, &after))
                    return fail("expected fault map ADDR LEN [after N]");
                spec->fault_maps.push_back({uint32_t(a), uint32_t(b), uint32_t(after)});
            } else {
                return fail("expected fault open or fault map ADDR LEN [after N]");
            }
        } else if (key == "iopl") {
            if (n != 2 || w[1] != "refuse")
                return fail("expected iopl refuse");
            spec->iopl_refuse = true;
        } else {
            return fail("unknown key \"" + key + "\"");
        }
    }
    if (in.bad()) {
        *err = path + ": read error";
        return false;
    }
    if (!spec->adapter.empty() && spec->primary != BoardSpec::NoVga) {
        bool mono_adapter = spec->adapter == "mda" || spec->adapter == "hercules";
        if (mono_adapter != spec->color) {
            *err = path + ": the " + spec->adapter + " would share the " +
                   (spec->color ? "colour" : "monochrome") + " CRTC address with the " +
                   (spec->primary == BoardSpec::Vga ? "VGA" : "EGA");
            return false;
        }
    }
    return true;
}

bool build_machine(const BoardSpec &spec, Machine *m, std::string *err)
{
    m->set_board(&spec);
    m->refuse_privilege = spec.iopl_refuse;
    for (const RomImage &rom : spec.roms)
        m->write_phys(rom.addr, rom.data.data(), rom.data.size());

    if (spec.primary != BoardSpec::NoVga) {
        auto vga = std::make_unique<VgaCore>(
            *m, spec.primary == BoardSpec::Vga ? VgaCore::VGA : VgaCore::EGA, spec.color);
        DacModel::Family f = DacModel::Generic;
        DacModel::family_by_name(spec.ramdac, &f);
        auto dac = std::make_unique<DacModel>(f);
        dac->set_eight_bit(spec.ramdac_8bit);
        if (spec.ramdac_cmd >= 0)
            dac->set_command(uint8_t(spec.ramdac_cmd));
        if (spec.ramdac_index >= 0)
            dac->set_write_index(uint8_t(spec.ramdac_index));
        vga->set_ramdac(std::move(dac));
        m->set_vga(vga.get());
        m->add_device_back(std::move(vga));
    }

    if (spec.adapter == "mda") {
        m->add_device_back(make_mda(*m));
    } else if (spec.adapter == "hercules") {
        auto d = make_hercules(*m, spec.adapter_model, err);
        if (!d)
            return false;
        m->add_device_back(std::move(d));
    } else if (spec.adapter == "cga" || spec.adapter == "mcga") {
        m->add_device_back(make_cga(*m, spec.adapter == "mcga"));
    }

    if (spec.pci_mech != 0)
        m->add_device_back(make_pci_host(*m, spec.pci_mech, spec.pci));
    else if (!spec.pci.empty()) {
        *err = spec.path + ": pci-device lines need a pci line";
        return false;
    }

    // Chip models go in front of the VGA core, in board order.
    std::vector<std::unique_ptr<Device>> chips;
    for (const ChipLine &cl : spec.chips) {
        auto where = spec.path + ":" + std::to_string(cl.line) + ": ";
        ChipFactory f = find_chip(cl.family);
        if (f == nullptr) {
            std::string known;
            for (const std::string &s : chip_families())
                known += " " + s;
            *err = where + "no chip model \"" + cl.family + "\" (known:" +
                   (known.empty() ? std::string(" none") : known) + ")";
            return false;
        }
        ChipArgs args(cl.family, cl.words, spec);
        std::string why;
        auto dev = f(*m, args, &why);
        if (!dev) {
            *err = where + (why.empty() ? "the chip model refused its arguments" : why);
            return false;
        }
        auto unused = args.unused();
        if (!unused.empty()) {
            *err = where + "chip " + cl.family + " does not take \"" + unused[0] + "\"";
            return false;
        }
        chips.push_back(std::move(dev));
    }
    for (auto it = chips.rbegin(); it != chips.rend(); ++it)
        m->add_device_front(std::move(*it));
    return true;
}

}  // namespace sim
