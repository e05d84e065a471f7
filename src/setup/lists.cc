// What the lists show: the mode lines, the vendor lines, the memory rule
// and the detected hardware.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alias.h"
#include "numbers.h"
#include "setup.h"
#include "util.h"

using dpy::or_empty;

namespace {

// Two nulls don't match either, so a table entry without a monitor or model can't be taken for a
// configuration that states none.
bool SameText(const char *a, const char *b) { return a && b && !strcmp(a, b); }

// Only grows the width and only ever sets the flag: one flag can gather the result of many calls,
// provided the caller starts it at false.
void Widen(int *width, const std::string &s, bool *widened) {
    if ((int)s.size() > *width) {
        *width = (int)s.size();
        *widened = true;
    }
}

// Catalog ids, not words: each use looks them up with text(). The first three head padded columns;
// the fourth ends the line and is not padded.
const char *const mode_titles[4] = {TXT_HDR_MODEL, TXT_HDR_RESOLUTION,
                                    TXT_HDR_MONITOR, TXT_HDR_COLORS};

}  // namespace

// Depth 8 gives 256 and 16 gives 65536. From 24 up the answer stays at 2^24, so 32 bits count the
// same as 24 and the shift never gets near the width of an int.
int ColorCount(int depth) {
    if (depth >= 24) return 16777216;
    if (depth <= 0) return 1;
    return 1 << depth;
}

