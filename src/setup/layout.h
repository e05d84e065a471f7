/*
 * The layout of several outputs, one model below the window and the text
 * front end: for each connected output whether it is on, its mode, where it
 * sits (next to another output, the same picture as another, or at a
 * position), whether it is the primary and how it is turned.  It checks a
 * layout and says what is wrong in the user's words, works out where every
 * output ends up, chooses the font order from the primary's monitor, and
 * goes to and from the configuration file's screen blocks: one block per
 * output, screen 0 the primary, the output's name and placement as items of
 * the block's info2vendorlib ("connector=", "place=", "rotate=",
 * "state=off" beside the display module's own keys).
 */
#ifndef DPY_SETUP_LAYOUT_H
#define DPY_SETUP_LAYOUT_H

#include <string>
#include <vector>

#include "vconfig.h"
#include "setup.h"

namespace setup {

enum class Rotation { normal, left, right, inverted };
enum class Relation { position, right_of, left_of, above, below, same_as };

struct OutputMode {
    int width = 0, height = 0;
    double refresh = 0;     /* Hz; 0 when not stated */
    bool operator==(const OutputMode &o) const {
        return width == o.width && height == o.height && refresh == o.refresh;
    }
};

struct Output {
    std::string name;               /* the kernel's: HDMI-A-1, eDP-1, Virtual-2 */
    bool on = true;
    OutputMode mode;                /* as the output shows it, not turned */
    int depth = 0;                  /* fb_depth */
    std::string monitor;            /* the mode's monitor type */
    int monitor_width = 0, monitor_height = 0;   /* inches, as monitor_size */
    Relation relation = Relation::position;
    std::string relative_to;        /* another output, for a relation */
    int x = 0, y = 0;               /* for a position */
    bool primary = false;
    Rotation rotation = Rotation::normal;
    std::string monitor_name;       /* the monitor's own (its EDID); may be empty */
    /* The modes the output offers (its own list or the vendor entry's mode
     * file); empty when not known, and then any mode is taken. */
    std::vector<OutputMode> modes;
};

struct Layout {
    std::vector<Output> outputs;
    /* Index of an output by name; -1 when there is none. */
    int find(const std::string &name) const;
};

/* What the board can drive; 0 for a limit that is not known. */
struct BoardLimits {
    int max_width = 0, max_height = 0;   /* the whole screen, in pixels */
    int max_outputs = 0;                 /* outputs on at a time (CRTCs) */
};

/* One thing wrong with a layout: its catalog id and its text. */
struct LayoutProblem {
    const char *id;
    std::string text;
};

/* Every rule the layout breaks, in the user's words; none when it is
 * good: at least one output on, exactly one primary and it on, every
 * output that is on has a mode it offers and is placed (relative to a
 * connected output that is on, without going round in a circle, or at a
 * position that is not negative), and all of them together fit the
 * board's limits. */
std::vector<LayoutProblem> check_layout(const Layout &layout, const BoardLimits &limits);

/* Where an output that is on ends up: its position and its size on the
 * screen (turned left or right, width and height trade places). */
struct Placement {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};
struct Placed {
    std::vector<Placement> outputs;   /* the outputs that are on, in order */
    int width = 0, height = 0;        /* the whole screen */
};
/* The positions of every output that is on, moved so that the leftmost
 * and the topmost start at 0.  An output that cannot be placed (see
 * check_layout) is left out. */
Placed place_outputs(const Layout &layout);

/* The font order for the layout: {"75dpi", "100dpi"} or the reverse, by
 * the primary's dots per inch upright on its monitor (the same rule as for
 * one screen); null when there is no primary or it states no monitor
 * height. */
const char *const *font_order(const Layout &layout);

/* ---- the screen blocks ---- */

/* Whether key is one of the items the layout keeps in a block's
 * info2vendorlib: connector, place, rotate, state. */
bool is_layout_key(const std::string &key);
/* The output of each block, in block order: the primary first, then the
 * others in the layout's order. */
std::vector<int> block_order(const Layout &layout);
/* The info2vendorlib of the block of output index: the module's own keys
 * (module_keys, layout items dropped from it), then connector=, and
 * place=, rotate=, state=off where they differ from what a block without
 * them means. */
std::string block_items(const Layout &layout, int index, const std::string &module_keys);

/* The whole layout from the blocks read (in their order; blocks[0] the
 * primary).  A block without connector= has no name: with one block the
 * first connected output.  *module_keys (when given) gets the first
 * block's own keys.  Problems in reading (a setting the layout does not
 * know) go to *problems; the block is then read without it. */
Layout layout_from_blocks(const ScreenConfig *const *blocks, int count,
                          std::vector<LayoutProblem> *problems,
                          std::string *module_keys = nullptr);

/* The words of the items ("right-of", "left", ...) and back. */
const char *relation_word(Relation r);
const char *rotation_word(Rotation r);
/* Turned left or right: the output shows its mode's width as its height. */
bool turned(Rotation r);
/* The table's mode as an output's mode. */
OutputMode mode_of(const ModeEntry *m);

/* ---- the layout beside the current choice, for both front ends ---- */

/* An output the probe found connected, as the layout needs it. */
struct ConnectedOutput {
    std::string name;
    std::string monitor_name;           /* from its EDID; empty without one */
    int width_cm = 0, height_cm = 0;    /* its monitor's image size; 0 unknown */
    std::vector<OutputMode> modes;      /* the kernel's list, preferred first */
};

/* The connected outputs; the front end sets them once after the probe. */
void set_connected_outputs(const std::vector<ConnectedOutput> &outputs);
const std::vector<ConnectedOutput> &connected_outputs();
/* More than one output is connected: the front ends ask per output and a
 * save writes one block for each. */
bool several_outputs();

/* The layout held beside the current choice: one output per connected
 * output while several are connected, else empty. */
Layout &held_layout();

/* read_configuration tells how many blocks it read; the working record's
 * identity (gstate) is then put back to block 0's, the primary's, which
 * the lists are matched against. */
void note_blocks_read(int count);
int blocks_read();

/* The held layout from the configuration just read (the screen slots)
 * over the connected outputs: the output each block names (a block
 * without connector= is the first connected output not named by another);
 * a connected output no block names is on, right of the output before it,
 * in the mode of the table most like the primary's that it offers, with
 * its monitor's size.  Each block's mode is taken as the table has the
 * mode most like it (find_mode), when it has one.  Outputs that are not connected are left out.
 * Empty while fewer than two outputs are connected. */
void load_layout(ModeEntry **modes, int count);

/* The mode of the table the output shows: the same size, depth, rate and
 * monitor, else the same size, depth and rate, else the same size and
 * depth, else the same size; -1 for none. */
int find_mode(const Output &o, ModeEntry **modes, int count);
/* The output takes a mode of the table. */
void set_output_mode(Output &o, const ModeEntry *m);
/* Another table (another board): every output takes the mode of it most
 * like its own, or the one its offers allow (see load_layout). */
void adopt_modes(ModeEntry **modes, int count, int primary_mode);
/* Whether the output offers the mode (any mode when it lists none). */
bool offers(const Output &o, const OutputMode &m);

/* The output's monitor size as the size controls show it, and back. */
MonitorSize output_size(const Output &o, int unit);
void set_output_size(Output &o, const MonitorSize &size);

/* The output made primary: the others keep their places. */
void make_primary(Layout &l, int index);

/* Whether a test or save of the choice writes the held layout (several
 * outputs connected, a layout held, not the standard VGA entry). */
bool writes_layout(VendorEntry **vendors, int vendor_index);
/* The file for the choice: one block per output of the held layout when
 * it writes the layout, else make_configfile's one block. */
char *write_configuration(VendorEntry **vendors, ModeEntry **modes, int vendor_index,
                          int mode_index, int width_inches, int height_inches,
                          int memory_kb);

} // namespace setup

#endif
