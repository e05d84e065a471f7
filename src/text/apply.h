// dpytune-text: Apply on the running X server ($DISPLAY), with the
// guardian, and --apply for scripts.
#ifndef DPYTUNE_TEXT_APPLY_H
#define DPYTUNE_TEXT_APPLY_H

#include <string>

#include "text.h"

namespace text {

// Exit statuses of --apply.
enum { APPLY_KEPT = 0, APPLY_FAILED = 1, APPLY_REVERTED = 3 };

// True when $DISPLAY is set and its server can change modes; else *why
// says why not.
bool ApplyAvailable(std::string *why);
// The menu's line for Apply.
std::string ApplyItem();
// The menu item: the chosen mode on the display, the question, and after
// keep the proposal to save.
void ApplyChoice(Prompt &p, State &st);
// --apply: the installed configuration on the display; an exit status.
int ApplyInstalled(FILE *in, FILE *out, bool may_edit);
// The usage lines of --apply.
const char *ApplyUsage();

} // namespace text

#endif
