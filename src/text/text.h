// dpytune-text: the state of a session and its parts.
#ifndef DPYTUNE_TEXT_TEXT_H
#define DPYTUNE_TEXT_TEXT_H

#include <string>
#include <vector>

#include "prompt.h"
#include "layout.h"
#include "setup.h"

namespace text {

struct State {
    setup::Choice choice{};
    bool readable = false;      // the installed configuration was read
    int vendor_count = 0;
    std::string vendor_header;  // over the vendor list lines
    // The window's edit state; not editable when the privilege rule says
    // so.
    setup::EditState edit;
    bool wrote = false;         // a save or a restore changed the X home
    char *newfile = nullptr;    // the last generated file
    const char *chipname = nullptr;
    int detected_memory = -1;
};

// Reads the installed configuration into the choice (or, when it cannot be
// read, starts from the first board) and marks it saved.
void LoadCurrent(State &st);
// Loads the modes of a board; their count.
int LoadModes(int vendor_index);
// The layout of the configuration read over the connected outputs (the
// probe's, asked once); nothing while one output is connected.
void LoadLayout();

// Several outputs connected (outputs.cc): the questions per output and
// for the primary in place of the mode question (false, asking nothing,
// with one output or the standard VGA), c's mode and size then the
// primary's; the primary's size once it is asked; the layout as lines.
bool AskOutputs(Prompt &p, State &st, setup::Choice &c, int dflt_mode);
void SetPrimarySize(const setup::MonitorSize &size);
void PrintLayout(Prompt &p, const setup::Layout &l);
void PrintHeldLayout(Prompt &p, int vendor_index);
// The blocks of the configuration just read, when there are several.
void PrintFileLayout(Prompt &p);

// The menu items.
void ShowCurrent(Prompt &p, const State &st);
void Restore(Prompt &p, State &st, bool backup);
void ChooseTestSave(Prompt &p, State &st);
// Save as the menu and Quit do it (asking first while untested); true
// when saved.
bool SaveFlow(Prompt &p, State &st);

// The rows of a mode list: the lines, each of those that would read alike
// followed by what tells it from the others (its depth, visual or the
// class library's setting).
std::vector<std::string> ModeRows(const setup::ModeLines &ml);
// Whether a typed text picks out mode row i: a size ("1024", "1024x7"),
// or the start of the model's or the monitor's name, in either case.
bool ModeMatches(const std::string &typed, int i);
// The same for a mode of any list; false for none.
bool ModeEntryMatches(const std::string &typed, const ModeEntry *m);

// Lines of the choice: board, mode, monitor size and memory.
void PrintChoice(Prompt &p, const State &st);
// The word of a unit ("in", "cm").
std::string UnitWord(int unit);
// A monitor size: a listed one ("17 in"), or "Other: 33x30 cm".
std::string SizeText(const setup::MonitorSize &s);
// The memory as "2 Megabytes", "1/2 Megabytes" or "256 KB".
std::string MemoryText(int kb);
// A label and its value in one aligned line.
void Field(Prompt &p, const char *label_id, const std::string &value);

} // namespace text

#endif
