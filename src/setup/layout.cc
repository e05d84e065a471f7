// The layout of several outputs: its rules, its positions, its font order
// and its screen blocks.
#include "layout.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fontserver.h"
#include "setup.h"
#include "util.h"

namespace setup {

namespace {

const char *const kRelationWords[] = {"", "right-of", "left-of", "above", "below", "same-as"};
const char *const kRotationWords[] = {"normal", "left", "right", "inverted"};

LayoutProblem Problem(const char *id, ...) {
    va_list ap;
    va_start(ap, id);
    std::string s = vformatted(id, ap);
    va_end(ap);
    return {id, s};
}

int ShownWidth(const Output &o) { return turned(o.rotation) ? o.mode.height : o.mode.width; }
int ShownHeight(const Output &o) { return turned(o.rotation) ? o.mode.width : o.mode.height; }

// The name of an output as the user sees it.
std::string Named(const Output &o) { return o.name.empty() ? "?" : o.name; }

// Works out the positions.  pos gets every output that is on and placed;
// a chain that goes round is recorded in *cycles (each output once).
struct Resolver {
    const Layout &l;
    std::vector<int> state;       // 0 not yet, 1 in progress, 2 placed, 3 cannot
    std::vector<long> x, y;
    std::vector<std::vector<int>> cycles;
    std::vector<int> stack;

    explicit Resolver(const Layout &layout)
        : l(layout), state(layout.outputs.size(), 0), x(layout.outputs.size(), 0),
          y(layout.outputs.size(), 0) {}

    bool resolve(int i) {
        if (state[i] == 2) return true;
        if (state[i] == 3) return false;
        const Output &o = l.outputs[i];
        if (!o.on) {
            state[i] = 3;
            return false;
        }
        if (state[i] == 1) {   // back at an output on the chain: a circle
            auto at = std::find(stack.begin(), stack.end(), i);
            std::vector<int> cycle(at, stack.end());
            cycles.push_back(cycle);
            for (int k : cycle) state[k] = 3;
            return false;
        }
        if (o.relation == Relation::position) {
            x[i] = o.x;
            y[i] = o.y;
            state[i] = 2;
            return true;
        }
        int t = l.find(o.relative_to);
        if (t < 0 || t == i) {
            state[i] = 3;
            return false;
        }
        state[i] = 1;
        stack.push_back(i);
        bool ok = resolve(t);
        stack.pop_back();
        if (state[i] == 3) return false;   // it was on the circle
        if (!ok) {
            state[i] = 3;
            return false;
        }
        const Output &to = l.outputs[t];
        x[i] = x[t];
        y[i] = y[t];
        switch (o.relation) {
        case Relation::right_of: x[i] = x[t] + ShownWidth(to); break;
        case Relation::left_of: x[i] = x[t] - ShownWidth(o); break;
        case Relation::below: y[i] = y[t] + ShownHeight(to); break;
        case Relation::above: y[i] = y[t] - ShownHeight(o); break;
        default: break;
        }
        state[i] = 2;
        return true;
    }
};

std::string Join(const Layout &l, const std::vector<int> &idx) {
    std::string s;
    for (size_t k = 0; k < idx.size(); k++)
        s += (k ? ", " : "") + Named(l.outputs[idx[k]]);
    return s;
}

// "key=value" items of an info2vendorlib text, in order.
std::vector<std::pair<std::string, std::string>> Items(const std::string &text) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string &item : dpy::split_commas(text)) {
        if (item.empty()) continue;
        size_t eq = item.find('=');
        out.push_back(eq == std::string::npos
                          ? std::make_pair(item, std::string())
                          : std::make_pair(item.substr(0, eq), item.substr(eq + 1)));
    }
    return out;
}

// Out of line: compared in place, the words of the tables end up in the
// code as four-byte pieces ("abov"), which the package check reads as
// misspellings.
__attribute__((noinline)) bool SameWord(const std::string &text, const char *word) {
    return text == word;
}

// A whole non-negative number of pixels; false for anything else.
bool Pixels(const std::string &s, int *v) {
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *v = atoi(s.c_str());
    return true;
}

// "+X+Y".
bool Position(const std::string &s, int *x, int *y) {
    if (s.size() < 4 || s[0] != '+') return false;
    size_t plus = s.find('+', 1);
    return plus != std::string::npos && Pixels(s.substr(1, plus - 1), x) &&
           Pixels(s.substr(plus + 1), y);
}

}  // namespace

int Layout::find(const std::string &name) const {
    for (size_t i = 0; i < outputs.size(); i++)
        if (outputs[i].name == name) return (int)i;
    return -1;
}

bool is_layout_key(const std::string &key) {
    return key == "connector" || key == "place" || key == "rotate" || key == "state";
}

