// The installed configuration: reading it into the choice, showing it, and
// going back to the standard VGA file or to the backup.
#include <algorithm>
#include <cstdio>
#include <langinfo.h>
#include <string>

#include "text.h"
#include "textmsg.h"

namespace text {

namespace {

const char *const config_name = "defaults/Quorconfig";

// The monitor size of the configuration read, in inches.
setup::MonitorSize ConfiguredSize(const ScreenConfig *sc) {
    // The size is stated in inches whatever unit the user later picks; AskSize converts it when
    // the unit changes.
    return {setup::size_choice_of(sc->monitor_width, sc->monitor_height), UNIT_INCH,
            setup::configured_size(sc->monitor_width, UNIT_INCH),
            setup::configured_size(sc->monitor_height, UNIT_INCH)};
}

// The mode of the installed file, in the columns of a mode list.
std::string ConfiguredMode(const ScreenConfig *sc) {
    // The entry below keeps only a pointer to this buffer, so it has to live until mode_lines has
    // built the row. "%g" drops trailing zeros: 60.0 reads "60" and 59.94 stays "59.94".
    char rate[32];
    snprintf(rate, sizeof rate, "%g", sc->refresh_rate);
    ModeEntry m{};
    m.model = sc->model;
    m.width = sc->display_width;
    m.height = sc->display_height;
    m.monitor = sc->monitor;
    m.fb_depth = sc->fb_depth;
    m.refresh_rate = sc->refresh_rate > 0 ? rate : nullptr;
    ModeEntry *one[1] = {&m};
    const int none[3] = {0, 0, 0};
    return setup::mode_lines(one, 1, none).lines[0];
}

std::string BoardOf(int vendor_index) {
    return trim(vendordata[vendor_index]->list_line);
}

}  // namespace

std::vector<std::string> ModeRows(const setup::ModeLines &ml) {
    std::vector<std::string> rows = ml.lines;
    // Row i describes modedata[i], so the passes stay within the shorter of the two.
    const int n = std::min((int)rows.size(), mode_count);
    // What is added to each row of a group that reads alike, one field at
    // a time until the rows differ.
    using Field = std::string (*)(const ModeEntry *);
    const Field fields[] = {
        [](const ModeEntry *m) { return formatted(TXT_T_BITS, m->fb_depth); },
        [](const ModeEntry *m) { return std::string(m->visual ? m->visual : ""); },
        [](const ModeEntry *m) { return std::string(m->info2classlib ? m->info2classlib : ""); },
    };
    for (Field f : fields) {
        // Comparisons read rows while additions go to next. Written in place, the first of two
        // equal rows would stop matching its twin, and the twin would get no addition.
        std::vector<std::string> next = rows;
        bool changed = false;
        for (int i = 0; i < n; i++) {
            bool alike = false, differs = false;
            for (int k = 0; k < n; k++)
                if (k != i && rows[k] == rows[i]) {
                    alike = true;
                    differs |= f(modedata[k]) != f(modedata[i]);
                }
            // A field is added only where it tells rows of the group apart. With three equal rows
            // of depth 8, 8 and 24, all three get their depth; the first two still read alike, so
            // the next pass tries the visual on them.
            if (alike && differs) {
                next[i] = rows[i] + "  (" + f(modedata[i]) + ")";
                changed = true;
            }
        }
        if (changed) rows = next;
    }
    return rows;
}

bool ModeMatches(const std::string &typed, int i) {
    // An index outside the loaded modes becomes a null entry, which matches nothing.
    return ModeEntryMatches(typed, i >= 0 && i < mode_count ? modedata[i] : nullptr);
}

bool ModeEntryMatches(const std::string &typed, const ModeEntry *m) {
    // An empty string is a prefix of everything and would match each mode, so it is turned away
    // here.
    if (!m || typed.empty()) return false;
    auto starts = [&typed](const std::string &s) {
        return lower(s).compare(0, typed.size(), lower(typed)) == 0;
    };
    std::string w = std::to_string(m->width), h = std::to_string(m->height);
    // Matching is by prefix, ignoring case. For a 1024x768 mode, "1024", "1024x7" and "768" all
    // match, as does the start of the model or monitor name.
    return starts(w + "x" + h) || starts(h) || starts(m->model ? m->model : "") ||
           starts(m->monitor ? m->monitor : "");
}

std::string UnitWord(int unit) { return setup::text(unit == UNIT_CM ? TXT_CM : TXT_INCH); }

std::string SizeText(const setup::MonitorSize &s) {
    if (s.choice >= 0 && s.choice < SIZE_OTHER)
        return std::string(setup::size_label(s.choice, s.unit)) + " " + UnitWord(s.unit);
    return std::string(setup::text(TXT_OTHER)) + ": " + std::to_string(s.width) + "x" +
           std::to_string(s.height) + " " + UnitWord(s.unit);
}

void Field(Prompt &p, const char *label_id, const std::string &value) {
    // Measured once, at the first call, as the widest of these labels plus two columns. A label
    // used with Field belongs in this list: one wider than the result would make the padding count
    // negative.
    static int width = [] {
        int w = 0;
        for (const char *id : {TXT_T_BOARD, TXT_T_MODE, TXT_T_SIZE, TXT_T_MEMORY,
                               TXT_HW_DETECTED, TXT_MEM_DETECTED, TXT_MON_DETECTED}) {
            int c = setup::columns(setup::text(id));
            if (c > w) w = c;
        }
        return w + 2;
    }();
    std::string label = setup::text(label_id);
    p.say("  " + label + std::string(width - setup::columns(label), ' ') + value);
}

std::string MemoryText(int kb) {
    if (kb <= 0) return "---";
    std::string label = setup::memory_label(kb);
    // 2048 is a whole number of megabytes and gets the unit word; 256 leaves a remainder, so
    // mem_row decides whether its label already carries a unit.
    if (kb % 1024 && setup::mem_row(kb) < 0) return label;  // already "256 KB"
    return label + " " + setup::text(TXT_MEGABYTES);
}

// Replaces the shared modedata and mode_count, so a mode index is only good for the board loaded
// last. A result of 0 means the board has no usable modes, and AskBoard then loads the former
// board again.
int LoadModes(int vendor_index) {
    if (R_MODEINFO(vendordata, vendor_index, modedata, mode_count) == 1)
        pre_install_has_been_run = 0;
    return mode_count;
}

// Needs the detected memory, the vendor table and its count in place first, which is why main
// probes before calling it. It overwrites the whole choice, unsaved changes included.
void LoadCurrent(State &st) {
    setup::Choice &c = st.choice;
    st.readable = setup::read_configuration(config_name) == 1;
    int vi = st.readable ? setup::match_vendor_entry(vendordata, st.vendor_count) : -1;
    // A board that is not in the table falls back to the first entry.
    c.vendor_index = vi < 0 ? 0 : vi;
    c.mode_index = 0;
    // Nothing is saved while nothing could be read.
    st.edit.loaded(st.readable);
    const ScreenConfig *sc = st.readable ? pSIScreen->config : nullptr;
    int configured = sc ? sc->memory : 0;
    bool proposed = false;
    c.mem_choice = setup::start_memory(setup::memory_sizes(st.detected_memory, configured),
                                       configured, st.detected_memory, &proposed);
    // The proposed memory is not what the file states, so the choice counts as changed.
    if (proposed && st.readable) st.edit.edited();
    c.size = sc ? ConfiguredSize(sc) : setup::listed_size(5, UNIT_INCH);   // 17 inches
    // No size stated ("0x0", or a value that is no size): the monitor's own.
    if (sc && !(sc->monitor_width > 0 && sc->monitor_height > 0) &&
        setup::detected_monitor_size(UNIT_INCH, &c.size))
        st.edit.edited();
    // The configured mode is looked up among the modes just loaded; without modes or a readable
    // file the index stays 0.
    if (st.vendor_count > 0 && LoadModes(c.vendor_index) > 0 && st.readable)
        c.mode_index = setup::configured_mode(modedata, mode_count);
    LoadLayout();
}

void PrintChoice(Prompt &p, const State &st) {
    const setup::Choice &c = st.choice;
    Field(p, TXT_T_BOARD, BoardOf(c.vendor_index));
    int base[3];
    setup::mode_title_widths(base);
    setup::ModeLines ml = setup::mode_lines(modedata, mode_count, base);
    std::vector<std::string> rows = ModeRows(ml);
    // With no modes loaded there is no row to show, and the mode line is left out.
    if (c.mode_index >= 0 && c.mode_index < (int)rows.size())
        Field(p, TXT_T_MODE, trim(rows[c.mode_index]));
    Field(p, TXT_T_SIZE, SizeText(c.size));
    Field(p, TXT_T_MEMORY, MemoryText(c.mem_choice));
    PrintHeldLayout(p, c.vendor_index);
}

// Reads the file into the shared configuration but leaves st alone, so an unsaved choice survives
// and is printed after the installed one.
void ShowCurrent(Prompt &p, const State &st) {
    p.heading(setup::text(TXT_T_CURRENT));
    // What is on disk now, read again.
    if (setup::read_configuration(config_name) == 1) {
        const ScreenConfig *sc = pSIScreen->config;
        int vi = setup::match_vendor_entry(vendordata, st.vendor_count);
        std::string board = vi >= 0 ? BoardOf(vi) : "";
        if (vi < 0)
            board = formatted(TXT_T_NOT_LISTED,
                              (std::string(gptr->vendor ? gptr->vendor : "?") + ", " +
                               (sc->chipset ? sc->chipset : "?"))
                                  .c_str());
        Field(p, TXT_T_BOARD, board);
        Field(p, TXT_T_MODE, trim(ConfiguredMode(sc)));
        Field(p, TXT_T_SIZE, SizeText(ConfiguredSize(sc)));
        Field(p, TXT_T_MEMORY, MemoryText(sc->memory));
        PrintFileLayout(p);
    } else {
        p.say(setup::text(TXT_T_UNREADABLE));
    }
    Field(p, TXT_HW_DETECTED, setup::detected_chip_line(st.chipname, nl_langinfo(CODESET)));
    Field(p, TXT_MEM_DETECTED, setup::detected_memory(st.detected_memory));
    Field(p, TXT_MON_DETECTED, setup::monitor_detected_text());
    if (st.edit.unsaved()) {
        p.heading(setup::text(TXT_T_CHOICE_UNSAVED));
        PrintChoice(p, st);
    }
}

void Restore(Prompt &p, State &st, bool backup) {
    if (!p.yes_no(setup::text(backup ? TXT_T_ASK_BACKUP : TXT_T_ASK_VGA), false)) return;
    std::string error;
    if (!(backup ? setup::restore_backup(&error) : setup::restore_standard_vga(&error))) {
        p.sayf(TXT_T_UNCHANGED, error.c_str());
        return;
    }
    st.wrote = true;
    p.say(setup::text(backup ? TXT_T_DONE_BACKUP : TXT_T_DONE_VGA));
    // Asked before LoadCurrent, which replaces the choice and its edit state; afterwards there
    // would be no telling that changes were lost.
    bool dropped = st.edit.unsaved();
    LoadCurrent(st);
    if (dropped) p.say(setup::text(TXT_T_DROPPED));
    ShowCurrent(p, st);
}

}  // namespace text
