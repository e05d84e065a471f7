// The X server configuration file: screen blocks, KEYBOARD and FONTPATH.
#include <cstring>
#include <string>

#include "numbers.h"
#include "util.h"
#include "vconfig.h"

extern "C" const char *const display_defaults[7] = {
    "StaticGray", "GrayScale", "StaticColor", "PseudoColor",
    "TrueColor",  "DirectColor", ""};

namespace {

char display_type[] = "display";

// The working record lives for the run; only three fields are reset by a
// read, the rest keep what the last line that set them said.
ScreenConfig work;

constexpr int kBlockLines = 18;

// Strings of a ScreenConfig that this layer owns (the module owns
// vendor_string, type_name is static).
char *ScreenConfig::*const kOwnedStrings[] = {
    &ScreenConfig::c_class,  &ScreenConfig::info2classlib,
    &ScreenConfig::device,   &ScreenConfig::chipset,
    &ScreenConfig::model,    &ScreenConfig::vendor_lib,
    &ScreenConfig::monitor,  &ScreenConfig::info2vendorlib,
};

void free_config(ScreenConfig *c)
{
    if (!c)
        return;
    for (auto f : kOwnedStrings)
        free(c->*f);
    free(c);
}

// A slot's record is a copy with strings of its own, so it stays valid
// while the working record moves on.
ScreenConfig *copy_config(const ScreenConfig &from)
{
    auto *c = static_cast<ScreenConfig *>(calloc(1, sizeof(ScreenConfig)));
    *c = from;
    for (auto f : kOwnedStrings)
        c->*f = from.*f ? strdup(from.*f) : nullptr;
    return c;
}

void fill_slot(SIScreen *slot)
{
    free_config(slot->config);
    free(slot->flags);
    free(slot->funcs);
    slot->config = copy_config(work);
    slot->flags = calloc(1, SI_FLAGS_SIZE);
    slot->funcs = calloc(1, SI_FUNCS_SIZE);
}

int slot_room(SIScreen *slots)
{
    if (slots >= siscreens && slots < siscreens + SI_MAX_SCREENS)
        return static_cast<int>(siscreens + SI_MAX_SCREENS - slots);
    return SI_MAX_SCREENS;
}

// One key line of a screen block into the working record (and, in window
// mode, *g); 1 when the line counts toward the block.
int apply_key(const char *key, const char *val, bool window, CurrConfig *g)
{
    auto is = [key](const char *name) { return strcmp(key, name) == 0; };
    // These count with a value or without.
    if (is("info2classlib")) {
        dpy::set_string(work.info2classlib, val && val[0] != '#' ? val : nullptr);
        return 1;
    }
    if (is("info2vendorlib")) {
        dpy::set_string(work.info2vendorlib, val);
        return 1;
    }
    if (is("vendor") || is("configfile")) {
        if (window && val)
            dpy::set_string(is("vendor") ? g->vendor : g->configfile, val);
        return 1;
    }
    // The others only with a value.
    if (!val)
        return 0;
    auto text = [&](char *&field, char **mirror) {
        dpy::set_string(field, val);
        if (window && mirror)
            dpy::set_string(*mirror, val);
        return 1;
    };
    if (is("chipset"))
        return text(work.chipset, nullptr);
    if (is("class"))
        return text(work.c_class, nullptr);
    if (is("model"))
        return text(work.model, &g->model);
    if (is("vendor_lib"))
        return text(work.vendor_lib, nullptr);
    if (is("device"))
        return text(work.device, nullptr);
    if (is("monitor"))
        return text(work.monitor, &g->monitor);
    if (is("memory")) {
        work.memory = dpy::to_int(val);
        return 1;
    }
    if (is("fb_depth")) {
        work.fb_depth = dpy::to_int(val);
        if (window)
            g->fb_depth = work.fb_depth;
        return 1;
    }
    if (is("virtual_size")) {
        dpy::scan_dims(val, &work.virtual_width, &work.virtual_height);
        return 1;
    }
    if (is("display_size")) {
        dpy::scan_dims(val, &work.display_width, &work.display_height);
        if (window)
            dpy::scan_dims(val, &g->width, &g->height);
        return 1;
    }
    if (is("visual")) {
        // An unknown name leaves the visual as it was.
        for (int i = 0; display_defaults[i][0]; i++)
            if (strcmp(display_defaults[i], val) == 0)
                work.visual = i;
        return 1;
    }
    if (is("monitor_size")) {
        // What converts is stored, in order ("%lfx%lf"), in any locale.
        const char *end;
        double width = dpy::parse_decimal(val, &end);
        if (end != val) {
            work.monitor_width = width;
            if (*end == 'x') {
                const char *h = end + 1;
                double height = dpy::parse_decimal(h, &end);
                if (end != h)
                    work.monitor_height = height;
            }
        }
        return 1;
    }
    if (is("refresh_rate")) {
        const char *end;
        double rate = dpy::parse_decimal(val, &end);
        if (end != val)
            work.refresh_rate = rate;
        return 1;
    }
    return 0; // monitor_specs, END and unknown keys do not count
}

} // namespace

