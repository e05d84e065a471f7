/*
 * Turns the text of a board file into a simulated machine in two stages. parse_board cuts each
 * line into words, finds the row for the first word in Keys, checks the word count and lets that
 * row's handler fill one BoardDescription through the shared Reading. build_machine then creates
 * the devices from the finished description, and board_outputs derives the display outputs from
 * it. Handlers that extend the last ROM or the last output depend on line order; checks that span
 * several lines wait until the whole file is read, or until the machine is built.
 */
#include "Board.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "DacModel.h"
#include "fileio.h"
#include "numbers.h"
#include "Devices.h"
#include "Vga.h"
#include "edid.h"

namespace sim {

namespace {

// Splits a line into words; "quoted strings" stay one word, quotes kept so
// rom-data can tell text from numbers.
bool split(const std::string &line, std::vector<std::string> *words, std::string *err)
{
    // Each pass either skips one blank, takes one whole word or stops at a comment, so i always
    // moves forward. A carriage return counts as a blank, which lets files with CRLF line ends
    // parse the same.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // A '#' or a blank inside the quotes is plain text, because the search goes straight
            // to the closing quote. There is no escape for a quote within a string.
            size_t j = line.find('"', i + 1);
            if (j == std::string::npos) {
                *err = "unterminated string";
                return false;
            }
            // The length j - i + 1 takes in both quotes. The next word may follow without a blank:
            // "AB"0x00 gives two words.
            words->push_back(line.substr(i, j - i + 1));
            i = j + 1;
        } else {
            // A quote in the middle of a word does not start a string, but '#' does end the word:
            // vga#x yields vga and the rest is dropped. The word has at least one character, so
            // handlers may look at its first one.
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

// Reads a non-negative number of at most max, with an optional K suffix for 1024. On failure *out
// is left unset, so callers must test the result before using it.
bool number(const std::string &s, unsigned long max, unsigned long *out)
{
    std::string_view digits = s;
    unsigned long scale = 1;
    if (!digits.empty() && (digits.back() == 'K' || digits.back() == 'k')) {
        scale = 1024;
        digits.remove_suffix(1);
    }
    // Catches a lone "K" as well as a minus sign, so the cast to unsigned below never sees a
    // negative value.
    if (digits.empty() || digits[0] == '-')
        return false;
    std::optional<long> v = dpy::parse_c_int(digits, 0);
    // Dividing max instead of multiplying the value keeps the product from overflowing. For 64K
    // with a max of 0x100000, 64 is compared with 1024 and the result is 65536.
    if (!v || static_cast<unsigned long>(*v) > max / scale)
        return false;
    *out = static_cast<unsigned long>(*v) * scale;
    return true;
}

constexpr size_t kMaxBoardFile = 4 << 20;

std::string dirname_of(const std::string &path)
{
    // For a file directly under the root, such as /a.board, this gives an empty string; the caller
    // adds "/" and so still gets a correct path.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

namespace {

// What the rows' handlers share while one file is read.
struct Reading {
    BoardDescription *board;  // its path is the file's
    int line;
};

using Words = std::vector<std::string>;

// A row's handler: false with the reason in *why, or with *why empty to
// give the row's usage.
using Handler = bool (*)(Reading &r, const Words &w, std::string *why);

// Serves both the vga and the ega rows; the key word itself, w[0], decides which one is stored.
bool key_primary(Reading &r, const Words &w, std::string *why)
{
    if (r.board->primary != BoardDescription::NoVga) {
        *why = "a second vga/ega line";
        return false;
    }
    if (w[1] != "color" && w[1] != "mono")
        return false;
    r.board->primary = w[0] == "vga" ? BoardDescription::Vga : BoardDescription::Ega;
    r.board->color = w[1] == "color";
    return true;
}

bool key_adapter(Reading &r, const Words &w, std::string *why)
{
    BoardDescription &b = *r.board;
    if (b.adapter != Adapter::None) {
        *why = "a second adapter line";
        return false;
    }
    static const struct {
        const char *word;
        Adapter adapter;
    } kinds[] = {{"mda", Adapter::Mda}, {"hercules", Adapter::Hercules}, {"cga", Adapter::Cga},
                 {"mcga", Adapter::Mcga}};
    for (const auto &k : kinds)
        if (w[1] == k.word)
            b.adapter = k.adapter;
    // Only hercules may carry a third word, so "adapter cga plus" gets the usage message, while a
    // bare "adapter hercules" keeps the default Standard model.
    if (b.adapter == Adapter::None || (w.size() == 3 && b.adapter != Adapter::Hercules))
        return false;
    if (w.size() == 3) {
        static const struct {
            const char *word;
            HerculesModel model;
        } models[] = {{"standard", HerculesModel::Standard}, {"plus", HerculesModel::Plus},
                      {"incolor", HerculesModel::InColor}};
        bool known = false;
        for (const auto &m : models)
            if (w[2] == m.word) {
                b.hercules = m.model;
                known = true;
            }
        if (!known) {
            *why = "hercules model must be standard, plus or incolor";
            return false;
        }
    }
    return true;
}

bool key_chip(Reading &r, const Words &w, std::string *)
{
    // The family is not looked up here; build_machine does that later, and the stored line number
    // lets it still point at the right line of the file.
    r.board->chips.push_back({w[1], Words(w.begin() + 2, w.end()), r.line});
    return true;
}

bool key_memory(Reading &r, const Words &w, std::string *)
{
    unsigned long kb;
    // The limit of 1048576 KB also keeps the conversion to int below in range.
    if (!number(w[1], 1 << 20, &kb))
        return false;
    r.board->memory_kb = int(kb);
    return true;
}

bool key_ramdac(Reading &r, const Words &w, std::string *why)
{
    BoardDescription &b = *r.board;
    if (!DacModel::family_by_name(w[1], &b.ramdac))
        return false;
    for (size_t i = 2; i < w.size(); i++) {
        unsigned long v;
        if (w[i] == "8bit") {
            // A value that fails to parse or exceeds 0xFF falls through to the last branch, so
            // cmd=0x100 is reported as an unknown option.
            b.ramdac_8bit = true;
        } else if (w[i].rfind("cmd=", 0) == 0 && number(w[i].substr(4), 0xFF, &v)) {
            b.ramdac_cmd = int(v);
        } else if (w[i].rfind("index=", 0) == 0 && number(w[i].substr(6), 0xFF, &v)) {
            b.ramdac_index = int(v);
        } else {
            *why = "unknown ramdac option \"" + w[i] + "\" (8bit, cmd=N, index=N)";
            return false;
        }
    }
    return true;
}

bool key_pci(Reading &r, const Words &w, std::string *)
{
    if (w[1] != "mech1" && w[1] != "mech2")
        return false;
    r.board->pci_mech = w[1] == "mech1" ? 1 : 2;
    return true;
}

bool key_pci_device(Reading &r, const Words &w, std::string *)
{
    // The class is optional: without a sixth word cls keeps 0x030000, that is base class 03,
    // subclass 00, interface 00.
    unsigned long bus, dev, ven, did, cls = 0x030000;
    if (!number(w[1], 255, &bus) || !number(w[2], 31, &dev) || !number(w[3], 0xFFFF, &ven) ||
        !number(w[4], 0xFFFF, &did) || (w.size() == 6 && !number(w[5], 0xFFFFFF, &cls)))
        return false;
    r.board->pci.push_back({int(bus), int(dev), uint16_t(ven), uint16_t(did), uint32_t(cls)});
    return true;
}

bool key_rom(Reading &r, const Words &w, std::string *)
{
    unsigned long a, b;
    // At least three bytes are needed for the header written below. Both numbers are bounded
    // before they are added, so the sum cannot wrap.
    if (!number(w[1], Machine::PhysSize - 1, &a) || !number(w[2], Machine::PhysSize, &b) ||
        b < 3 || a + b > Machine::PhysSize)
        return false;
    RomImage rom{uint32_t(a), std::vector<uint8_t>(b, 0x00)};
    rom.data[0] = 0x55;
    rom.data[1] = 0xAA;
    // The size byte counts 512-byte units, so 32K gives 64 (0x40). Sizes too large for one byte
    // are capped at 0xFF instead of wrapping to a small value.
    rom.data[2] = uint8_t(std::min<unsigned long>(b / 512, 0xFF));
    r.board->roms.push_back(std::move(rom));
    return true;
}

bool key_rom_file(Reading &r, const Words &w, std::string *why)
{
    unsigned long a;
    if (!number(w[1], Machine::PhysSize - 1, &a))
        return false;
    std::string file = w[2][0] == '/' ? w[2] : dirname_of(r.board->path) + "/" + w[2];
    std::string image, reason;
    if (!dpy::read_regular(file.c_str(), &image, &reason, Machine::PhysSize)) {
        *why = "cannot open ROM image " + file + ": " + reason;
        return false;
    }
    // Refusing an empty image keeps each stored ROM at one byte or more, which key_rom_data needs
    // when it computes size() - 1.
    if (image.empty() || a + image.size() > Machine::PhysSize) {
        *why = "ROM image " + file + " is empty or does not fit";
        return false;
    }
    r.board->roms.push_back({uint32_t(a), std::vector<uint8_t>(image.begin(), image.end())});
    return true;
}

bool key_rom_data(Reading &r, const Words &w, std::string *why)
{
    if (r.board->roms.empty()) {
        *why = "rom-data before any rom line";
        return false;
    }
    // Applies to the latest rom or rom-file line, so moving a rom-data line past another ROM
    // changes which image it patches.
    RomImage &rom = r.board->roms.back();
    unsigned long off, b;
    if (!number(w[1], rom.data.size() - 1, &off))
        return false;
    for (size_t i = 2; i < w.size(); i++) {
        std::vector<uint8_t> bytes;
        if (w[i][0] == '"') {
            // split hands over a word that starts with a quote only when it also ends with one, so
            // dropping both ends is valid; "" adds no bytes.
            bytes.assign(w[i].begin() + 1, w[i].end() - 1);
        } else if (number(w[i], 0xFF, &b)) {
            bytes.push_back(uint8_t(b));
        } else {
            *why = "bad rom-data item \"" + w[i] + "\"";
            return false;
        }
        if (off + bytes.size() > rom.data.size()) {
            *why = "rom-data runs past the end of the ROM";
            return false;
        }
        // The offset carries over from item to item: "rom-data 0x10 "AB" 0" writes 0x41 at 0x10,
        // 0x42 at 0x11 and 0 at 0x12.
        for (uint8_t byte : bytes)
            rom.data[off++] = byte;
    }
    return true;
}

bool key_fault(Reading &r, const Words &w, std::string *)
{
    size_t n = w.size();
    // The assignment runs only when the word matches, and its value, true, becomes the handler's
    // result.
    if (n == 2)
        return w[1] == "open" && (r.board->fault_open = true);
    unsigned long a, len, after = 0;
    // n includes the key, so a map line has 4 words, or 6 with "after N". Lengths 3 and 5 are
    // refused first, before w[3] or w[5] would be read.
    if (w[1] != "map" || n == 3 || n == 5 || (n == 6 && w[4] != "after") ||
        !number(w[2], 0xFFFFFFFF, &a) || !number(w[3], 0xFFFFFFFF, &len) ||
        (n == 6 && !number(w[5], 0xFFFFFFFF, &after)))
        return false;
    r.board->fault_maps.push_back({uint32_t(a), uint32_t(len), uint32_t(after)});
    return true;
}

bool key_iopl(Reading &r, const Words &w, std::string *)
{
    return w[1] == "refuse" && (r.board->iopl_refuse = true);
}

// Kernel connector names: "HDMI-A-1", "eDP-1", "Virtual-2".
bool connector_name(const std::string &s)
{
    if (s.empty() || s.size() > 32 || s[0] == '-')
        return false;
    for (char c : s)
        if (!isalnum((unsigned char)c) && c != '-')
            return false;
    return true;
}

bool key_output(Reading &r, const Words &w, std::string *why)
{
    // Starts as connected on card 0; the options may come in any order, and a repeated one
    // overrides the earlier.
    OutputDesc out;
    if (!connector_name(w[1]))
        return false;
    out.name = w[1];
    for (size_t i = 2; i < w.size(); i++) {
        unsigned long card;
        if (w[i] == "connected") {
            out.status = OutputStatus::Connected;
        } else if (w[i] == "disconnected") {
            out.status = OutputStatus::Disconnected;
        } else if (w[i] == "unknown") {
            out.status = OutputStatus::Unknown;
        } else if (w[i].rfind("card=", 0) == 0 && number(w[i].substr(5), 255, &card)) {
            out.card = int(card);
        } else {
            return false;
        }
    }
    // The same name is allowed on different cards. An edid line that came first has already
    // created VGA-1 on card 0, so a later "output VGA-1" is refused here.
    for (const OutputDesc &o : r.board->outputs)
        if (o.card == out.card && o.name == out.name) {
            *why = "a second output " + out.name + " on card " + std::to_string(out.card);
            return false;
        }
    r.board->outputs.push_back(out);
    return true;
}

bool key_edid(Reading &r, const Words &w, std::string *)
{
    std::string hex;
    // Words are joined into one text and parsed before any output is touched, so a bad line does
    // not create the implicit VGA-1.
    for (size_t i = 1; i < w.size(); i++)
        hex += w[i] + " ";
    std::vector<uint8_t> bytes;
    if (!monitor::parse_hex(hex, &bytes))
        return false;
    std::vector<OutputDesc> &outs = r.board->outputs;
    if (outs.empty()) {
        outs.push_back(OutputDesc());
        outs.back().name = "VGA-1";
    }
    outs.back().edid.insert(outs.back().edid.end(), bytes.begin(), bytes.end());
    return true;
}

// "1920x1080", "1920x1080@59.94", "720x480@60i".
bool key_mode(Reading &r, const Words &w, std::string *why)
{
    if (r.board->outputs.empty()) {
        *why = "mode before any output line";
        return false;
    }
    OutputMode m;
    const std::string &t = w[1];
    size_t x = t.find('x'), at = t.find('@');
    unsigned long width, height;
    std::string h = t.substr(x == std::string::npos ? 0 : x + 1,
                             at == std::string::npos ? std::string::npos : at - x - 1);
    if (x == std::string::npos || !number(t.substr(0, x), 16384, &width) ||
        !number(h, 16384, &height) || width == 0 || height == 0)
        return false;
    m.width = int(width);
    m.height = int(height);
    if (at != std::string::npos) {
        std::string rate = t.substr(at + 1);
        // The trailing i belongs to the rate, so it is accepted only after '@' and must be removed
        // before the digits are read.
        if (!rate.empty() && rate.back() == 'i') {
            m.interlaced = true;
            rate.pop_back();
        }
        // The digits and one point, read without the locale.
        size_t dot = rate.find('.');
        unsigned long whole, frac = 0;
        std::string fs = dot == std::string::npos ? "" : rate.substr(dot + 1);
        if (!number(rate.substr(0, dot), 1000, &whole) ||
            (dot != std::string::npos && (fs.empty() || fs.size() > 3 ||
                                          fs.find_first_not_of("0123456789") != std::string::npos ||
                                          !number(fs, 999, &frac))))
            return false;
        m.refresh = double(whole) + (fs.empty() ? 0.0 : double(frac) / std::pow(10.0, double(fs.size())));
        // A rate of 0 is refused when written out; leaving out '@' keeps OutputMode's own default
        // instead.
        if (m.refresh <= 0)
            return false;
    }
    if (w.size() == 3) {
        if (w[2] != "preferred")
            return false;
        m.preferred = true;
    }
    r.board->outputs.back().modes.push_back(m);
    return true;
}

// One row per key: the words it takes after the key (at least, at most;
// -1: any number), its handler and what a wrong line is told.
const struct KeyRow {
    // The counts leave out the key word itself. Handlers index w[1] and beyond without checking,
    // so min_args must cover each word a handler reads unconditionally.
    const char *key;
    int min_args, max_args;
    Handler handler;
    const char *usage;
} Keys[] = {
    {"vga", 1, 1, key_primary, "expected \"vga color\" or \"vga mono\""},
    {"ega", 1, 1, key_primary, "expected \"ega color\" or \"ega mono\""},
    {"adapter", 1, 2, key_adapter,
     "expected adapter mda, hercules [standard|plus|incolor], cga or mcga"},
    {"chip", 1, -1, key_chip, "chip needs a family"},
    {"memory", 1, 1, key_memory, "expected memory KB"},
    {"ramdac", 1, -1, key_ramdac,
     "unknown ramdac (generic sierra15 sierra16 acumos att20c490 att20c491 att20c492 "
     "att20c493 att20c497 ss2410 bt485 bt484)"},
    {"pci", 1, 1, key_pci, "expected pci mech1 or pci mech2"},
    {"pci-device", 4, 5, key_pci_device, "expected pci-device BUS DEV VENDOR DEVICE [CLASS]"},
    {"rom", 2, 2, key_rom, "expected rom ADDR SIZE inside the first megabyte"},
    {"rom-file", 2, 2, key_rom_file, "expected rom-file ADDR PATH"},
    {"rom-data", 2, -1, key_rom_data, "expected rom-data OFFSET ITEM... inside the ROM"},
    {"fault", 1, 5, key_fault, "expected fault open or fault map ADDR LEN [after N]"},
    {"iopl", 1, 1, key_iopl, "expected iopl refuse"},
    {"output", 1, 3, key_output,
     "expected output NAME [connected|disconnected|unknown] [card=N]"},
    {"edid", 1, -1, key_edid, "expected edid HEX... (pairs of hex digits)"},
    {"mode", 1, 2, key_mode, "expected mode WIDTHxHEIGHT[@RATE][i] [preferred]"},
};

}  // namespace

bool parse_board(const std::string &path, BoardDescription *board, std::string *err)
{
    // A board file is a page of text; anything much larger, or not a
    // file at all, is a mistake to report, not to read for ever.
    std::string text, why;
    // Returns before *board is reset, so an unreadable file leaves the caller's description as it
    // was. A later parse error leaves it partly filled.
    if (!dpy::read_regular(path.c_str(), &text, &why, kMaxBoardFile)) {
        *err = "cannot open board file " + path + ": " + why;
        return false;
    }
    std::istringstream in(text);
    *board = BoardDescription();
    board->path = path;
    Reading r{board, 0};
    // Captures r by reference, so the message carries the line being read at the time of the call.
    auto fail = [&](const std::string &reason) {
        *err = path + ":" + std::to_string(r.line) + ": " + reason;
        return false;
    };

    std::string line;
    while (std::getline(in, line)) {
        r.line++;
        Words w;
        if (!split(line, &w, &why))
            return fail(why);
        if (w.empty())
            continue;
        const KeyRow *row = nullptr;
        for (const KeyRow &k : Keys)
            if (w[0] == k.key)
                row = &k;
        if (row == nullptr)
            return fail("unknown key \"" + w[0] + "\"");
        int args = int(w.size()) - 1;
        // Must be emptied for each line, since an empty reason is what selects the usage text. The
        // count test comes first in the condition below, so a handler never runs with too few
        // words.
        why.clear();
        if (args < row->min_args || (row->max_args >= 0 && args > row->max_args) ||
            !row->handler(r, w, &why))
            return fail(why.empty() ? row->usage : why);
    }
    // Done after the loop because the primary and adapter lines may come in either order.
    if (board->adapter != Adapter::None && board->primary != BoardDescription::NoVga) {
        static const char *const names[] = {"", "mda", "hercules", "cga", "mcga"};
        bool mono_adapter = board->adapter == Adapter::Mda || board->adapter == Adapter::Hercules;
        // An mda or hercules uses the monochrome CRTC address and a cga or mcga the colour one, so
        // the pair clashes when both sides are mono or both are colour. With mda and "vga mono",
        // true != false reports the clash; with mda and "vga color" the two are equal and pass.
        if (mono_adapter != board->color) {
            *err = path + ": the " + names[int(board->adapter)] + " would share the " +
                   (board->color ? "colour" : "monochrome") + " CRTC address with the " +
                   (board->primary == BoardDescription::Vga ? "VGA" : "EGA");
            return false;
        }
    }
    return true;
}

// Explicit mode lines replace the EDID's modes entirely; the two lists are never merged. The final
// sort is stable, so outputs on one card keep their file order.
std::vector<ProbeOutput> board_outputs(const BoardDescription &board)
{
    std::vector<ProbeOutput> out;
    for (const OutputDesc &desc : board.outputs) {
        ProbeOutput o;
        o.card = desc.card;
        o.name = desc.name;
        o.status = desc.status;
        o.source = board.path;
        set_monitor(o, desc.edid.data(), desc.edid.size());
        o.modes = desc.modes;
        if (o.modes.empty() && o.has_monitor) {
            // What the kernel makes of the EDID: its modes, the preferred first.
            for (const monitor::Timing &t : o.monitor.timings) {
                OutputMode m;
                m.width = t.width;
                m.height = t.height;
                m.refresh = t.refresh;
                m.interlaced = t.interlaced;
                // The comparison is by address, which is why the loop must use references: only
                // the first timing can be marked, and only if the EDID names a preferred one.
                m.preferred = o.monitor.has_preferred && &t == &o.monitor.timings.front();
                o.modes.push_back(m);
            }
        }
        preferred_first(o.modes);
        out.push_back(std::move(o));
    }
    // Cards in number order, as the kernel's tree lists them.
    std::stable_sort(out.begin(), out.end(),
                     [](const ProbeOutput &a, const ProbeOutput &b) { return a.card < b.card; });
    return out;
}

// On failure *m may already hold some devices and ROM bytes, so it should not be used after a
// false return.
bool build_machine(const BoardDescription &board, Machine *m, std::string *err)
{
    m->refuse_privilege = board.iopl_refuse;
    for (const RomImage &rom : board.roms)
        m->write_phys(rom.addr, rom.data.data(), rom.data.size());

    if (board.primary != BoardDescription::NoVga) {
        auto vga = std::make_unique<VgaCore>(
            *m, board.primary == BoardDescription::Vga ? VgaCore::VGA : VgaCore::EGA, board.color);
        auto dac = std::make_unique<DacModel>(board.ramdac);
        dac->set_eight_bit(board.ramdac_8bit);
        // Minus one means the board file set no value, so the DAC model's own start value stays.
        if (board.ramdac_cmd >= 0)
            dac->set_command(uint8_t(board.ramdac_cmd));
        if (board.ramdac_index >= 0)
            dac->set_write_index(uint8_t(board.ramdac_index));
        vga->set_ramdac(std::move(dac));
        // The raw pointer has to be taken before the move on the next line, which hands the core
        // to the machine and leaves vga null.
        m->set_vga(vga.get());
        m->add_device_back(std::move(vga));
    }

    switch (board.adapter) {
    case Adapter::None: break;
    case Adapter::Mda: m->add_device_back(make_mda(*m)); break;
    case Adapter::Hercules: m->add_device_back(make_hercules(*m, board.hercules)); break;
    case Adapter::Cga: m->add_device_back(make_cga(*m, false)); break;
    case Adapter::Mcga: m->add_device_back(make_cga(*m, true)); break;
    }

    if (board.pci_mech != 0)
        m->add_device_back(make_pci_host(*m, board.pci_mech, board.pci));
    else if (!board.pci.empty()) {
        *err = board.path + ": pci-device lines need a pci line";
        return false;
    }

    // Chip models go in front of the VGA core, in board order.
    std::vector<std::unique_ptr<Device>> chips;
    // Models are collected first and added only once all are accepted, so a bad chip line leaves
    // none of them in the machine.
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
        // Asked only after the factory has run, since it is the factory that consumes the
        // arguments; a leftover word, such as a misspelt key, becomes an error rather than being
        // ignored.
        auto unused = args.unused();
        if (!unused.empty()) {
            *err = where + "chip " + cl.family + " does not take \"" + unused[0] + "\"";
            return false;
        }
        chips.push_back(std::move(dev));
    }
    // Each insertion goes to the very front, so walking backwards restores file order: for chips A
    // then B, B is placed first and A ahead of it, giving A, B, VGA core.
    for (auto it = chips.rbegin(); it != chips.rend(); ++it)
        m->add_device_front(std::move(*it));
    return true;
}

}  // namespace sim
