// Writes the X server configuration for a chosen vendor entry and mode.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "numbers.h"
#include "util.h"
#include "vconfig.h"

namespace {

const char kDefaultKeyboard[] = "KEYBOARD = us";
const char kDefaultFontpath[] =
    "FONTPATH = lib/fonts/misc/,lib/fonts/75dpi/,lib/fonts/100dpi/";
const char kScreenComment[] = "#\n#   Primary Screen definition\n#\n";
const char kOtherScreenComment[] = "#\n#   Screen %d definition\n#\n";

// The name is fixed (the mode test and Save use it) and the program runs
// as root, so a link planted under it must not be followed: remove what
// is there and create the file anew.
FILE *create_fresh(const char *path)
{
    if (unlink(path) != 0 && errno != ENOENT)
        return nullptr;
    return dpy::create_new(path);
}

// The process's own name for the file it writes, created fresh.
dpy::File create_unique_config()
{
    snprintf(unique_quorconfig, sizeof unique_quorconfig, "%s.%d",
             "/tmp/QUORCONFIG", static_cast<int>(getpid()));
    return dpy::File(create_fresh(unique_quorconfig));
}

// An empty slot is as bad an index as one out of range.
bool vendor_ok(VendorEntry **vendors, int vendor_index)
{
    return vendor_index >= 0 && vendor_index <= MAX_VENDORS - 1 && vendors &&
           vendors[vendor_index];
}

} // namespace

namespace {

// One screen block: DEFINE SCREEN and its eighteen key lines, then END.
void write_block(FILE *f, int number, const VendorEntry *v, const ConfigBlock &b,
                 int memory_kb)
{
    using dpy::or_empty;
    fprintf(f, "DEFINE SCREEN %d\n", number);
    fprintf(f, "        chipset = %s\t\t%s\n", or_empty(v->chipset),
            "# video chipset");
    fprintf(f, "         memory = %d\t\t%s\n", memory_kb, "# video memory");
    fprintf(f, "          class = %s\t\t%s\n", or_empty(v->c_class),
            "# class of this DisplayModule");
    fprintf(f, "          model = %s\t%s\n", or_empty(b.model),
            "# the core drawing lib for this class");
    fprintf(f, "     vendor_lib = %s\t\t%s\n", or_empty(v->vendor_lib),
            "# chip specific drawing lib");
    fprintf(f, "   virtual_size = %dx%d\t\t%s\n", b.width, b.height,
            "# actual Frame Buffer size");
    fprintf(f, "   display_size = %dx%d\t\t%s\n", b.width, b.height,
            "# display (viewing) size within the FB");
    fprintf(f, "         visual = %s\t\t%s\n", or_empty(b.visual),
            "# visual for this class");
    fprintf(f, "       fb_depth = %d\t\t\t%s\n", b.fb_depth,
            "# number of colors");
    fprintf(f, "         device = %s\t\t%s\n", or_empty(v->device),
            "# device used");
    fprintf(f, "        monitor = %s\t\t\t%s\n", or_empty(b.monitor),
            "# type of monitor");
    fprintf(f, "   monitor_size = %dx%d\t\t\t%s\n", b.width_inches,
            b.height_inches, "# size of the monitor");
    fprintf(f, "   refresh_rate = %d\t\t\t%s\n", b.refresh_rate,
            "# vertical refresh rate");
    fprintf(f, "  monitor_specs = %s\t\t\t%s\n", "NONE",
            "# info passed to vendor lib - optional");
    fprintf(f, "  info2classlib = %s\t\t%s\n", or_empty(b.info2classlib),
            "# info passed to class lib - optional");
    fprintf(f, " info2vendorlib = %c%s%c\t\t%s\n", 34, or_empty(b.info2vendorlib),
            34, "# info passed to vendor lib - optional");
    fprintf(f, "         vendor = \"%s\"\t\t%s\n", or_empty(v->vendor),
            "# vendor name ");
    fprintf(f, "     configfile = %s\t\t%s\n", or_empty(v->configfile),
            "# modes supported by this library ");
    fputs("END\n", f);
}

} // namespace

