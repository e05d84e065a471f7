// The mode database: one vendor entry's mode-information file.
#include <cstring>
#include <initializer_list>
#include <malloc.h>
#include <string>

#include "common.h"
#include "util.h"

namespace {

int loaded_index = -1;

// An entry and its strings are one allocation: a reload makes and drops
// hundreds of them, and one allocation each keeps that at the speed of
// reading the file.  The strings are the line's tokens as the tokenizer
// left them, in order and each ended by a null, copied in one piece from
// the first to the last one used.  A string that someone replaced with a
// heap copy of its own lies outside the block and is released on its own.
//
// Fields: model, resolution, monitor, depth, visual, then info2classlib,
// or refresh rate and info2classlib on a line of seven.
ModeEntry *new_mode(char *const *tok, const size_t *len, int n)
{
    const bool seven = n == 7;
    const int last = seven ? 6 : 5;
    const char *from = tok[0];
    const size_t span = static_cast<size_t>(tok[last] - from) + len[last] + 1;
    auto *m = static_cast<ModeEntry *>(malloc(sizeof(ModeEntry) + span));
    *m = ModeEntry{};
    char *text = reinterpret_cast<char *>(m + 1);
    memcpy(text, from, span);
    auto at = [&](int i) { return text + (tok[i] - from); };
    m->model = at(0);
    m->monitor = at(2);
    m->visual = at(4);
    m->info2classlib = at(last);
    m->refresh_rate = seven ? at(5) : nullptr;
    return m;
}

void free_mode(ModeEntry *m)
{
    const char *begin = reinterpret_cast<const char *>(m + 1);
    const char *end = reinterpret_cast<const char *>(m) + malloc_usable_size(m);
    for (char *s : {m->model, m->monitor, m->visual, m->info2classlib,
                    m->refresh_rate})
        if (s && (s < begin || s >= end))
            free(s);
    free(m);
}

struct ModeDeleter {
    void operator()(ModeEntry *m) const { free_mode(m); }
};

int cmp_text(const char *a, const char *b)
{
    return strcmp(dpy::or_empty(a), dpy::or_empty(b));
}

} // namespace

extern "C" void FreeModeInfo(VendorEntry **, int, ModeEntry **modes,
                             int count)
{
    if (count > MAX_MODES)
        count = MAX_MODES;
    // The slots are cleared: a mode index past a shorter reload then finds
    // an empty slot (a bad index) instead of a released entry.
    for (int i = 0; i < count; i++) {
        if (modes[i])
            free_mode(modes[i]);
        modes[i] = nullptr;
    }
}

extern "C" int r_modeinfo(VendorEntry **vendors, int vendor_index,
                          ModeEntry **modes, int prev_count)
{
    // No entry at that index has no file to read.
    if (!vendors || vendor_index < 0 || vendor_index >= MAX_VENDORS ||
        !vendors[vendor_index] || !vendors[vendor_index]->configfile) {
        if (prev_count >= 1)
            FreeModeInfo(vendors, vendor_index, modes, prev_count);
        return 0;
    }
    const VendorEntry *v = vendors[vendor_index];

    std::string path =
        std::string(dpy::xhome()) + "/lib/display/" + v->configfile;
    dpy::File fp(dpy::open_regular(path.c_str()));
    if (!fp) {
        path = v->configfile;
        fp.reset(dpy::open_regular(path.c_str()));
    }
    // The previous entries go now, whether or not a file was found.  (Only
    // after the opening, so that the allocator is not made to tidy up the
    // freed entries for the file's buffer.)
    if (prev_count >= 1)
        FreeModeInfo(vendors, vendor_index, modes, prev_count);
    if (!fp)
        return 0;
    char block[32 * 1024]; // a mode file in one or two reads
    dpy::LineReader lines(fp.get(), block, sizeof block);

    char buf[CONFIG_LINE_SIZE] = {};
    char *tok[CONFIG_MAX_TOKENS];
    size_t len[CONFIG_MAX_TOKENS];
    int pos = 0;
    for (;;) {
        // Most lines are cut up where they lie in the block; the others
        // are copied out first.
        size_t linelen = 0, readable = 0;
        char *line = lines.peek_short(&linelen, &readable);
        int n = line ? dpy::line_parse_short(line, linelen, readable, tok, len,
                                             CONFIG_MAX_TOKENS)
                     : -1;
        if (n >= 0) {
            lines.take(linelen);
        } else {
            if (!lines.next(buf, sizeof buf))
                break;
            n = dpy::line_parse_lengths(buf, sizeof buf, tok, len, CONFIG_MAX_TOKENS);
        }
        if (n < 6 || tok[0][0] == '#')
            continue;
        std::unique_ptr<ModeEntry, ModeDeleter> m(new_mode(tok, len, n));
        // A resolution that is not WIDTHxHEIGHT leaves 0 where it fails.
        dpy::scan_dims(tok[1], &m->width, &m->height);
        m->fb_depth = dpy::to_int(tok[3]);
        if (pos >= MAX_MODES) {
            m.reset();
            fp.reset();
            fprintf(stderr, "Invalid mode \n");
            cleanexit1(-1);
        }
        modes[pos++] = m.release();
    }
    fp.reset();
    if (pos == 0) {
        // The third field names the file that was read.
        printf("Error reading config file: %s for Vendor: %s : %s\n",
               v->configfile, dpy::or_empty(v->vendor), path.c_str());
        cleanexit1(-1);
    }
    return pos;
}

extern "C" int CmpMdata(const void *pa, const void *pb)
{
    const ModeEntry *a = *static_cast<ModeEntry *const *>(pa);
    const ModeEntry *b = *static_cast<ModeEntry *const *>(pb);
    if (int c = cmp_text(a->model, b->model))
        return c;
    if (a->width != b->width)
        return a->width < b->width ? -1 : 1;
    if (a->height != b->height)
        return a->height < b->height ? -1 : 1;
    if (int c = cmp_text(a->refresh_rate, b->refresh_rate))
        return c;
    if (a->fb_depth != b->fb_depth)
        return a->fb_depth < b->fb_depth ? -1 : 1;
    return 0;
}

extern "C" int R_MODEINFO(VendorEntry **vendors, int vendor_index,
                          ModeEntry **modes, int count)
{
    if (vendor_index == loaded_index)
        return 0;
    loaded_index = vendor_index;
    int n = r_modeinfo(vendors, vendor_index, modes, count);
    int *out = mode_count_ptr ? mode_count_ptr : &mode_count;
    *out = n;
    if (n >= 1)
        qsort(modes, static_cast<size_t>(n), sizeof(ModeEntry *), CmpMdata);
    else if (missing_modefile_hook)
        missing_modefile_hook(vendor_index);
    return 1;
}

extern "C" void R_MODEINFO_forget(void) { loaded_index = -1; }