namespace setup {

// Text already at or over the width comes back whole, never cut.
std::string pad(const std::string &text, int width) {
    std::string s = text;
    if ((int)s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

std::string resolution_text(const ModeEntry *m) {
    char buf[32];
    snprintf(buf, sizeof buf, "%dx%d", m->width, m->height);
    return buf;
}

std::string monitor_text(const ModeEntry *m) {
    std::string s = or_empty(m->monitor);
    if (m->refresh_rate) s += std::string(", ") + m->refresh_rate + "Hz";
    return s;
}

double mode_rate(const ModeEntry *m) {
    return dpy::rate_of(m->refresh_rate);
}

// The rate comes from the screen's config while the rest comes from gptr, so both must describe
// the same screen; note_blocks_read sees to that after several blocks. 0 means either the first
// mode or no match, and an empty table gives 0 too.
int configured_mode(ModeEntry **modes, int count) {
    const CurrConfig *cfg = gptr;
    double rate = pSIScreen->config ? pSIScreen->config->refresh_rate : 0.0;
    for (int i = 0; i < count; i++) {
        const ModeEntry *m = modes[i];
        if (SameText(m->monitor, cfg->monitor) && SameText(m->model, cfg->model) &&
            m->width == cfg->width && m->height == cfg->height &&
            m->fb_depth == cfg->fb_depth && mode_rate(m) == rate)
            return i;
    }
    return 0;
}

void mode_title_widths(int widths[3]) {
    for (int i = 0; i < 3; i++) widths[i] = (int)strlen(text(mode_titles[i]));
}

// Two passes, because a late entry can still widen a column and every line must be padded to the
// final widths. The caller's widths are a minimum; the grown ones come back in the result, with
// widened telling that a header made from the old ones no longer lines up.
ModeLines mode_lines(ModeEntry **modes, int count, const int widths[3]) {
    ModeLines out{{widths[0], widths[1], widths[2]}, false, {}};
    std::vector<std::string> cols(3 * (size_t)count);
    for (int i = 0; i < count; i++) {
        std::string *c = &cols[3 * (size_t)i];
        c[0] = or_empty(modes[i]->model);
        c[1] = resolution_text(modes[i]);
        c[2] = monitor_text(modes[i]);
        for (int k = 0; k < 3; k++) Widen(&out.widths[k], c[k], &out.widened);
    }
    for (int i = 0; i < count; i++) {
        std::string line;
        // The two extra spaces are the gap between columns; the widths themselves leave it out.
        for (int k = 0; k < 3; k++) line += pad(cols[3 * (size_t)i + k], out.widths[k] + 2);
        line += std::to_string(ColorCount(modes[i]->fb_depth));
        out.lines.push_back(line);
    }
    return out;
}

std::string mode_header(const int widths[3]) {
    std::string h = " ";
    for (int i = 0; i < 3; i++) h += pad(text(mode_titles[i]), widths[i] + 2);
    return h + text(mode_titles[3]);
}

std::string mode_placeholder(const int widths[3]) {
    std::string line;
    for (int i = 0; i < 3; i++) line += pad("---", widths[i] + 2);
    return line + "---";
}

int mem_needed(const ModeEntry *m) {
    // Multiplied out before the division by 8, so depths below a byte count properly: 640x480 at
    // depth 4 is 153600 bytes.
    uint32_t needed = (uint32_t)m->width * (uint32_t)m->height *
                      (uint32_t)m->fb_depth / 8;
    return (int)needed;
}

// The choice is in kilobytes. 1024x768 at depth 16 needs 1572864 bytes, so 1024 gives 1 and 2048
// gives 0; an exact fit passes.
int check_memory(const ModeEntry *m, int mem_choice) {
    uint32_t available = (uint32_t)mem_choice * 1024;
    return (uint32_t)mem_needed(m) > available ? 1 : 0;
}

std::string memory_warning(const ModeEntry *m, int mem_choice) {
    // 8388608 is the number of bits in a megabyte: 1024x768 at depth 16 comes to 1.5.
    float megabytes =
        (float)((long)m->width * m->height * m->fb_depth) / 8388608.0f;
    const char *fmt =
        checked_format(mem_choice == 0 ? TXT_MEM_WARN_NONE : TXT_MEM_WARN_SHORT);
    char buf[1024];
    snprintf(buf, sizeof buf, fmt, ColorCount(m->fb_depth), (double)megabytes);
    return buf;
}

std::string detected_chip(const char *chip) {
    if (!chip) return text(TXT_NO_CARD);
    return std::string(chip) + " " + text(TXT_CHIPSET_WORD);
}

// Whole megabytes, rounded down: 1536 shows as 1. Below 1024 only exactly 512 has a text of its
// own.
std::string detected_memory(int kb) {
    if (kb >= 1024) return std::to_string(kb / 1024) + " " + text(TXT_MEGABYTES);
    if (kb == 512) return std::string("1/2 ") + text(TXT_MEGABYTES);
    return text(TXT_NO_MEM);
}

bool is_stdvga(const VendorEntry *v) {
    return v && v->chipset && !strcmp(v->chipset, "STDVGA");
}

bool suits_chip(VendorEntry **vendors, int index, const char *chip) {
    // The standard VGA test comes first, so such an entry suits whatever chip was found, even
    // none.
    return is_stdvga(vendors[index]) ||
           is_valid_chip(vendors, index, const_cast<char *>(chip));
}

// An entry with the same vendor and configfile wins at once. For a standard VGA screen only STDVGA
// entries count, and the first of the right vendor is the fallback; otherwise no configfile match
// means -1.
int match_vendor_entry(VendorEntry **vendors, int count) {
    const ScreenConfig *sc = pSIScreen ? pSIScreen->config : nullptr;
    bool stdvga = sc && SameText(sc->chipset, "STDVGA");
    int same_vendor = -1;
    for (int i = 0; i < count; i++) {
        if (!SameText(vendors[i]->vendor, gptr->vendor)) continue;
        if (stdvga && !is_stdvga(vendors[i])) continue;
        if (SameText(vendors[i]->configfile, gptr->configfile)) return i;
        if (same_vendor < 0) same_vendor = i;
    }
    // The block of a standard VGA file is complete before its configfile
    // line: gptr's configfile is of an earlier read, or none.
    return stdvga ? same_vendor : -1;
}

VendorColumns make_list_lines(VendorEntry **vendors, int count) {
    const char *t_vendor = text(TXT_HDR_VENDOR);
    const char *t_chipset = text(TXT_HDR_CHIPSET);
    int w_vendor = (int)strlen(t_vendor), w_chipset = (int)strlen(t_chipset);
    for (int i = 0; i < count; i++) {
        int lv = (int)strlen(or_empty(vendors[i]->vendor));
        int lc = (int)strlen(or_empty(vendors[i]->chipset));
        if (lv > w_vendor) w_vendor = lv;
        if (lc > w_chipset) w_chipset = lc;
    }
    for (int i = 0; i < count; i++) {
        std::string line = pad(or_empty(vendors[i]->vendor), w_vendor + 2) +
                           pad(or_empty(vendors[i]->chipset), w_chipset + 2) +
                           or_empty(vendors[i]->description);
        // The entry owns its line, which must come from malloc or be null. Calling again replaces
        // it, so pointers kept from an earlier call are dead.
        free(vendors[i]->list_line);
        vendors[i]->list_line = strdup(line.c_str());
    }
    return {{w_vendor, w_chipset},
            " " + pad(t_vendor, w_vendor + 2) + pad(t_chipset, w_chipset + 2) +
                text(TXT_HDR_DESCRIPTION)};
}

// A null chip selects the text that takes only the entry's chipset; the other also takes the chip,
// in that order.
std::string chipset_warning(const VendorEntry *v, const char *chip) {
    const char *chipset = v && v->chipset ? v->chipset : "";
    char buf[2048];
    if (chip)
        snprintf(buf, sizeof buf, checked_format(TXT_CHIP_MISMATCH), chipset, chip);
    else
        snprintf(buf, sizeof buf, checked_format(TXT_CHIP_UNKNOWN), chipset);
    return buf;
}

}  // namespace setup
