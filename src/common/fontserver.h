// The font server's configuration as a Save writes it: generating a
// configuration (for a test as well) only decides the font order; the
// file itself is rewritten by Save, beside the configuration, and by
// dpyconf write.
#ifndef DPY_COMMON_FONTSERVER_H
#define DPY_COMMON_FONTSERVER_H

#include <string>

namespace dpy {

// The preference the last WorkOn100dpiN75dpi call decided on, the preferred
// directory first ({"75dpi", "100dpi"} or the reverse); null before any.
const char *const *font_preference();

// The preference for a screen: the vertical dots per inch, mode height in
// pixels by monitor height in inches, below 89 prefer 75dpi.
const char *const *font_preference_for(int monitor_height, int mode_height);

struct FontServerFile {
    std::string path;       // <X home>/lib/fs/config
    bool present = false;   // there is a catalogue to rewrite
    std::string content;    // the file with its catalogue reordered
};
// What the font server's configuration becomes for the preference pair.
// False when it is there but cannot be read (after a line on standard
// error); true with present false when there is none (a line too, unless
// quiet) or it has no catalogue line: then nothing is to be written.
bool fontserver_file(const char *const pair[2], FontServerFile *out, bool quiet = false);

// Rewrites the font server's configuration for the pair now, in one step
// (WorkOn100dpiN75dpiForFontserver; quiet as for fontserver_file); false
// when it was there but could not be read or rewritten.
bool rewrite_fontserver(const char *const pair[2], bool quiet);

} // namespace dpy

#endif
