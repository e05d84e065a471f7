/*
 * Texts of Apply, the live change on the running X server, in both front
 * ends (catalog "dpytune", ids 160-189), written with CATMSG (setupmsg.h).
 */
#ifndef DPY_APPLYMSG_H
#define DPY_APPLYMSG_H

#include "setupmsg.h"

/* the window */
#define TXT_APPLY            CATMSG("160", "Apply")
/* A mnemonic is a letter of its label: p stands in Apply, K in Keep, R in Revert. Whoever rewords
   or translates a label must look at the letter below it too. */
#define TXT_APPLY_MNE        CATMSG("161", "p")
#define TXT_HELP_APPLY       CATMSG("162", \
    "Apply shows the chosen mode on the running X server at once. Unless you keep it before the countdown ends, the old display settings come back by themselves.")
/* The sentence brings its own full stop, so the reason put in is a lower-case clause without one,
   as Server::capability writes them: "Apply is not available here: the X server has no RandR
   extension." */
#define TXT_HELP_NO_APPLY    CATMSG("163", \
    "Apply is not available here: %s.")
#define TXT_APPLY_VIEW_ONLY  CATMSG("164", \
    "the window is view-only")
#define TXT_TITLE_APPLY      CATMSG("165", "Screenwright: Apply")
/* The countdown goes in as an int, while LiveChange::seconds_left gives a double that turns
   negative after the deadline; the value has to be converted before it is formatted. */
#define TXT_KEEP_QUESTION    CATMSG("166", \
    "Keep these display settings?\n" \
    "\n" \
    "The old settings come back in %d s.")
#define TXT_KEEP             CATMSG("167", "Keep")
#define TXT_KEEP_MNE         CATMSG("168", "K")
#define TXT_REVERT           CATMSG("169", "Revert")
#define TXT_REVERT_MNE       CATMSG("170", "R")
#define TXT_NOT_LIVE         CATMSG("171", \
    "The colour depth and the font path cannot change on a running X server;\n" \
    "they take effect at its next start, after Save.")
#define TXT_APPLY_FAILED     CATMSG("172", \
    "The settings could not be applied: %s.")
#define TXT_REVERT_FAILED    CATMSG("173", \
    "The old display settings could not be restored: %s.")
#define TXT_KEPT_SAVE        CATMSG("174", \
    "The new display settings are kept for this session.\n" \
    "\n" \
    "Save them, so that the next start of the X server and\n" \
    "the login screen use them too?")
#define TXT_REVERTED         CATMSG("175", "The old display settings are back.")
/* the text front end */
#define TXT_T_ITEM_APPLY     CATMSG("180", \
    "Apply the chosen mode to the running X server (%s)")
/* Two arguments, first the word as a string, then the seconds as an int. A translation must keep
   this order and these types, or printf reads the wrong argument. */
#define TXT_T_ASK_KEEP       CATMSG("181", \
    "Keep these display settings? (type %s within %d s)")
#define TXT_T_KEEP_WORD      CATMSG("182", "keep")
#define TXT_T_KEPT           CATMSG("183", "The new display settings are kept.")
#define TXT_T_APPLY_FAILED   CATMSG("184", "Could not apply: %s")
#define TXT_T_APPLY_USAGE    CATMSG("185", \
    "  --apply              apply the installed configuration to the X display\n" \
    "                       ($DISPLAY) and ask to keep it: exit 0 kept, 3 the old\n" \
    "                       settings came back, 1 it could not be applied")
#define TXT_T_NO_APPLY       CATMSG("186", "Apply is not available: %s")

#endif
