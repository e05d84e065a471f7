// The layout held beside the current choice: built from the configuration
// read and the connected outputs, kept in step with the mode table, and
// written as one screen block per output.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "layout.h"
#include "setup.h"
#include "util.h"

namespace setup {

namespace {

std::vector<ConnectedOutput> connected;
Layout held;
int blocks = 0;

bool Same(const char *a, const std::string &b) { return (a ? a : "") == b; }
int Rounded(double hz) { return (int)(hz + 0.5); }

// The mode of the table for an output that no block names: the first of
// its own list (the preferred first) that the table has in the primary's
// depth, else any the table has in that depth that it offers, else the
// primary's.
int DefaultMode(const Output &o, ModeEntry **modes, int count, int primary_mode) {
    const ModeEntry *p = primary_mode >= 0 && primary_mode < count ? modes[primary_mode] : nullptr;
    const int depth = p ? p->fb_depth : 0;
    auto fits = [&](const ModeEntry *m) { return m && (!depth || m->fb_depth == depth); };
    for (const OutputMode &want : o.modes)
        for (int i = 0; i < count; i++)
            if (fits(modes[i]) && modes[i]->width == want.width &&
                modes[i]->height == want.height &&
                (want.refresh <= 0 || Rounded(mode_rate(modes[i])) == Rounded(want.refresh)))
                return i;
    if (p && offers(o, mode_of(p))) return primary_mode;
    for (int i = 0; i < count; i++)
        if (fits(modes[i]) && offers(o, mode_of(modes[i]))) return i;
    return p ? primary_mode : (count > 0 ? 0 : -1);
}

// An output placed relative to one that is not connected is put right of
// the output before it (the first at the origin).
void Repoint(Layout &l) {
    for (size_t i = 0; i < l.outputs.size(); i++) {
        Output &o = l.outputs[i];
        if (o.relation == Relation::position || l.find(o.relative_to) >= 0) continue;
        if (i == 0) {
            o.relation = Relation::position;
            o.x = o.y = 0;
        } else {
            o.relation = Relation::right_of;
            o.relative_to = l.outputs[i - 1].name;
        }
    }
}

}  // namespace

OutputMode mode_of(const ModeEntry *m) { return {m->width, m->height, mode_rate(m)}; }

void set_connected_outputs(const std::vector<ConnectedOutput> &outputs) { connected = outputs; }
const std::vector<ConnectedOutput> &connected_outputs() { return connected; }
bool several_outputs() { return connected.size() > 1; }
Layout &held_layout() { return held; }

void note_blocks_read(int count) {
    blocks = count;
    // The reader's working record moves on block by block; the lists are
    // matched against the primary's.
    if (count > 1 && pSIScreen->config && gptr) {
        const ScreenConfig *sc = pSIScreen->config;
        dpy::set_string(gptr->model, sc->model);
        dpy::set_string(gptr->monitor, sc->monitor);
        gptr->width = sc->display_width;
        gptr->height = sc->display_height;
        gptr->fb_depth = sc->fb_depth;
    }
}

int blocks_read() { return blocks; }

bool offers(const Output &o, const OutputMode &m) {
    if (o.modes.empty()) return true;
    for (const OutputMode &k : o.modes)
        if (k.width == m.width && k.height == m.height &&
            (m.refresh <= 0 || k.refresh <= 0 || Rounded(k.refresh) == Rounded(m.refresh)))
            return true;
    return false;
}

int find_mode(const Output &o, ModeEntry **modes, int count) {
    for (int pass = 0; pass < 4; pass++)
        for (int i = 0; i < count; i++) {
            const ModeEntry *m = modes[i];
            if (!m || m->width != o.mode.width || m->height != o.mode.height) continue;
            if (pass < 3 && m->fb_depth != o.depth) continue;
            if (pass < 2 && Rounded(mode_rate(m)) != Rounded(o.mode.refresh)) continue;
            if (pass < 1 && !Same(m->monitor, o.monitor)) continue;
            return i;
        }
    return -1;
}

void set_output_mode(Output &o, const ModeEntry *m) {
    if (!m) return;
    o.mode = mode_of(m);
    o.depth = m->fb_depth;
    o.monitor = m->monitor ? m->monitor : "";
}

void adopt_modes(ModeEntry **modes, int count, int primary_mode) {
    for (Output &o : held.outputs) {
        int i = find_mode(o, modes, count);
        if (i < 0 || !offers(o, mode_of(modes[i]))) i = DefaultMode(o, modes, count, primary_mode);
        if (i >= 0) set_output_mode(o, modes[i]);
    }
}

MonitorSize output_size(const Output &o, int unit) {
    return {size_choice_of(o.monitor_width, o.monitor_height), unit,
            configured_size(o.monitor_width, unit), configured_size(o.monitor_height, unit)};
}

void set_output_size(Output &o, const MonitorSize &size) {
    file_size(size, &o.monitor_width, &o.monitor_height);
}

void make_primary(Layout &l, int index) {
    for (int i = 0; i < (int)l.outputs.size(); i++) l.outputs[i].primary = i == index;
}

void load_layout(ModeEntry **modes, int count) {
    held.outputs.clear();
    if (!several_outputs()) return;
    const ScreenConfig *slots[SI_MAX_SCREENS];
    int n = 0;
    for (int b = 0; b < blocks && b < SI_MAX_SCREENS; b++)
        if (siscreens[b].config) slots[n++] = siscreens[b].config;
    Layout file = layout_from_blocks(slots, n, nullptr);
    // Blocks without a name stand for the connected outputs no block names.
    for (Output &o : file.outputs) {
        if (!o.name.empty()) continue;
        for (const ConnectedOutput &c : connected)
            if (file.find(c.name) < 0) {
                o.name = c.name;
                break;
            }
    }
    const int primary_mode = n > 0 ? configured_mode(modes, count) : 0;
    for (const ConnectedOutput &c : connected) {
        int b = file.find(c.name);
        Output o;
        if (b >= 0) {
            o = file.outputs[b];
        } else {
            o.name = c.name;
            if (!held.outputs.empty()) {
                o.relation = Relation::right_of;
                o.relative_to = held.outputs.back().name;
            }
        }
        o.monitor_name = c.monitor_name;
        o.modes = c.modes;
        // A block's mode as the table has it (when it has one like it).
        if (b >= 0) {
            int m = find_mode(o, modes, count);
            if (m >= 0) set_output_mode(o, modes[m]);
        }
        if (b < 0) {
            int m = DefaultMode(o, modes, count, primary_mode);
            if (m >= 0) set_output_mode(o, modes[m]);
            if (c.width_cm > 0 && c.height_cm > 0) {
                o.monitor_width = to_inches(c.width_cm);
                o.monitor_height = to_inches(c.height_cm);
            } else if (n > 0) {
                o.monitor_width = (int)(slots[0]->monitor_width + 0.5);
                o.monitor_height = (int)(slots[0]->monitor_height + 0.5);
            }
        }
        held.outputs.push_back(o);
    }
    Repoint(held);
    int primary = 0;
    for (int i = 0; i < (int)held.outputs.size(); i++)
        if (held.outputs[i].primary) primary = i;
    make_primary(held, primary);
    // The primary is on: a file cannot switch off screen 0.
    held.outputs[primary].on = true;
}

bool writes_layout(VendorEntry **vendors, int vendor_index) {
    if (!several_outputs() || held.outputs.size() < 2) return false;
    const VendorEntry *v =
        vendor_index >= 0 && vendor_index < MAX_VENDORS ? vendors[vendor_index] : nullptr;
    // The standard VGA (its 16-colour class) drives one screen; the boards
    // of today that stand beside it among the detected choices do not.
    return v && !(is_stdvga(v) && v->c_class && !strcmp(v->c_class, "VGA16"));
}

char *write_configuration(VendorEntry **vendors, ModeEntry **modes, int vendor_index,
                          int mode_index, int width_inches, int height_inches,
                          int memory_kb) {
    if (!writes_layout(vendors, vendor_index))
        return make_configfile(vendors, vendor_index, modes, mode_index, width_inches,
                               height_inches, memory_kb);
    const VendorEntry *v = vendors[vendor_index];
    const std::string own = v->info2vendorlib ? v->info2vendorlib : "";
    const ModeEntry *chosen = mode_index >= 0 && mode_index < MAX_MODES ? modes[mode_index] : nullptr;
    std::vector<int> order = block_order(held);
    std::vector<std::string> items(order.size());
    std::vector<ConfigBlock> out;
    for (size_t b = 0; b < order.size(); b++) {
        const Output &o = held.outputs[order[b]];
        items[b] = block_items(held, order[b], own);
        int i = find_mode(o, modes, mode_count);
        const ModeEntry *m = i >= 0 ? modes[i] : chosen;
        if (!m) return nullptr;
        ConfigBlock blk = config_block_of(m, o.monitor_width, o.monitor_height, items[b].c_str());
        // A mode the table does not have keeps the output's own values.
        if (i < 0) {
            blk.width = o.mode.width;
            blk.height = o.mode.height;
            blk.fb_depth = o.depth;
            blk.refresh_rate = Rounded(o.mode.refresh);
            blk.monitor = o.monitor.c_str();
        }
        out.push_back(blk);
    }
    // The fonts follow the primary, upright.
    const Output &p = held.outputs[order[0]];
    const bool sideways = turned(p.rotation);
    return make_configfile_blocks(vendors, vendor_index, out.data(), (int)out.size(),
                                  sideways ? p.monitor_width : p.monitor_height,
                                  sideways ? out[0].width : out[0].height, memory_kb);
}

}  // namespace setup
