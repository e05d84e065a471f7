// Several outputs in the text front end: the layout of the configuration
// read, the questions per output (on or off, mode, place) and for the
// primary, the layout's rules, and the layout as lines of text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "outputsmsg.h"
#include "layout.h"
#include "text.h"
#include "textmsg.h"

namespace text {

namespace {

using setup::Layout;
using setup::Output;
using setup::Relation;

std::string Heading(const Output &o) {
    return o.monitor_name.empty() ? formatted(TXT_O_OUTPUT, o.name.c_str())
                                  : formatted(TXT_O_OUTPUT_MONITOR, o.name.c_str(),
                                              o.monitor_name.c_str());
}

// The refresh rate is rounded to the nearest whole number by adding 0.5 and cutting off the
// fraction: 59.94 becomes 60.44 and prints as "60 Hz". A rate of 0 or less is left out, giving
// just "1920x1080".
std::string ModeText(const Output &o) {
    std::string s = std::to_string(o.mode.width) + "x" + std::to_string(o.mode.height);
    if (o.mode.refresh > 0) s += " " + std::to_string((int)(o.mode.refresh + 0.5)) + " Hz";
    return s;
}

std::string PlaceText(const Output &o) {
    const char *to = o.relative_to.c_str();
    switch (o.relation) {
    case Relation::right_of: return formatted(TXT_O_RIGHT_OF, to);
    case Relation::left_of: return formatted(TXT_O_LEFT_OF, to);
    case Relation::above: return formatted(TXT_O_ABOVE, to);
    case Relation::below: return formatted(TXT_O_BELOW, to);
    case Relation::same_as: return formatted(TXT_O_SAME_AS, to);
    default: return formatted(TXT_O_AT, o.x, o.y);
    }
}

// The placement as it is typed: "right-of eDP-1", "+0+0".
std::string PlaceAnswer(const Output &o) {
    // AskOutput offers this text as the default, and Prompt::ask returns the default for an empty
    // answer. It therefore goes through ParsePlace like typed text and has to stay in a form that
    // function reads.
    if (o.relation == Relation::position)
        return "+" + std::to_string(o.x) + "+" + std::to_string(o.y);
    return std::string(setup::relation_word(o.relation)) + " " + o.relative_to;
}

// The names of the other outputs that are on, joined.
std::string Others(const Layout &l, int self) {
    // With self -1 no output is skipped, which is how AskPrimary gets the names of all that are
    // on. An empty result means there are none.
    std::string s;
    for (int i = 0; i < (int)l.outputs.size(); i++)
        if (i != self && l.outputs[i].on) s += (s.empty() ? "" : ", ") + l.outputs[i].name;
    return s;
}

// Case is ignored and the first match wins; -1 means no such name. Outputs that are off are found
// too, so a caller that needs one that is on has to check that itself.
int FindName(const Layout &l, const std::string &typed) {
    for (int i = 0; i < (int)l.outputs.size(); i++)
        if (lower(l.outputs[i].name) == lower(typed)) return i;
    return -1;
}

// "right-of eDP-1", "right of edp-1", "right eDP-1", "+1920+0"; with one
// other output on, its name may be left out.  False for anything else.
bool ParsePlace(const Layout &l, int self, const std::string &answer, Output *o) {
    std::string a = lower(trim(answer));
    if (!a.empty() && a[0] == '+') {
        int x, y;
        char rest;
        // The trailing %c catches anything after the second number: "+1920+0" converts two items
        // and passes, "+1920+0x" converts three and is refused, "+1920" only one.
        if (sscanf(a.c_str(), "+%d+%d%c", &x, &y, &rest) != 2 || x < 0 || y < 0) return false;
        o->relation = Relation::position;
        o->relative_to.clear();
        o->x = x;
        o->y = y;
        return true;
    }
    // The words of the items ("right-of", "same-as"), whose first part
    // ("right", "same") is enough.
    for (int r = (int)Relation::right_of; r <= (int)Relation::same_as; r++) {
        const std::string item = setup::relation_word((Relation)r);
        // For a word without a dash, such as "above", find gives npos and substr keeps the whole
        // word.
        const std::string word = item.substr(0, item.find('-'));
        if (a.compare(0, word.size(), word) != 0) continue;
        std::string rest = a.substr(word.size());
        // "right-of edp-1" leaves "-of edp-1" after the word; the joint is dropped and trimming
        // gives "edp-1". In "right edp-1" no joint matches and the name is left as it is.
        for (const char *joint : {"-of", "-as", " of", " as"})
            if (rest.compare(0, 3, joint) == 0) rest = rest.substr(3);
        if (!rest.empty() && rest[0] == ':') rest = rest.substr(1);
        rest = trim(rest);
        int to = -1;
        if (rest.empty()) {
            // -1 stands for none found yet and -2 for more than one; a third output keeps it at
            // -2. Both are negative, so the test below refuses them, and only a single candidate
            // is taken without its name.
            for (int i = 0; i < (int)l.outputs.size(); i++)
                if (i != self && l.outputs[i].on) to = to == -1 ? i : -2;
        } else {
            to = FindName(l, rest);
        }
        if (to < 0 || to == self) return false;
        o->relation = (Relation)r;
        // The name is copied from the layout because the answer was lowered: "edp-1" is stored as
        // "eDP-1", the spelling that exact comparisons need. x and y keep their old values.
        o->relative_to = l.outputs[to].name;
        return true;
    }
    return false;
}

// On or off, mode, place of one output.
void AskOutput(Prompt &p, Layout &l, int i) {
    Output &o = l.outputs[i];
    p.heading(Heading(o));
    o.on = p.yes_no(formatted(TXT_O_ASK_ON, o.name.c_str()), o.on);
    // An output switched off keeps its mode and place in the layout, so they come back as defaults
    // if it is switched on in another round.
    if (!o.on) return;

    // The modes of the board's mode file that the output offers (all of
    // them when it lists none, or none of them fits).
    std::vector<int> idx;
    for (int k = 0; k < mode_count; k++)
        if (setup::offers(o, setup::mode_of(modedata[k]))) idx.push_back(k);
    if (idx.empty())
        for (int k = 0; k < mode_count; k++) idx.push_back(k);
    std::vector<ModeEntry *> shown;
    // Row k of the list is shown[k], not modedata[k]. With idx holding 3, 7 and 9, typing 2 makes
    // choose return 1, which is modedata[7].
    for (int k : idx) shown.push_back(modedata[k]);
    int base[3];
    setup::mode_title_widths(base);
    setup::ModeLines ml = setup::mode_lines(shown.data(), (int)shown.size(), base);
    Prompt::List list;
    list.header = setup::mode_header(ml.widths);
    list.rows = ml.lines;
    // shown is captured by reference, which holds because the list is used only by the choose call
    // below, while shown still exists.
    list.matches = [&shown](const std::string &typed, int k) {
        return ModeEntryMatches(typed, shown[k]);
    };
    list.none_id = TXT_T_NO_MODE_MATCH;
    list.several_id = TXT_T_SEVERAL_MODES;
    int cur = setup::find_mode(o, shown.data(), (int)shown.size());
    int k = p.choose(list, formatted(TXT_O_ASK_MODE, o.name.c_str()), cur < 0 ? 0 : cur);
    setup::set_output_mode(o, shown[k]);

    // Outputs later in the turn still count with their old on or off state here, so a place can be
    // given relative to one that is switched off afterwards.
    if (Others(l, i).empty()) return;   // nothing to place it by
    for (;;) {
        Output placed = o;
        if (ParsePlace(l, i, p.ask(formatted(TXT_O_ASK_PLACE, o.name.c_str()), PlaceAnswer(o)),
                       &placed)) {
            o = placed;
            return;
        }
        p.sayf(TXT_O_BAD_PLACE, Others(l, i).c_str());
    }
}

void AskPrimary(Prompt &p, Layout &l) {
    std::vector<int> on;
    int current = -1;
    for (int i = 0; i < (int)l.outputs.size(); i++)
        if (l.outputs[i].on) {
            on.push_back(i);
            if (l.outputs[i].primary) current = i;
        }
    if (on.empty()) return;
    // The former primary was switched off, or there was none: the first output that is on becomes
    // the default.
    if (current < 0) current = on[0];
    if (on.size() == 1) {
        setup::make_primary(l, on[0]);
        return;
    }
    std::string names = Others(l, -1);
    for (;;) {
        int i = FindName(l, p.ask(formatted(TXT_O_ASK_PRIMARY, names.c_str()),
                                  l.outputs[current].name));
        // FindName also finds outputs that are off, and such a one is refused here.
        if (i >= 0 && l.outputs[i].on) {
            setup::make_primary(l, i);
            return;
        }
        p.sayf(TXT_O_BAD_PRIMARY, names.c_str());
    }
}

bool SameLayout(const Layout &a, const Layout &b) {
    if (a.outputs.size() != b.outputs.size()) return false;
    for (size_t i = 0; i < a.outputs.size(); i++) {
        const Output &x = a.outputs[i], &y = b.outputs[i];
        // Coordinates count only for an absolute position and relative_to only for a relative one,
        // since the other field may hold a leftover value. monitor_name is not compared.
        if (x.name != y.name || x.on != y.on || !(x.mode == y.mode) || x.depth != y.depth ||
            x.monitor != y.monitor || x.relation != y.relation || x.primary != y.primary ||
            x.rotation != y.rotation || x.monitor_width != y.monitor_width ||
            x.monitor_height != y.monitor_height ||
            (x.relation == Relation::position ? (x.x != y.x || x.y != y.y)
                                              : x.relative_to != y.relative_to))
            return false;
    }
    return true;
}

// Falls back to index 0 when no output is marked, so the result is an index to use only if the
// layout has outputs.
int PrimaryOf(const Layout &l) {
    for (int i = 0; i < (int)l.outputs.size(); i++)
        if (l.outputs[i].primary) return i;
    return 0;
}

}  // namespace

void LoadLayout() {
    setup::load_layout(modedata, mode_count);
}

void PrintLayout(Prompt &p, const Layout &l) {
    setup::Placed placed = setup::place_outputs(l);
    size_t width = 0;
    for (const Output &o : l.outputs) width = std::max(width, o.name.size());
    for (const Output &o : l.outputs) {
        // Pads each name to the longest plus two blanks: beside "HDMI-1", "eDP-1" gets three
        // blanks and "HDMI-1" two, so the modes line up.
        std::string line = "  " + o.name + std::string(width + 2 - o.name.size(), ' ');
        if (!o.on) {
            p.say(line + setup::text(TXT_O_OFF));
            continue;
        }
        line += ModeText(o);
        std::string monitor = o.monitor_name.empty() ? o.monitor : o.monitor_name;
        if (!monitor.empty()) line += ", " + monitor;
        line += ", " + PlaceText(o);
        // The computed position is added only where it tells something new: after a relation, as
        // in "right of eDP-1 (+1920+0)", or when it differs from the position that was set.
        for (const setup::Placement &pl : placed.outputs)
            if (pl.name == o.name &&
                (o.relation != Relation::position || pl.x != o.x || pl.y != o.y))
                line += " (+" + std::to_string(pl.x) + "+" + std::to_string(pl.y) + ")";
        if (o.rotation != setup::Rotation::normal)
            line += std::string(", ") +
                    setup::text(o.rotation == setup::Rotation::left    ? TXT_O_TURNED_LEFT
                                : o.rotation == setup::Rotation::right ? TXT_O_TURNED_RIGHT
                                                                       : TXT_O_INVERTED);
        if (o.primary) line += std::string(", ") + setup::text(TXT_O_PRIMARY);
        p.say(line);
    }
    if (!placed.outputs.empty()) p.sayf(TXT_O_SCREEN, placed.width, placed.height);
}

void PrintHeldLayout(Prompt &p, int vendor_index) {
    if (!setup::writes_layout(vendordata, vendor_index)) return;
    p.say("  " + std::string(setup::text(TXT_O_LAYOUT)));
    PrintLayout(p, setup::held_layout());
}

void PrintFileLayout(Prompt &p) {
    if (setup::blocks_read() < 2) return;
    const ScreenConfig *blocks[SI_MAX_SCREENS];
    int n = 0;
    // Blocks without a configuration are skipped, so n can be smaller than the number read. The
    // bound keeps the index within the array.
    for (int b = 0; b < setup::blocks_read() && b < SI_MAX_SCREENS; b++)
        if (siscreens[b].config) blocks[n++] = siscreens[b].config;
    p.say("  " + std::string(setup::text(TXT_O_LAYOUT)));
    PrintLayout(p, setup::layout_from_blocks(blocks, n, nullptr));
}

// False means that no layout is written for this board and nothing was asked. True is returned
// even when the user gives up; c then gets its mode and size from the layout kept.
bool AskOutputs(Prompt &p, State &st, setup::Choice &c, int dflt_mode) {
    if (!setup::writes_layout(vendordata, c.vendor_index)) return false;
    Layout &held = setup::held_layout();
    // Copied before adopt_modes runs, so that modes changed by switching boards also count as a
    // change in the comparison at the end.
    const Layout before = held;
    // Another board: its modes, each output the one most like its own.
    if (c.vendor_index != st.choice.vendor_index) setup::adopt_modes(modedata, mode_count, dflt_mode);
    // Answers go into this copy and reach the held layout only once check_layout finds no problem.
    // It is not reset between rounds, so a second round offers the answers of the first as
    // defaults.
    Layout l = held;
    p.heading(setup::text(TXT_O_TITLE));
    p.sayf(TXT_O_CONNECTED, (int)l.outputs.size());
    PrintLayout(p, l);
    for (;;) {
        for (int i = 0; i < (int)l.outputs.size(); i++) AskOutput(p, l, i);
        // An output left on alone has nothing to be placed by: where it was
        // put relative to one now off would refuse the layout with no way
        // to answer it.
        int on = -1, count = 0;
        for (int i = 0; i < (int)l.outputs.size(); i++)
            if (l.outputs[i].on) {
                on = i;
                count++;
            }
        if (count == 1) {
            l.outputs[on].relation = Relation::position;
            l.outputs[on].relative_to.clear();
            l.outputs[on].x = l.outputs[on].y = 0;
        }
        AskPrimary(p, l);
        std::vector<setup::LayoutProblem> problems = setup::check_layout(l, {});
        if (problems.empty()) {
            held = l;
            break;
        }
        p.say(setup::text(TXT_O_NOT_YET));
        for (const setup::LayoutProblem &pr : problems) p.say("  " + pr.text);
        if (!p.yes_no(setup::text(TXT_O_AGAIN), true)) {
            p.say(setup::text(TXT_O_KEPT));
            break;
        }
    }
    p.heading(setup::text(TXT_O_TITLE));
    // Printed from held, not l, so it is right whether the answers were taken or dropped.
    PrintLayout(p, held);
    const Output &primary = held.outputs[PrimaryOf(held)];
    // find_mode gives a negative index when the primary's mode is not in the board's table; the
    // caller's default mode is used then.
    int m = setup::find_mode(primary, modedata, mode_count);
    c.mode_index = m >= 0 ? m : dflt_mode;
    // The size question that follows is the primary's.
    c.size = setup::output_size(primary, c.size.unit);
    // A layout changed needs a test, as another mode does.
    if (!SameLayout(before, held)) st.edit.new_choice();
    return true;
}

// Writes a size back to the output that AskOutputs took c.size from, directly in the held layout.
// Without outputs it does nothing, as PrimaryOf would still return 0.
void SetPrimarySize(const setup::MonitorSize &size) {
    Layout &held = setup::held_layout();
    if (!held.outputs.empty()) setup::set_output_size(held.outputs[PrimaryOf(held)], size);
}

}  // namespace text
