/*
 * The window's Outputs part (outputs.cc): with several outputs connected, a
 * drawing of the layout and the controls of the picked output; the mode
 * list and the monitor size act on the picked output.
 */
#ifndef DPYTUNE_OUTPUTS_PART_H
#define DPYTUNE_OUTPUTS_PART_H

#include <X11/Intrinsic.h>

struct SetupWindow;

/* After the configuration and its entry's modes are read (start-up, Reset,
 * Standard VGA): the layout from it, the primary picked. */
void OutputsConfigurationRead(void);
/* Builds the part in rc1 when several outputs are connected; after the
 * mode list and the size row, whose changes it follows. */
void CreateOutputsPart(Widget rc1);
/* Before a test or save of the window: true when the layout can be used
 * (or none is written); else false after a dialog that says what is wrong. */
bool OutputsReady(const SetupWindow &win, Widget w);

#endif
