/*
 * Turns the text of a board file into a BoardDescription, and a description into a populated
 * Machine. parse_board splits each line into words, dispatches on the first one and stops at the
 * first bad line. Conflicts that depend on several lines are checked after its loop or in
 * build_machine, because keys may come in different orders. build_machine then loads the ROMs and
 * creates the VGA core with its palette chip, the second adapter and the PCI host, and puts the
 * chip models in front of them. It relies on the names and ranges parse_board has checked. A
 * failure can leave the output partly filled, so a false return means the object is not to be
 * used.
 */
#include "Board.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "DacModel.h"
#include "fileio.h"
#include "Devices.h"
#include "Vga.h"
#include "edid.h"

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
            // The search passes over blanks and '#', so both may stand inside a string. There is
            // no escape character: the next quote ends it.
            size_t j = line.find('"', i + 1);
            if (j == std::string::npos) {
                *err = "unterminated string";
                return false;
            }
            // Both quotes are kept, so even "" is stored as two characters, and rom-data can cut
            // one off each end without checking the length.
            words->push_back(line.substr(i, j - i + 1));
            i = j + 1;
        } else {
            size_t j = i;
            // A quote in the middle of a word is an ordinary character here; only one at the start
            // of a word opens a string. A '#' ends the word even without a blank before it, so
            // 0x10#x gives 0x10.
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' &&
                   line[j] != '#')
                j++;
            words->push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return true;
}

// Base 0 gives the C notation: 0x1F is 31 and 010 is 8. A minus sign is refused up front because
// strtoul would accept -1 and wrap it to a huge value. *out is written only on success, so callers
// keep their defaults when a number is bad.
bool number(const std::string &s, unsigned long max, unsigned long *out)
{
    if (s.empty() || s[0] == '-' || s[0] == '"')
        return false;
    // strtoul reports overflow through errno but never clears it, so a value left by an earlier
    // call would look like a failure.
    errno = 0;
    char *end = nullptr;
    unsigned long v = strtoul(s.c_str(), &end, 0);
    if (errno != 0 || v > max)
        return false;
    if (*end == 'K' || *end == 'k') {
        // Dividing the limit instead of multiplying the value keeps the product from overflowing.
        // With a limit of 1 << 20, 1024K is the largest size accepted; with a limit of 255, even
        // 1K is refused.
        if (v > max / 1024)
            return false;
        v *= 1024;
        end++;
    }
    // Anything left after the digits and the optional K, as in 12x, makes the whole word invalid.
    if (*end != '\0')
        return false;
    *out = v;
    return true;
}

constexpr size_t kMaxBoardFile = 4 << 20;

// The words are joined with blanks again, so the digits reach parse_hex spaced as they were on the
// line. A bare edid key fails before parse_hex is called.
bool edid_line(const std::vector<std::string> &words, std::vector<uint8_t> *edid)
{
    std::string hex;
    for (size_t i = 1; i < words.size(); i++)
        hex += words[i] + " ";
    return words.size() > 1 && monitor::parse_hex(hex, edid);
}

// boards/a.txt gives boards and a plain a.txt gives a dot. /a.txt gives an empty string, which
// still works because the caller adds the slash itself.
std::string dirname_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

