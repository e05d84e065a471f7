// Board files: the text description of one simulated machine.
//
// One key per line, blanks between words, '#' to the end of the line is a
// comment; numbers in C notation (0x1F, 31); sizes may end in K.
//
//   vga color|mono            a VGA whose MISC bit 0 starts set (colour) or clear
//   ega color|mono            an EGA instead (write-only registers, no MISC read)
//   adapter mda               second adapter at 0x3B4: plain MDA
//   adapter hercules standard|plus|incolor
//   adapter cga | adapter mcga   second adapter at 0x3D4
//   chip FAMILY [MODEL] [key=value...]   a registered chip model (chips/)
//   memory KB                 video memory, for the chip models
//   ramdac NAME [8bit] [cmd=N] [index=N]  generic sierra15 sierra16 acumos att20c490 att20c491
//                             att20c492 att20c493 att20c497 ss2410 bt485 bt484;
//                             "8bit" starts the palette 8 bits wide, cmd= sets the
//                             command register, index= the write index the BIOS left
//   pci mech1|mech2           the PCI host's configuration mechanism
//   pci-device BUS DEV VENDOR DEVICE [CLASS]   function 0 of a device
//   rom ADDR SIZE             a ROM image: 0x55 0xAA, size byte SIZE/512, zeros
//   rom-file ADDR PATH        a ROM image from a file (path relative to the board)
//   rom-data OFFSET ITEM...   bytes into the last ROM: numbers or "strings"
//   fault open                the memory device cannot be opened
//   fault map ADDR LEN [after N]  a mapping of LEN bytes at physical ADDR fails
//                             (after N such mappings succeeded)
//   iopl refuse               the kernel refuses the I/O privilege
//   output NAME [connected|disconnected|unknown] [card=N]
//                             a DRM connector as the kernel names it (HDMI-A-1,
//                             eDP-1, Virtual-2) on card N (0); connected when
//                             not said; the edid and mode lines after it are its
//   edid HEX...               bytes of the output's monitor's EDID, as the kernel
//                             would show it; further edid lines append.  Before
//                             any output line: the EDID of an output VGA-1
//   mode WxH[@RATE][i] [preferred]  a mode the kernel lists for the last output
//                             (i: interlaced); without mode lines the output
//                             lists its EDID's modes, the EDID's preferred first
#ifndef DPY_SIM_BOARD_H
#define DPY_SIM_BOARD_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../Outputs.h"
#include "DacModel.h"
#include "Machine.h"

namespace sim {

struct PciDeviceSpec {
    int bus, dev;
    uint16_t vendor, device;
    uint32_t class_code;  // 24 bits: base class, subclass, interface
};

struct ChipLine {
    std::string family;
    std::vector<std::string> words;
    int line;
};

struct RomImage {
    uint32_t addr;
    std::vector<uint8_t> data;
};

struct FaultMap {
    uint32_t addr;
    uint32_t len;
    uint32_t after;  // this many matching mappings succeed first
};

// The second adapter, on the CRTC address the primary one does not use.
enum class Adapter { None, Mda, Hercules, Cga, Mcga };
enum class HerculesModel { Standard, Plus, InColor };

// One DRM connector of the board.
struct OutputDesc {
    int card = 0;
    std::string name;
    OutputStatus status = OutputStatus::Connected;
    std::vector<uint8_t> edid;      // empty: the monitor gives none
    std::vector<OutputMode> modes;  // empty: the EDID's modes
};

struct BoardDescription {
    std::string path;
    enum { NoVga, Vga, Ega } primary = NoVga;
    bool color = true;
    Adapter adapter = Adapter::None;
    HerculesModel hercules = HerculesModel::Standard;
    std::vector<ChipLine> chips;
    int memory_kb = -1;
    DacModel::Family ramdac = DacModel::Generic;
    bool ramdac_8bit = false;
    int ramdac_cmd = -1;        // starting command register, -1 = the model's own
    int ramdac_index = -1;      // starting write index (the Bt48x address register)
    int pci_mech = 0;           // 0 none, 1, 2
    std::vector<PciDeviceSpec> pci;
    std::vector<RomImage> roms;  // in file order; later ones overlay earlier ones
    bool fault_open = false;
    std::vector<FaultMap> fault_maps;
    bool iopl_refuse = false;
    std::vector<OutputDesc> outputs;  // in file order
};

// The board's outputs as the probe reports them: the kernel's modes (or the
// EDID's), preferred first.
std::vector<ProbeOutput> board_outputs(const BoardDescription &board);

// Parses a board file; false with "FILE:LINE: reason" in *err.
bool parse_board(const std::string &path, BoardDescription *board, std::string *err);

// Builds the machine a parsed board describes; false with a reason.
bool build_machine(const BoardDescription &board, Machine *m, std::string *err);

}  // namespace sim

#endif