extern "C" char *make_configfile_blocks(VendorEntry **vendors, int vendor_index,
                                        const ConfigBlock *blocks, int count,
                                        int font_height_inches,
                                        int font_mode_height, int memory_kb)
{
    dpy::File fp = create_unique_config();
    if (!fp)
        return nullptr;
    if (!vendor_ok(vendors, vendor_index)) {
        fprintf(stderr, "Specified vendor number does exist \n");
        fp.reset();
        cleanexit1(-1);
    }
    if (!blocks || count < 1 || count > SI_MAX_SCREENS) {
        fp.reset();
        unlink(unique_quorconfig);
        return nullptr;
    }
    const VendorEntry *v = vendors[vendor_index];

    // Carried over whole, however long; a line that cannot be is no
    // reason to write a shorter one.
    std::string keyboard, fontpath, why;
    if (!dpy::installed_lines(&keyboard, &fontpath, &why)) {
        fprintf(stderr, "cannot carry over %s\n", why.c_str());
        fp.reset();
        unlink(unique_quorconfig);
        return nullptr;
    }
    if (keyboard.empty())
        keyboard = kDefaultKeyboard;
    if (fontpath.empty())
        fontpath = kDefaultFontpath;
    const bool fonts_ok =
        WorkOn100dpiN75dpi(&fontpath[0], font_height_inches, font_mode_height);

    FILE *f = fp.get();
    fprintf(f, "%s\n", keyboard.c_str());
    fprintf(f, "%s\n", fontpath.c_str());
    fputs(kScreenComment, f);
    write_block(f, 0, v, blocks[0], memory_kb);
    fputs(kScreenComment, f);
    // The other outputs after the primary's block as it always was.
    for (int i = 1; i < count; i++) {
        write_block(f, i, v, blocks[i], memory_kb);
        fprintf(f, kOtherScreenComment, i);
    }
    // A file cut short (a full /tmp) counts as not created; so does one
    // whose font order the font server would not share.
    if (!dpy::close_written(fp) || !fonts_ok) {
        unlink(unique_quorconfig);
        return nullptr;
    }
    return unique_quorconfig;
}

extern "C" char *make_configfile(VendorEntry **vendors, int vendor_index,
                                 ModeEntry **modes, int mode_index,
                                 int width_inches, int height_inches,
                                 int memory_kb)
{
    // The checks in their order: the file first, then the vendor, then the
    // mode.
    const bool vendor_good = vendor_ok(vendors, vendor_index);
    if (!vendor_good || mode_index < 0 || mode_index > MAX_MODES - 1 || !modes ||
        !modes[mode_index]) {
        dpy::File fp = create_unique_config();
        if (!fp)
            return nullptr;
        fp.reset();
        if (!vendor_good)
            fprintf(stderr, "Specified vendor number does exist \n");
        else
            fprintf(stderr, "Invalid mode \n");
        cleanexit1(-1);
    }
    const VendorEntry *v = vendors[vendor_index];
    ConfigBlock b = config_block_of(modes[mode_index], width_inches, height_inches,
                                    v->info2vendorlib);
    return make_configfile_blocks(vendors, vendor_index, &b, 1, height_inches,
                                  modes[mode_index]->height, memory_kb);
}

extern "C" ConfigBlock config_block_of(const ModeEntry *m, int width_inches,
                                       int height_inches,
                                       const char *info2vendorlib)
{
    ConfigBlock b{};
    b.model = m->model;
    b.width = m->width;
    b.height = m->height;
    b.visual = m->visual;
    b.fb_depth = m->fb_depth;
    b.monitor = m->monitor;
    b.width_inches = width_inches;
    b.height_inches = height_inches;
    b.refresh_rate = dpy::whole_rate(m->refresh_rate);
    b.info2classlib = m->info2classlib;
    b.info2vendorlib = info2vendorlib;
    return b;
}