// The description is reset only once the file has been read, so an unreadable file leaves *board
// as it was, while a bad line leaves it holding what the earlier lines set.
bool parse_board(const std::string &path, BoardDescription *board, std::string *err)
{
    // A board file is a page of text; anything much larger, or not a
    // file at all, is a mistake to report, not to read for ever.
    std::string text, why;
    if (!dpy::read_regular(path.c_str(), &text, &why, kMaxBoardFile)) {
        *err = "cannot open board file " + path + ": " + why;
        return false;
    }
    std::istringstream in(text);
    *board = BoardDescription();
    board->path = path;
    std::string line;
    int lineno = 0;
    bool have_primary = false;
    // lineno is captured by reference, so the message names the line being parsed at the time of
    // the call. The result is false in every case, which lets callers return it directly.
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
        // Blank and comment-only lines produce no words; skipping them guarantees that w[0] exists
        // below.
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
            board->primary = key == "vga" ? BoardDescription::Vga : BoardDescription::Ega;
            board->color = w[1] == "color";
            have_primary = true;
        } else if (key == "adapter") {
            // An empty adapter string stands for no adapter line so far, so it doubles as the
            // check for a repeated one.
            if (!board->adapter.empty())
                return fail("a second adapter line");
            if (n == 2 && (w[1] == "mda" || w[1] == "cga" || w[1] == "mcga")) {
                board->adapter = w[1];
            } else if ((n == 2 || n == 3) && w[1] == "hercules") {
                board->adapter = w[1];
                board->adapter_model = n == 3 ? w[2] : "standard";
                if (board->adapter_model != "standard" && board->adapter_model != "plus" &&
                    board->adapter_model != "incolor")
                    return fail("hercules model must be standard, plus or incolor");
            } else {
                return fail("expected adapter mda, hercules [standard|plus|incolor], cga or mcga");
            }
        } else if (key == "chip") {
            if (n < 2)
                return fail("chip needs a family");
            // Only the presence of a family is checked here. The family and its options are judged
            // in build_machine, which needs the stored line number to report them in the same
            // form.
            board->chips.push_back({w[1], std::vector<std::string>(w.begin() + 2, w.end()), lineno});
        } else if (key == "memory") {
            if (n != 2 || !number(w[1], 1 << 20, &a))
                return fail("expected memory KB");
            board->memory_kb = int(a);
        } else if (key == "ramdac") {
            DacModel::Family f;
            // Checking the name here is what allows build_machine to ignore the result of the same
            // lookup.
            if (n < 2 || !DacModel::family_by_name(w[1], &f))
                return fail("unknown ramdac (generic sierra15 sierra16 acumos att20c490 "
                            "att20c491 att20c492 att20c493 att20c497 ss2410 bt485 bt484)");
            board->ramdac = w[1];
            for (size_t i = 2; i < n; i++) {
                if (w[i] == "8bit")
                    board->ramdac_8bit = true;
                else if (w[i].rfind("cmd=", 0) == 0 && number(w[i].substr(4), 0xFF, &a))
                    board->ramdac_cmd = int(a);
                else if (w[i].rfind("index=", 0) == 0 && number(w[i].substr(6), 0xFF, &a))
                    board->ramdac_index = int(a);
                else
                    return fail("unknown ramdac option \"" + w[i] + "\" (8bit, cmd=N, index=N)");
            }
        } else if (key == "pci") {
            if (n != 2 || (w[1] != "mech1" && w[1] != "mech2"))
                return fail("expected pci mech1 or pci mech2");
            board->pci_mech = w[1] == "mech1" ? 1 : 2;
        } else if (key == "pci-device") {
            // Class 0x030000 is a VGA-compatible display controller in the PCI class codes, used
            // when the line gives no class. The limits below match the field widths: 8 bits of
            // bus, 5 of device, 16 for each ID and 24 of class.
            unsigned long bus, dev, ven, did, cls = 0x030000;
            if ((n != 5 && n != 6) || !number(w[1], 255, &bus) || !number(w[2], 31, &dev) ||
                !number(w[3], 0xFFFF, &ven) || !number(w[4], 0xFFFF, &did) ||
                (n == 6 && !number(w[5], 0xFFFFFF, &cls)))
                return fail("expected pci-device BUS DEV VENDOR DEVICE [CLASS]");
            board->pci.push_back({int(bus), int(dev), uint16_t(ven), uint16_t(did), uint32_t(cls)});
        } else if (key == "rom") {
            // The size must be at least 3 because three header bytes are written below. Both
            // numbers are bounded before they are added, so the sum cannot wrap.
            if (n != 3 || !number(w[1], Machine::PhysSize - 1, &a) ||
                !number(w[2], Machine::PhysSize, &b) || b < 3 || a + b > Machine::PhysSize)
                return fail("expected rom ADDR SIZE inside the first megabyte");
            RomImage rom{uint32_t(a), std::vector<uint8_t>(b, 0x00)};
            rom.data[0] = 0x55;
            rom.data[1] = 0xAA;
            // The size byte counts blocks of 512 bytes: 32K gives 64. It is capped because 128K
            // would need 256, which a byte would turn into 0.
            rom.data[2] = uint8_t(std::min<unsigned long>(b / 512, 0xFF));
            board->roms.push_back(std::move(rom));
        } else if (key == "rom-file") {
            if (n != 3 || !number(w[1], Machine::PhysSize - 1, &a))
                return fail("expected rom-file ADDR PATH");
            // split never yields an empty word, so w[2][0] exists. A relative path is taken from
            // the directory of the board file, not from the working directory.
            std::string file = w[2][0] == '/' ? w[2] : dirname_of(path) + "/" + w[2];
            std::string image;
            if (!dpy::read_regular(file.c_str(), &image, &why, Machine::PhysSize))
                return fail("cannot open ROM image " + file + ": " + why);
            // The bytes are used as they stand in the file; no signature or size byte is added,
            // unlike for a rom line.
            std::vector<uint8_t> data(image.begin(), image.end());
            if (data.empty() || a + data.size() > Machine::PhysSize)
                return fail("ROM image " + file + " is empty or does not fit");
            board->roms.push_back({uint32_t(a), std::move(data)});
        } else if (key == "rom-data") {
            if (board->roms.empty())
                return fail("rom-data before any rom line");
            // The ROM is never empty, since rom demands 3 bytes and rom-file refuses an empty
            // image, so size() - 1 below cannot wrap. Offsets count from the start of this ROM,
            // not from physical address 0.
            RomImage &rom = board->roms.back();
            if (n < 3 || !number(w[1], rom.data.size() - 1, &a))
                return fail("expected rom-data OFFSET ITEM... inside the ROM");
            size_t off = a;
            for (size_t i = 2; i < n; i++) {
                std::vector<uint8_t> bytes;
                if (w[i][0] == '"') {
                    // The quotes are dropped and no terminating zero is added. An offset of 0x10
                    // followed by "AB" and 0 stores 0x41, 0x42 and 0x00 at 0x10 to 0x12.
                    bytes.assign(w[i].begin() + 1, w[i].end() - 1);
                } else if (number(w[i], 0xFF, &b)) {
                    bytes.push_back(uint8_t(b));
                } else {
                    return fail("bad rom-data item \"" + w[i] + "\"");
                }
                // Each item is checked as a whole before any of its bytes are stored; items before
                // it on the line are already in place.
                if (off + bytes.size() > rom.data.size())
                    return fail("rom-data runs past the end of the ROM");
                for (uint8_t byte : bytes)
                    rom.data[off++] = byte;
            }
        } else if (key == "fault") {
            if (n == 2 && w[1] == "open") {
                board->fault_open = true;
            } else if ((n == 4 || (n == 6 && w[4] == "after")) && w[1] == "map" &&
                       number(w[2], 0xFFFFFFFF, &a) && number(w[3], 0xFFFFFFFF, &b)) {
                // Zero makes the very first matching mapping fail.
                unsigned long after = 0;
                if (n == 6 && !number(w[5], 0xFFFFFFFF, &after))
                    return fail("expected fault map ADDR LEN [after N]");
                board->fault_maps.push_back({uint32_t(a), uint32_t(b), uint32_t(after)});
            } else {
                return fail("expected fault open or fault map ADDR LEN [after N]");
            }
        } else if (key == "edid") {
            if (!edid_line(w, &board->edid))
                return fail("expected edid HEX... (pairs of hex digits)");
        } else if (key == "iopl") {
            if (n != 2 || w[1] != "refuse")
                return fail("expected iopl refuse");
            board->iopl_refuse = true;
        } else {
            return fail("unknown key \"" + key + "\"");
        }
    }
    // getline ends the loop both at the end of the text and on a stream error; only the latter
    // sets bad().
    if (in.bad()) {
        *err = path + ": read error";
        return false;
    }
    // The second adapter must use the CRTC address the primary one leaves free: a colour primary
    // is at 0x3D4 and a monochrome one at 0x3B4. So vga color goes with mda or hercules, while vga
    // color with cga is refused. This waits for the end of the file because the two lines may come
    // in either order.
    if (!board->adapter.empty() && board->primary != BoardDescription::NoVga) {
        bool mono_adapter = board->adapter == "mda" || board->adapter == "hercules";
        if (mono_adapter != board->color) {
            *err = path + ": the " + board->adapter + " would share the " +
                   (board->color ? "colour" : "monochrome") + " CRTC address with the " +
                   (board->primary == BoardDescription::Vga ? "VGA" : "EGA");
            return false;
        }
    }
    return true;
}

