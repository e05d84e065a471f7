// The saved configurations the Xorg tests use: a scratch X home with one
// board of today (the software module, modes in 8, 16 and 24 bits), Debian's
// font folders under lib/fonts, and the configuration for a choice made by
// the project's own writer (dpyconf write), font-path adjustment included.
#ifndef DPY_TESTS_XORG_ZEPHYR_H
#define DPY_TESTS_XORG_ZEPHYR_H

#include "helpers.h"
#include "xorg_server.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace xorgtest {

namespace fs = std::filesystem;

// The entry as the vendor database has it; post-install command as given.
inline std::string zephyr_entry(const std::string &postinstall)
{
    return "VENDOR = \"Zephyr Graphics\"\n"
           "\tMODEL = ZG-1\n\tCHIPSET = ZG1\n\tCLASS = VGA256\n\tCLASS_LIB = libvga256.so\n"
           "\tVENDOR_LIB = libdpysoft.so\n\tCONFIGFILE = modes/zephyr.modes\n"
           "\tDEVICE = /dev/console\n\tPREINSTALL_CMD = NONE\n"
           "\tPOSTINSTALL_CMD = " + postinstall + "\n\tTEST_CMD = builtin\n"
           "\tINFO2VENDORLIB = \"png=none\"\n"
           "\tDESCRIPTION = \"Zephyr Graphics ZG-1 (today's board, 4MB)\"\n";
}

// The modes, which the mode table holds sorted: 800x600 is index 0,
// 1024x768 index 1, 1280x1024 index 2.
inline const char kZephyrModes[] =
    "ZG\t1024x768\tMULTISYNC_70\t16\tTrueColor\t70\tlinear\n"
    "ZG\t1280x1024\tMULTISYNC_60\t24\tTrueColor\t60\tlinear\n"
    "ZG\t800x600\tMULTISYNC_72\t8\tPseudoColor\t72\tlinear\n";

// Lays the board, its modes, the font folders and a configuration with
// FONTPATH = lib/fonts/misc,lib/fonts/75dpi,lib/fonts/100dpi into xhome.
inline void lay_zephyr(const std::string &xhome, const std::string &postinstall,
                       bool only_entry)
{
    std::string vinfo = xhome + "/lib/display/VendorInfo";
    std::string db = only_entry ? "" : dpytest::read_file(vinfo) + "\n";
    dpytest::write_file(vinfo, db + zephyr_entry(postinstall));
    dpytest::write_file(xhome + "/lib/display/modes/zephyr.modes", kZephyrModes);
    fs::create_directories(xhome + "/lib/fonts");
    for (const char *d : {"misc", "75dpi", "100dpi"}) {
        std::error_code ec;
        fs::create_directory_symlink(std::string("/usr/share/fonts/X11/") + d,
                                     xhome + "/lib/fonts/" + d, ec);
    }
    if (!fs::exists(xhome + "/defaults/Quorconfig"))
        dpytest::write_file(xhome + "/defaults/Quorconfig",
                            "KEYBOARD = us\nFONTPATH = lib/fonts/misc,lib/fonts/75dpi,lib/fonts/100dpi\n");
    if (!fs::exists(xhome + "/lib/fs/config"))
        dpytest::write_file(xhome + "/lib/fs/config",
                            "catalogue = lib/fonts/misc,lib/fonts/75dpi,lib/fonts/100dpi\n");
}

// A scratch X home of its own (readable by the server's user).
class ZephyrHome : public dpytest::TempDir {
public:
    ZephyrHome()
    {
        chmod(path().c_str(), 0755);
        lay_zephyr(path(), "NONE", true);
    }
    std::string xhome() const { return path(); }
    // The configuration the writer makes for mode `mode` on a monitor of
    // width x height inches with mem_kb of video memory, kept as
    // <xhome>/<name>; "" when dpyconf failed.
    std::string generate(const std::string &name, int mode, int width_in, int height_in,
                         int mem_kb) const
    {
        dpytest::Result r = dpytest::run_program(
            DPYTEST_DPYCONF,
            {"write", "0", std::to_string(mode), std::to_string(width_in),
             std::to_string(height_in), std::to_string(mem_kb)},
            path());
        std::string made = r.out.substr(0, r.out.find('\n'));
        if (r.status != 0 || made.empty())
            return "";
        std::string kept = *this / name;
        dpytest::write_file(kept, dpytest::read_file(made));
        unlink(made.c_str());
        return kept;
    }
};

// One row of the table: the choice and what Xorg must show for it.
struct Saved {
    const char *name;
    int mode;                  // index in the sorted mode table
    int width_in, height_in;   // monitor_size as the window writes it
    int width, height, depth;
    const char *first_dpi;     // the font folder the adjustment puts first
    friend void PrintTo(const Saved &s, std::ostream *os) { *os << s.name; }
};

inline const Saved kSaved[] = {
    {"1024x768x16_75dpi", 1, 13, 10, 1024, 768, 16, "75dpi"},    // 17": 76 dpi
    {"1024x768x16_100dpi", 1, 11, 8, 1024, 768, 16, "100dpi"},   // 14": 96 dpi
    {"1280x1024x24_100dpi", 2, 11, 8, 1280, 1024, 24, "100dpi"}, // 14": 128 dpi
    {"800x600x8_75dpi", 0, 13, 10, 800, 600, 8, "75dpi"},        // 17": 60 dpi
};

// The font path Xorg must begin with for the row, in the font folder
// fonts (the X home's lib/fonts, or the system's that the sample X home
// names).
inline std::vector<std::string> expected_fonts(const Saved &s, const std::string &xhome,
                                               const std::string &fonts = "")
{
    std::string dir = fonts.empty() ? xhome + "/lib/fonts" : fonts;
    std::string other = std::string(s.first_dpi) == "75dpi" ? "100dpi" : "75dpi";
    return {dir + "/misc", dir + "/" + s.first_dpi, dir + "/" + other};
}

// A configuration of several screen blocks, one per output: the blocks of
// a saved configuration with their mode and info2vendorlib replaced.
struct Block {
    int width, height, depth;
    std::string info;
};

inline std::string layout_config(const std::string &saved, const std::vector<Block> &blocks)
{
    size_t begin = saved.find("DEFINE SCREEN 0\n"), end = saved.find("END\n", begin);
    std::string head = saved.substr(0, begin), block = saved.substr(begin, end - begin);
    std::string out = head;
    for (size_t i = 0; i < blocks.size(); i++) {
        const Block &b = blocks[i];
        std::string text = block;
        const std::string size = std::to_string(b.width) + "x" + std::to_string(b.height);
        auto set = [&](const std::string &key, const std::string &value) {
            size_t at = text.find(key + " = ");
            size_t stop = text.find_first_of("\t\n", at + key.size() + 3);
            text.replace(at + key.size() + 3, stop - (at + key.size() + 3), value);
        };
        text.replace(0, 16, "DEFINE SCREEN " + std::to_string(i) + "\n");
        set("virtual_size", size);
        set("display_size", size);
        set("fb_depth", std::to_string(b.depth));
        set("refresh_rate", "60");
        set("info2vendorlib", "\"" + b.info + "\"");
        out += text;
    }
    return out + "END\n";
}

} // namespace xorgtest

#endif
