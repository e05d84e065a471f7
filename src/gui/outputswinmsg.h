/*
 * Texts of the window's Outputs part (catalog "dpytune", ids 400-449),
 * written with CATMSG (setupmsg.h).
 */
#ifndef DPYTUNE_OUTPUTSWINMSG_H
#define DPYTUNE_OUTPUTSWINMSG_H

#include "setupmsg.h"

/* The ids in use run from 400 to 427 without a gap or a repeat, so a new text can take 428. */
#define TXT_OUT_CAPTION      CATMSG("400", "Outputs:")
#define TXT_OUT_OUTPUT       CATMSG("401", "Output:")
/* The five mnemonics, u, b, y, l and g, differ from one another, and each is a letter of the label
   defined just before it; changing a label or its letter has to keep both true. */
#define TXT_OUT_OUTPUT_MNE   CATMSG("402", "u")
#define TXT_OUT_ENABLED      CATMSG("403", "Enabled")
#define TXT_OUT_ENABLED_MNE  CATMSG("404", "b")
#define TXT_OUT_PRIMARY      CATMSG("405", "Primary")
#define TXT_OUT_PRIMARY_MNE  CATMSG("406", "y")
#define TXT_OUT_PLACED       CATMSG("407", "Placed:")
#define TXT_OUT_PLACED_MNE   CATMSG("408", "l")
#define TXT_OUT_ANGLE        CATMSG("409", "Angle:")
#define TXT_OUT_ANGLE_MNE    CATMSG("410", "g")
/* The placement is one whole phrase with the name inside, so a translation can put %s where its
   grammar needs it, but must keep exactly one. */
#define TXT_OUT_RIGHT_OF     CATMSG("411", "Right of %s")
#define TXT_OUT_LEFT_OF      CATMSG("412", "Left of %s")
#define TXT_OUT_ABOVE        CATMSG("413", "Above %s")
#define TXT_OUT_BELOW        CATMSG("414", "Below %s")
#define TXT_OUT_SAME_AS      CATMSG("415", "Same as %s")
/* Takes two ints: 1920 and 0 give "At 1920, 0". */
#define TXT_OUT_AT           CATMSG("416", "At %d, %d")
#define TXT_OUT_NORMAL       CATMSG("417", "Normal")
#define TXT_OUT_LEFT         CATMSG("418", "Turned left")
#define TXT_OUT_RIGHT        CATMSG("419", "Turned right")
#define TXT_OUT_INVERTED     CATMSG("420", "Upside down")
#define TXT_OUT_PRIMARY_MARK CATMSG("421", "primary")
#define TXT_OUT_OFF_LIST     CATMSG("422", "Switched off: %s")
#define TXT_HELP_OUTPUTS     CATMSG("423", \
    "Outputs shows where each monitor connected to the board sits. Pick an output to set it up: whether it is on, whether it is the primary one, where it sits beside the others and how it is turned. The mode list and the monitor size act on the picked output.")
#define TXT_OUT_TITLE        CATMSG("424", "Screenwright: Outputs")
/* The %s starts after a blank line, so the inserted text stands as its own paragraph. */
#define TXT_OUT_PROBLEMS     CATMSG("425", \
    "The outputs cannot be used like this:\n\n%s")
#define TXT_OUT_ONE_SCREEN   CATMSG("426", \
    "The standard VGA drives one output; the others are left as they are.")
/* Takes two ints, as in "Together 3840x1080 pixels." */
#define TXT_OUT_SCREEN       CATMSG("427", "Together %dx%d pixels.")

#endif