bool build_machine(const BoardDescription &board, Machine *m, std::string *err)
{
    m->refuse_privilege = board.iopl_refuse;
    // Images are written in file order, so where two overlap the later one wins.
    for (const RomImage &rom : board.roms)
        m->write_phys(rom.addr, rom.data.data(), rom.data.size());

    if (board.primary != BoardDescription::NoVga) {
        auto vga = std::make_unique<VgaCore>(
            *m, board.primary == BoardDescription::Vga ? VgaCore::VGA : VgaCore::EGA, board.color);
        DacModel::Family f = DacModel::Generic;
        // If the name is not found, f keeps Generic.
        DacModel::family_by_name(board.ramdac, &f);
        auto dac = std::make_unique<DacModel>(f);
        dac->set_eight_bit(board.ramdac_8bit);
        // A negative value means the line gave no cmd=, so the model keeps its own start value.
        // set_command stores the byte as given, without the masks that apply to a write through
        // the port.
        if (board.ramdac_cmd >= 0)
            dac->set_command(uint8_t(board.ramdac_cmd));
        if (board.ramdac_index >= 0)
            dac->set_write_index(uint8_t(board.ramdac_index));
        vga->set_ramdac(std::move(dac));
        // The plain pointer has to be taken before the next line moves ownership to the machine
        // and leaves vga null.
        m->set_vga(vga.get());
        m->add_device_back(std::move(vga));
    }

    if (board.adapter == "mda") {
        m->add_device_back(make_mda(*m));
    } else if (board.adapter == "hercules") {
        auto d = make_hercules(*m, board.adapter_model, err);
        if (!d)
            return false;
        m->add_device_back(std::move(d));
    } else if (board.adapter == "cga" || board.adapter == "mcga") {
        m->add_device_back(make_cga(*m, board.adapter == "mcga"));
    }

    // A pci-device line may precede the pci line, so a missing mechanism can only be noticed once
    // the whole board is known.
    if (board.pci_mech != 0)
        m->add_device_back(make_pci_host(*m, board.pci_mech, board.pci));
    else if (!board.pci.empty()) {
        *err = board.path + ": pci-device lines need a pci line";
        return false;
    }

    // Chip models go in front of the VGA core, in board order.
    std::vector<std::unique_ptr<Device>> chips;
    // The models are gathered first and added only when all of them were built, so a bad chip line
    // adds none to the machine.
    for (const ChipLine &cl : board.chips) {
        auto where = board.path + ":" + std::to_string(cl.line) + ": ";
        ChipFactory f = find_chip(cl.family);
        if (f == nullptr) {
            std::string known;
            for (const std::string &s : chip_families())
                known += " " + s;
            *err = where + "no chip model \"" + cl.family + "\" (known:" +
                   (known.empty() ? std::string(" none") : known) + ")";
            return false;
        }
        ChipArgs args(cl.family, cl.words, board);
        std::string why;
        auto dev = f(*m, args, &why);
        if (!dev) {
            *err = where + (why.empty() ? "the chip model refused its arguments" : why);
            return false;
        }
        // This has to follow the factory call, because it reports the words the model did not
        // take, such as a misspelled option.
        auto unused = args.unused();
        if (!unused.empty()) {
            *err = where + "chip " + cl.family + " does not take \"" + unused[0] + "\"";
            return false;
        }
        chips.push_back(std::move(dev));
    }
    // Each insertion goes to the very front, so walking backwards restores board order: for chips
    // A, B, C it adds C, then B, then A, and A ends up first.
    for (auto it = chips.rbegin(); it != chips.rend(); ++it)
        m->add_device_front(std::move(*it));
    return true;
}

}  // namespace sim
