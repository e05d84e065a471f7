// Writes the X server configuration for a chosen vendor entry and mode.
#include <cerrno>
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

// The name is fixed (the mode test and Save use it) and the program runs
// as root, so a link planted under it must not be followed: remove what
// is there and create the file anew.
FILE *create_fresh(const char *path)
{
    if (unlink(path) != 0 && errno != ENOENT)
        return nullptr;
    return dpy::create_new(path);
}

} // namespace

extern "C" char *make_configfile(VendorEntry **vendors, int vendor_index,
                                 ModeEntry **modes, int mode_index,
                                 int width_inches, int height_inches,
                                 int memory_kb)
{
    snprintf(unique_quorconfig, sizeof unique_quorconfig, "%s.%d",
             "/tmp/QUORCONFIG", static_cast<int>(getpid()));
    dpy::File fp(create_fresh(unique_quorconfig));
    if (!fp)
        return nullptr;
    // An empty slot is as bad an index as one out of range.
    if (vendor_index < 0 || vendor_index > MAX_VENDORS - 1 || !vendors ||
        !vendors[vendor_index]) {
        fprintf(stderr, "Specified vendor number does exist \n");
        fp.reset();
        cleanexit1(-1);
    }
    if (mode_index < 0 || mode_index > MAX_MODES - 1 || !modes ||
        !modes[mode_index]) {
        fprintf(stderr, "Invalid mode \n");
        fp.reset();
        cleanexit1(-1);
    }
    const VendorEntry *v = vendors[vendor_index];
    const ModeEntry *m = modes[mode_index];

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
    const bool fonts_ok = WorkOn100dpiN75dpi(&fontpath[0], height_inches, m->height);

    using dpy::or_empty;
    FILE *f = fp.get();
    fprintf(f, "%s\n", keyboard.c_str());
    fprintf(f, "%s\n", fontpath.c_str());
    fputs(kScreenComment, f);
    fputs("DEFINE SCREEN 0\n", f);
    fprintf(f, "        chipset = %s\t\t%s\n", or_empty(v->chipset),
            "# video chipset");
    fprintf(f, "         memory = %d\t\t%s\n", memory_kb, "# video memory");
    fprintf(f, "          class = %s\t\t%s\n", or_empty(v->c_class),
            "# class of this DisplayModule");
    fprintf(f, "          model = %s\t%s\n", or_empty(m->model),
            "# the core drawing lib for this class");
    fprintf(f, "     vendor_lib = %s\t\t%s\n", or_empty(v->vendor_lib),
            "# chip specific drawing lib");
    fprintf(f, "   virtual_size = %dx%d\t\t%s\n", m->width, m->height,
            "# actual Frame Buffer size");
    fprintf(f, "   display_size = %dx%d\t\t%s\n", m->width, m->height,
            "# display (viewing) size within the FB");
    fprintf(f, "         visual = %s\t\t%s\n", or_empty(m->visual),
            "# visual for this class");
    fprintf(f, "       fb_depth = %d\t\t\t%s\n", m->fb_depth,
            "# number of colors");
    fprintf(f, "         device = %s\t\t%s\n", or_empty(v->device),
            "# device used");
    fprintf(f, "        monitor = %s\t\t\t%s\n", or_empty(m->monitor),
            "# type of monitor");
    fprintf(f, "   monitor_size = %dx%d\t\t\t%s\n", width_inches, height_inches,
            "# size of the monitor");
    fprintf(f, "   refresh_rate = %d\t\t\t%s\n", dpy::whole_rate(m->refresh_rate),
            "# vertical refresh rate");
    fprintf(f, "  monitor_specs = %s\t\t\t%s\n", "NONE",
            "# info passed to vendor lib - optional");
    fprintf(f, "  info2classlib = %s\t\t%s\n", or_empty(m->info2classlib),
            "# info passed to class lib - optional");
    fprintf(f, " info2vendorlib = %c%s%c\t\t%s\n", 34, or_empty(v->info2vendorlib),
            34, "# info passed to vendor lib - optional");
    fprintf(f, "         vendor = \"%s\"\t\t%s\n", or_empty(v->vendor),
            "# vendor name ");
    fprintf(f, "     configfile = %s\t\t%s\n", or_empty(v->configfile),
            "# modes supported by this library ");
    fputs("END\n", f);
    fputs(kScreenComment, f);
    // A file cut short (a full /tmp) counts as not created; so does one
    // whose font order the font server would not share.
    if (!dpy::close_written(fp) || !fonts_ok) {
        unlink(unique_quorconfig);
        return nullptr;
    }
    return unique_quorconfig;
}
