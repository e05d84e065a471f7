// Choosing board, mode, monitor size and memory, then Test and Save.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "numbers.h"
#include "text.h"
#include "textmsg.h"

namespace text {

namespace {

// ---- board ----

// The boards in the order shown: the detected choices first (when the
// probe found something), each group in the order of the window's list.
// *proposed is the entry the window would propose for the current one.
std::vector<int> BoardOrder(const State &st, int current, int *detected_count,
                            int *proposed) {
    std::vector<int> order;
    if (st.chipname) order = setup::detected_boards(vendordata, st.vendor_count, st.chipname);
    *detected_count = (int)order.size();
    setup::DetectedPick pick = setup::pick_detected(vendordata, order, current);
    *proposed = pick.index >= 0 ? pick.index : current;
    for (int i : setup::board_order(vendordata, st.vendor_count))
        if (std::find(order.begin(), order.begin() + *detected_count, i) ==
            order.begin() + *detected_count)
            order.push_back(i);
    return order;
}

// The board for the choice; its modes are loaded when this returns.
int AskBoard(Prompt &p, const State &st, int current) {
    p.heading(setup::text(TXT_T_BOARD_TITLE));
    int detected = 0, proposed = current;
    std::vector<int> order = BoardOrder(st, current, &detected, &proposed);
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
    // A board that does not suit the detected chip: the window's proposal.
    int dflt = (int)(std::find(order.begin(), order.end(), proposed) - order.begin());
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
    // The default is clamped so that it lies in the range asked for: 0 becomes 4 inches or 10 cm.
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
        // Digits followed by letters are cut after the digits, so "17in" gives "17" and "in". With
        // no leading digit, or nothing but digits, the whole answer is the size.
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
        // The size word may be just the beginning of the word for other sizes. An empty one has to
        // be excluded first, because comparing zero characters would count as a match.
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
        // The label is looked up in the unit of the answer: with the default texts "43 cm" is
        // position 5, while "17 cm" matches nothing and leads to the message below.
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
    std::vector<int> sizes = setup::memory_sizes(st.detected_memory, cur);
    std::string labels;
    for (size_t i = 0; i < sizes.size(); i++)
        labels += std::string(i ? ", " : "") + setup::memory_label(sizes[i]);
    int dflt = cur;
    if (std::find(sizes.begin(), sizes.end(), dflt) == sizes.end()) dflt = st.detected_memory;
    if (std::find(sizes.begin(), sizes.end(), dflt) == sizes.end()) dflt = sizes[0];
    std::string q = formatted(TXT_T_ASK_MEMORY, labels.c_str());
    for (;;) {
        std::string a = p.ask(q, setup::memory_label(dflt));
        if (a == "0.5" || a == ".5") return mem_kilobytes[0];
        for (int kb : sizes)
            if (a == setup::memory_label(kb)) return kb;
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
    // Then, as the window warns: a mode the detected monitor does not list.
    std::string monitor = setup::monitor_warning(modedata[st.choice.mode_index]);
    if (!monitor.empty()) {
        p.say(monitor);
        if (!p.yes_no(setup::text(TXT_T_ASK_TEST), false)) return;
    }
    bool builtin = v->test_cmd && !strcmp(v->test_cmd, "builtin");
    if (builtin) p.say(setup::text(TXT_T_TEST_HOWTO));
    setup::Step step = setup::prepare(st.choice, &st.newfile);
    if (step == setup::Step::failed) SaveFailed();
    if (step != setup::Step::done) return;
    fflush(nullptr);
    ModeTestOptions options = modeshow_default_options();
    options.confirm = 1;
    setup::TestOutcome o = setup::run_test(st.newfile, vi, options);
    if (!o.builtin)
        p.say(setup::text(TXT_T_OWN_TEST));
    else if (o.status != 1)
        p.sayf(TXT_T_INCOMPLETE,
               setup::text(o.status == 0 ? TXT_T_WHY_SETUP : TXT_T_WHY_LOAD));
    else
        p.say(setup::text(o.confirmed ? TXT_T_CONFIRMED : TXT_T_NOT_CONFIRMED));
    st.edit.test_ended(o.counts);
}

// The unit counts too: 17 in and 43 cm are the same list position, yet going from one to the other
// is a change to save.
bool Same(const setup::MonitorSize &a, const setup::MonitorSize &b) {
    return a.choice == b.choice && a.unit == b.unit && a.width == b.width &&
           a.height == b.height;
}

}  // namespace

bool SaveFlow(Prompt &p, State &st) {
    if (!st.edit.tested && !p.yes_no(setup::text(TXT_T_ASK_UNTESTED), false)) return false;
    bool backed_up = true;
    setup::Step step = setup::save(st.choice, &st.newfile, &backed_up);
    if (step == setup::Step::failed) SaveFailed();
    if (step != setup::Step::done) return false;
    st.edit.saved_now();
    st.wrote = true;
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
    // A module that manages its own memory is never asked about it.
    bool memory = setup::asks_memory(vendordata[c.vendor_index]);
    bool warned = memory && setup::check_memory(m, c.mem_choice) == 1;
    if (warned) p.say(setup::memory_warning(m, c.mem_choice));
    c.size = AskSize(p, c.size);
    if (outputs) SetPrimarySize(c.size);
    int stated = c.mem_choice;
    // A size the mode does not fit: the warning, and the question again
    // unless the user keeps it.  A module that manages its own memory is
    // never asked.
    while (memory) {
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
    if (new_mode)
        st.edit.new_choice();
    else if (!st.readable || !Same(c.size, st.choice.size) ||
             c.mem_choice != st.choice.mem_choice)
        st.edit.edited();
    st.choice = c;
    p.heading(setup::text(TXT_T_SUMMARY));
    PrintChoice(p, st);

    if (p.yes_no(setup::text(TXT_T_ASK_TEST), !st.edit.tested)) Test(p, st);
    if (st.edit.saved) {
        p.say(setup::text(TXT_T_NOTHING_NEW));
        return;
    }
    if (p.yes_no(setup::text(TXT_T_ASK_SAVE), st.edit.tested)) SaveFlow(p, st);
}

}  // namespace text