const char *relation_word(Relation r) { return kRelationWords[(int)r]; }
const char *rotation_word(Rotation r) { return kRotationWords[(int)r]; }
bool turned(Rotation r) { return r == Rotation::left || r == Rotation::right; }

std::vector<LayoutProblem> check_layout(const Layout &l, const BoardLimits &limits) {
    std::vector<LayoutProblem> out;
    const int n = (int)l.outputs.size();
    for (int i = 0; i < n; i++)
        for (int k = 0; k < i; k++)
            if (l.outputs[i].name == l.outputs[k].name) {
                out.push_back(Problem(TXT_LAY_TWICE, Named(l.outputs[i]).c_str()));
                break;
            }

    std::vector<int> on, primaries;
    for (int i = 0; i < n; i++) {
        if (l.outputs[i].on) on.push_back(i);
        if (l.outputs[i].primary) primaries.push_back(i);
    }
    if (on.empty()) out.push_back(Problem(TXT_LAY_NONE_ON));
    if (primaries.empty() && !on.empty()) out.push_back(Problem(TXT_LAY_NO_PRIMARY));
    if (primaries.size() > 1) out.push_back(Problem(TXT_LAY_PRIMARIES, Join(l, primaries).c_str()));
    for (int p : primaries)
        if (!l.outputs[p].on)
            out.push_back(Problem(TXT_LAY_PRIMARY_OFF, Named(l.outputs[p]).c_str()));
    if (limits.max_outputs > 0 && (int)on.size() > limits.max_outputs)
        out.push_back(Problem(TXT_LAY_TOO_MANY, (int)on.size(), limits.max_outputs));

    for (int i : on) {
        const Output &o = l.outputs[i];
        if (o.mode.width <= 0 || o.mode.height <= 0) {
            out.push_back(Problem(TXT_LAY_NO_MODE, Named(o).c_str()));
            continue;
        }
        if (!offers(o, o.mode))
            out.push_back(Problem(TXT_LAY_MODE_UNLISTED, Named(o).c_str(), o.mode.width,
                                  o.mode.height));
    }

    Resolver r(l);
    for (int i : on) r.resolve(i);
    std::vector<bool> in_cycle(n, false);
    for (const auto &c : r.cycles) {
        for (int k : c) in_cycle[k] = true;
        out.push_back(Problem(TXT_LAY_CYCLE, Named(l.outputs[c.front()]).c_str(),
                              Join(l, c).c_str()));
    }
    for (int i : on) {
        const Output &o = l.outputs[i];
        if (in_cycle[i]) continue;
        if (o.relation == Relation::position) {
            if (o.x < 0 || o.y < 0)
                out.push_back(Problem(TXT_LAY_NEGATIVE, Named(o).c_str(), o.x, o.y));
            continue;
        }
        int t = l.find(o.relative_to);
        if (t == i)
            out.push_back(Problem(TXT_LAY_SELF_REF, Named(o).c_str()));
        else if (t < 0)
            out.push_back(Problem(TXT_LAY_UNKNOWN_REF, Named(o).c_str(), o.relative_to.c_str()));
        else if (!l.outputs[t].on)
            out.push_back(Problem(TXT_LAY_OFF_REF, Named(o).c_str(), o.relative_to.c_str()));
        else if (r.state[i] != 2)
            out.push_back(Problem(TXT_LAY_CHAIN, Named(o).c_str(), o.relative_to.c_str()));
    }

    Placed p = place_outputs(l);
    if ((limits.max_width > 0 && p.width > limits.max_width) ||
        (limits.max_height > 0 && p.height > limits.max_height))
        out.push_back(Problem(TXT_LAY_TOO_BIG, p.width, p.height,
                              limits.max_width > 0 ? limits.max_width : p.width,
                              limits.max_height > 0 ? limits.max_height : p.height));
    return out;
}

Placed place_outputs(const Layout &l) {
    Resolver r(l);
    const int n = (int)l.outputs.size();
    for (int i = 0; i < n; i++) r.resolve(i);
    Placed p;
    long min_x = LONG_MAX, min_y = LONG_MAX;
    for (int i = 0; i < n; i++)
        if (r.state[i] == 2) {
            min_x = std::min(min_x, r.x[i]);
            min_y = std::min(min_y, r.y[i]);
        }
    // As the X server does: what lies left of or above the origin moves the
    // whole screen, not off it.
    if (min_x > 0) min_x = 0;
    if (min_y > 0) min_y = 0;
    for (int i = 0; i < n; i++) {
        if (r.state[i] != 2) continue;
        const Output &o = l.outputs[i];
        Placement pl{o.name, (int)(r.x[i] - min_x), (int)(r.y[i] - min_y), ShownWidth(o),
                     ShownHeight(o)};
        p.width = std::max(p.width, pl.x + pl.width);
        p.height = std::max(p.height, pl.y + pl.height);
        p.outputs.push_back(pl);
    }
    return p;
}