extern "C" int r_configfile(FILE *stream, SIScreen *slots, int mode)
{
    work.type_name = display_type;
    work.display_number = 0;
    work.screen_number = -1;
    if (!stream || !slots)
        return 0;
    const bool window = mode == 1;
    CurrConfig *g = gptr ? gptr : &gstate;
    const int room = slot_room(slots);

    // Lines are taken whole: what they hold may be written back (the
    // layout of several outputs in info2vendorlib).
    std::string line;
    char *tok[CONFIG_MAX_TOKENS];
    bool open = false;
    int lines = 0;
    int done = 0;
    int got;
    while ((got = dpy::read_whole_line(stream, line)) != 0) {
        if (got < 0)
            continue; // longer than any key line: not one of ours
        char *buf = &line[0];
        if (buf[0] == '#')
            continue;
        int n = line_parse(buf, tok, CONFIG_MAX_TOKENS);
        if (n >= 2 && strcmp(tok[0], "DEFINE") == 0 &&
            strcmp(tok[1], "SCREEN") == 0) {
            lines++;
            // Without a number the screen is number 0.
            work.screen_number = n >= 3 ? dpy::to_int(tok[2]) : 0;
            open = true;
            continue;
        }
        if (!open)
            continue;
        if (n >= 1)
            lines += apply_key(tok[0], n >= 3 ? tok[2] : nullptr, window, g);
        if (work.chipset && strcmp(work.chipset, "STDVGA") == 0 &&
            lines == kBlockLines - 1)
            lines = kBlockLines;
        if (lines == kBlockLines) {
            // Blocks beyond the slots' room are read but not kept.
            if (done < room) {
                fill_slot(&slots[done]);
                done++;
            }
            open = false;
            lines = 0;
        }
    }
    return done;
}

extern "C" void r_configfile_reset(void)
{
    for (auto f : kOwnedStrings)
        free(work.*f);
    work = ScreenConfig{};
}

dpy::CurrentData dpy::current_data(FILE *f)
{
    CurrentData d;
    std::string line;
    char *tok[CONFIG_MAX_TOKENS];
    int got, taken = 0, number = 0;
    while ((got = read_whole_line(f, line, &taken)) != 0) {
        number += taken;
        if (got < 0) {
            d = CurrentData{};
            d.error = "line " + std::to_string(number) + " is longer than " +
                      std::to_string(kMaxWholeLine) + " characters";
            return d;
        }
        if (line[0] == '#')
            continue;
        int n = line_parse(&line[0], tok, CONFIG_MAX_TOKENS);
        if (n < 3)
            continue;
        if (strcmp(tok[0], "KEYBOARD") == 0)
            d.keyboard = tok[2];
        else if (strcmp(tok[0], "FONTPATH") == 0)
            d.fontpath = tok[2];
    }
    return d;
}

bool dpy::installed_lines(std::string *keyboard, std::string *fontpath,
                          std::string *error, bool *present)
{
    keyboard->clear();
    fontpath->clear();
    std::string path = std::string(dpy::xhome()) + "/defaults/Quorconfig";
    dpy::File fp(dpy::open_regular(path.c_str()));
    if (present)
        *present = fp != nullptr;
    if (!fp)
        return true;
    const dpy::CurrentData d = dpy::current_data(fp.get());
    if (!d.error.empty()) {
        *error = path + ": " + d.error + "; it cannot be carried over whole";
        return false;
    }
    if (d.keyboard)
        *keyboard = "KEYBOARD = " + *d.keyboard;
    if (d.fontpath)
        *fontpath = "FONTPATH = " + *d.fontpath;
    return true;
}

extern "C" int get_current_data(char *keyboard_line, char *fontpath_line)
{
    keyboard_line[0] = '\0';
    fontpath_line[0] = '\0';
    std::string path = std::string(dpy::xhome()) + "/defaults/Quorconfig";
    dpy::File fp(dpy::open_regular(path.c_str()));
    if (!fp)
        return 0;
    const dpy::CurrentData d = dpy::current_data(fp.get());
    // The buffers hold 255 characters; what needs more is read through
    // dpy::installed_lines, which the writer uses.
    if (d.keyboard)
        snprintf(keyboard_line, CONFIG_LINE_SIZE, "KEYBOARD = %s", d.keyboard->c_str());
    if (d.fontpath)
        snprintf(fontpath_line, CONFIG_LINE_SIZE, "FONTPATH = %s", d.fontpath->c_str());
    return 1;
}
