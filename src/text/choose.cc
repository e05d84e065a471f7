// Choosing board, mode, monitor size and memory, then Test and Save.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text.h"
#include "textmsg.h"

namespace text {

namespace {

// ---- board ----

// The boards in the order shown: the detected choices first (when the
// probe found something), each group in the order of the window's list.
std::vector<int> BoardOrder(const State &st, int *detected_count) {
    std::vector<int> all(st.vendor_count);
    for (int i = 0; i < st.vendor_count; i++) all[i] = i;
    std::sort(all.begin(), all.end(), [](int a, int b) {
        return strcmp(vendordata[a]->list_line, vendordata[b]->list_line) < 0;
    });
    std::vector<int> order;
    if (st.chipname)
        for (int i : all)
            if (setup::suits_chip(vendordata, i, st.chipname)) order.push_back(i);
    *detected_count = (int)order.size();
    for (int i : all)
        if (std::find(order.begin(), order.begin() + *detected_count, i) ==
            order.begin() + *detected_count)
            order.push_back(i);
    return order;
}

// The board for the choice; its modes are loaded when this returns.
int AskBoard(Prompt &p, const State &st, int current) {
    p.heading(setup::text(TXT_T_BOARD_TITLE));
    int detected = 0;
    std::vector<int> order = BoardOrder(st, &detected);
    Prompt::List list;
    list.header = st.vendor_header;
    for (size_t k = 0; k < order.size(); k++) {
        list.rows.push_back(vendordata[order[k]]->list_line);
        list.sections.push_back(detected > 0 && (k == 0 || (int)k == detected)
                                    ? setup::text(k == 0 ? TXT_T_DETECTED : TXT_T_OTHERS)
                                    : "");
    }
    // The start of a vendor name, in either case.
    list.matches = [&order](const std::string &a, int k) {
        const char *v = vendordata[order[k]]->vendor;
        return lower(v ? v : "").compare(0, a.size(), lower(a)) == 0;
    };
    list.none_id = TXT_T_NO_VENDOR;
    list.several_id = TXT_T_SEVERAL;
    int dflt = (int)(std::find(order.begin(), order.end(), current) - order.begin());
    for (bool show = true;; show = false) {
        int pick = order[p.choose(list, setup::text(TXT_T_ASK_BOARD), dflt, show)];
        if (LoadModes(pick) > 0) return pick;
        const char *file = vendordata[pick]->configfile;
        p.sayf(TXT_T_NO_MODES, file ? file : "");
        LoadModes(current);
    }
}

// ---- mode ----

int AskMode(Prompt &p, int dflt) {
    p.heading(setup::text(TXT_T_MODE_TITLE));
    int base[3];
    setup::mode_title_widths(base);
    setup::ModeLines ml = setup::mode_lines(modedata, mode_count, base);
    Prompt::List list;
    list.header = setup::mode_header(ml.widths);
    list.rows = ModeRows(ml);
    list.matches = ModeMatches;
    list.none_id = TXT_T_NO_MODE_MATCH;
    list.several_id = TXT_T_SEVERAL_MODES;
    return p.choose(list, setup::text(TXT_T_ASK_MODE), dflt);
}

// ---- monitor size ----

std::string SizeDefault(const setup::MonitorSize &s) {
    return s.choice >= 0 && s.choice < SIZE_OTHER ? SizeText(s) : setup::text(TXT_OTHER);
}

// A typed width or height in the unit.
int AskLength(Prompt &p, const char *id, int unit, int dflt) {
    std::string q = formatted(id, UnitWord(unit).c_str(), setup::size_min(unit),
                              setup::size_max(unit));
    return p.number(q, setup::size_min(unit), setup::size_max(unit),
                    setup::clamp_size(unit, dflt));
}

// Splits "17", "17 in", "17in", "Other", "other cm" into the size word and
// the unit (0 when none is given); false when the unit is not one.
bool SplitSize(const std::string &answer, std::string *size, int *unit) {
    std::string a = lower(answer);
    size_t cut = a.find(' ');
    if (cut == std::string::npos) {
        cut = 0;
        while (cut < a.size() && a[cut] >= '0' && a[cut] <= '9') cut++;
        if (cut == 0 || cut == a.size()) cut = a.size();
    }
    *size = trim(a.substr(0, cut));
    std::string u = trim(a.substr(cut));
    *unit = 0;
    if (u.empty()) return true;
    if (u == lower(UnitWord(UNIT_INCH)) || u == "in") *unit = UNIT_INCH;
    if (u == lower(UnitWord(UNIT_CM)) || u == "cm") *unit = UNIT_CM;
    return *unit != 0;
}

setup::MonitorSize AskSize(Prompt &p, const setup::MonitorSize &cur) {
    p.heading(setup::text(TXT_T_SIZE_TITLE));
    p.say(setup::text(TXT_T_SIZE_LISTED));
    for (int unit : {UNIT_INCH, UNIT_CM}) {
        std::string line = "  " + UnitWord(unit) + ":";
        for (int i = 0; i < SIZE_OTHER; i++) line += std::string(" ") + setup::size_label(i, unit);
        p.say(line);
    }
    const std::string other = lower(setup::text(TXT_OTHER));
    for (;;) {
        std::string size;
        int unit;
        bool ok = SplitSize(p.ask(setup::text(TXT_T_ASK_SIZE), SizeDefault(cur)), &size, &unit);
        if (ok && !unit) unit = cur.unit;
        if (ok && !size.empty() && other.compare(0, size.size(), size) == 0) {
            // Width and height typed in, starting from the current ones.
            int w = cur.width, h = cur.height;
            if (unit != cur.unit) {
                w = unit == UNIT_CM ? setup::to_cm(w) : setup::to_inches(w);
                h = unit == UNIT_CM ? setup::to_cm(h) : setup::to_inches(h);
            }
            w = AskLength(p, TXT_T_ASK_WIDTH, unit, w);
            h = AskLength(p, TXT_T_ASK_HEIGHT, unit, h);
            return {SIZE_OTHER, unit, w, h};
        }
        for (int i = 0; ok && i < SIZE_OTHER; i++)
            if (size == setup::size_label(i, unit)) return setup::listed_size(i, unit);
        p.sayf(TXT_T_BAD_SIZE, setup::size_label(5, UNIT_INCH), UnitWord(UNIT_INCH).c_str(),
               setup::size_label(5, UNIT_CM), UnitWord(UNIT_CM).c_str(),
               setup::text(TXT_OTHER));
    }
}

// ---- memory ----

int AskMemory(Prompt &p, const State &st, int cur) {
    p.heading(setup::text(TXT_T_MEM_TITLE));
    Field(p, TXT_MEM_DETECTED, setup::detected_memory(st.detected_memory));
    std::string labels;
    for (int i = 0; i < MEM_OPTIONS; i++)
        labels += std::string(i ? ", " : "") + setup::text(mem_labels[i]);
    int row = setup::mem_row(cur);
    if (row < 0) row = setup::mem_row(st.detected_memory);
    if (row < 0) row = 0;
    std::string q = formatted(TXT_T_ASK_MEMORY, labels.c_str());
    for (;;) {
        std::string a = p.ask(q, setup::text(mem_labels[row]));
        if (a == "0.5" || a == ".5") return mem_kilobytes[0];
        for (int i = 0; i < MEM_OPTIONS; i++)
            if (a == setup::text(mem_labels[i])) return mem_kilobytes[i];
        p.sayf(TXT_T_BAD_MEMORY, labels.c_str());
    }
}

// ---- test ----

[[noreturn]] void SaveFailed() { exit(1); }

void Test(Prompt &p, State &st) {
    const int vi = st.choice.vendor_index;
    VendorEntry *v = vendordata[vi];
    if (!setup::suits_chip(vendordata, vi, st.chipname)) {
        if (!p.confirm(setup::chipset_warning(v, st.chipname), false)) return;
    }
    bool builtin = v->test_cmd && !strcmp(v->test_cmd, "builtin");
    if (builtin) p.say(setup::text(TXT_T_TEST_HOWTO));
    setup::Step step = setup::prepare(st.choice, &st.newfile);
    if (step == setup::Step::failed) SaveFailed();
    if (step != setup::Step::done) return;
    fflush(nullptr);
    setup::TestOutcome o = setup::run_test(st.newfile, vi, true);
    if (!o.builtin)
        p.say(setup::text(TXT_T_OWN_TEST));
    else if (o.status != 1)
        p.sayf(TXT_T_INCOMPLETE,
               setup::text(o.status == 0 ? TXT_T_WHY_SETUP : TXT_T_WHY_LOAD));
    else
        p.say(setup::text(o.confirmed ? TXT_T_CONFIRMED : TXT_T_NOT_CONFIRMED));
    if (o.counts) st.tested = true;
}

bool Same(const setup::MonitorSize &a, const setup::MonitorSize &b) {
    return a.choice == b.choice && a.unit == b.unit && a.width == b.width &&
           a.height == b.height;
}

}  // namespace

bool SaveFlow(Prompt &p, State &st) {
    if (!st.tested && !p.yes_no(setup::text(TXT_T_ASK_UNTESTED), false)) return false;
    bool backed_up = true;
    setup::Step step = setup::save(st.choice, &st.newfile, &backed_up);
    if (step == setup::Step::failed) SaveFailed();
    if (step != setup::Step::done) return false;
    st.saved = st.wrote = true;
    p.say(setup::text(backed_up ? TXT_T_SAVED : TXT_NO_BACKUP));
    p.say(setup::text(TXT_LOGOUT));
    return true;
}

void ChooseTestSave(Prompt &p, State &st) {
    if (st.vendor_count == 0) return;
    setup::Choice c = st.choice;
    c.vendor_index = AskBoard(p, st, st.choice.vendor_index);
    int dflt = c.vendor_index == st.choice.vendor_index
                   ? st.choice.mode_index
                   : setup::configured_mode(modedata, mode_count);
    const bool outputs = AskOutputs(p, st, c, dflt);
    if (!outputs) c.mode_index = AskMode(p, dflt);
    const ModeEntry *m = modedata[c.mode_index];
    bool warned = setup::check_memory(m, c.mem_choice) == 1;
    if (warned) p.say(setup::memory_warning(m, c.mem_choice));
    c.size = AskSize(p, c.size);
    if (outputs) SetPrimarySize(c.size);
    int stated = c.mem_choice;
    // A size the mode does not fit: the warning, and the question again
    // unless the user keeps it.
    for (;;) {
        c.mem_choice = AskMemory(p, st, c.mem_choice);
        if (setup::check_memory(m, c.mem_choice) != 1) break;
        if (!warned || c.mem_choice != stated) p.say(setup::memory_warning(m, c.mem_choice));
        warned = true;
        stated = c.mem_choice;
        if (p.yes_no(setup::text(TXT_T_KEEP_MEMORY), false)) break;
    }

    // The window's rules: another board or mode needs a test; any change
    // is unsaved, and so is any choice while nothing could be read.
    bool new_mode =
        c.vendor_index != st.choice.vendor_index || c.mode_index != st.choice.mode_index;
    if (new_mode) st.tested = false;
    if (new_mode || !st.readable || !Same(c.size, st.choice.size) ||
        c.mem_choice != st.choice.mem_choice) {
        st.changed = true;
        st.saved = false;
    }
    st.choice = c;
    p.heading(setup::text(TXT_T_SUMMARY));
    PrintChoice(p, st);

    if (p.yes_no(setup::text(TXT_T_ASK_TEST), !st.tested)) Test(p, st);
    if (st.saved) {
        p.say(setup::text(TXT_T_NOTHING_NEW));
        return;
    }
    if (p.yes_no(setup::text(TXT_T_ASK_SAVE), st.tested)) SaveFlow(p, st);
}

}  // namespace text