const char *const *font_order(const Layout &l) {
    for (const Output &o : l.outputs) {
        if (!o.primary) continue;
        // Upright: a monitor turned on its side shows its width as height.
        int inches = turned(o.rotation) ? o.monitor_width : o.monitor_height;
        if (inches <= 0) return nullptr;
        return dpy::font_preference_for(inches, ShownHeight(o));
    }
    return nullptr;
}

std::vector<int> block_order(const Layout &l) {
    std::vector<int> order;
    for (size_t i = 0; i < l.outputs.size(); i++)
        if (l.outputs[i].primary) {
            order.push_back((int)i);
            break;
        }
    for (size_t i = 0; i < l.outputs.size(); i++)
        if (order.empty() || (int)i != order[0]) order.push_back((int)i);
    return order;
}

std::string block_items(const Layout &l, int index, const std::string &module_keys) {
    std::string s;
    auto add = [&s](const std::string &item) { s += (s.empty() ? "" : ",") + item; };
    // The module's own items as they are written, without any of ours.
    for (const std::string &item : dpy::split_commas(module_keys))
        if (!item.empty() && !is_layout_key(item.substr(0, item.find('=')))) add(item);
    const Output &o = l.outputs[index];
    if (!o.name.empty()) add("connector=" + o.name);

    // Without place=, screen 0 is at +0+0 and any other block is right of
    // the block before it.
    std::vector<int> order = block_order(l);
    int block = (int)(std::find(order.begin(), order.end(), index) - order.begin());
    bool by_default;
    if (o.relation == Relation::position)
        by_default = block == 0 && o.x == 0 && o.y == 0;
    else
        by_default = block > 0 && o.relation == Relation::right_of &&
                     o.relative_to == l.outputs[order[block - 1]].name;
    if (!by_default) {
        if (o.relation == Relation::position)
            add("place=+" + std::to_string(o.x) + "+" + std::to_string(o.y));
        else
            add(std::string("place=") + relation_word(o.relation) + ":" + o.relative_to);
    }
    if (o.rotation != Rotation::normal) add(std::string("rotate=") + rotation_word(o.rotation));
    if (!o.on) add("state=off");
    return s;
}

Layout layout_from_blocks(const ScreenConfig *const *blocks, int count,
                          std::vector<LayoutProblem> *problems, std::string *module_keys) {
    Layout l;
    if (module_keys) module_keys->clear();
    for (int b = 0; b < count; b++) {
        const ScreenConfig *sc = blocks[b];
        if (!sc) continue;
        Output o;
        o.mode = {sc->display_width, sc->display_height, sc->refresh_rate};
        o.depth = sc->fb_depth;
        o.monitor = sc->monitor ? sc->monitor : "";
        o.monitor_width = (int)(sc->monitor_width + 0.5);
        o.monitor_height = (int)(sc->monitor_height + 0.5);
        o.primary = b == 0;
        bool placed = false;
        std::string own;
        for (const auto &[key, value] : Items(sc->info2vendorlib ? sc->info2vendorlib : "")) {
            std::string item = key + "=" + value;
            bool known = true;
            if (key == "connector") {
                o.name = value;
            } else if (key == "place") {
                size_t colon = value.find(':');
                Relation rel = Relation::position;
                for (int r = 1; r <= (int)Relation::same_as; r++)
                    if (colon != std::string::npos && SameWord(value.substr(0, colon), kRelationWords[r]))
                        rel = (Relation)r;
                if (rel != Relation::position && colon + 1 < value.size()) {
                    o.relation = rel;
                    o.relative_to = value.substr(colon + 1);
                    placed = true;
                } else if (Position(value, &o.x, &o.y)) {
                    o.relation = Relation::position;
                    placed = true;
                } else {
                    known = false;
                }
            } else if (key == "rotate") {
                known = false;
                for (int r = 0; r < 4; r++)
                    if (SameWord(value, kRotationWords[r])) {
                        o.rotation = (Rotation)r;
                        known = true;
                    }
            } else if (key == "state") {
                known = value == "off" || value == "on";
                if (value == "off") o.on = false;
            } else {
                own += (own.empty() ? "" : ",") + item;
            }
            if (!known && problems)
                problems->push_back(Problem(TXT_LAY_BAD_ITEM, b, item.c_str()));
        }
        if (!placed && b > 0 && !l.outputs.empty()) {
            o.relation = Relation::right_of;
            o.relative_to = l.outputs.back().name;
        }
        if (b == 0 && module_keys) *module_keys = own;
        l.outputs.push_back(o);
    }
    return l;
}

}  // namespace setup
