/*
 * Texts of the text front end's questions about several outputs (catalog
 * "dpytune", ids 450-479), written with CATMSG (setupmsg.h).
 */
#ifndef DPYTUNE_TEXT_OUTPUTSMSG_H
#define DPYTUNE_TEXT_OUTPUTSMSG_H

#include "setupmsg.h"

#define TXT_O_TITLE          CATMSG("450", "Outputs")
/* The argument counts every output in the layout, including those that are off. */
#define TXT_O_CONNECTED      CATMSG("451", \
    "%d outputs are connected. Each is asked for in turn: whether it is on, its mode and where it is; then which one is the primary.")
#define TXT_O_OUTPUT         CATMSG("452", "Output %s")
#define TXT_O_OUTPUT_MONITOR CATMSG("453", "Output %s: %s")
#define TXT_O_ASK_ON         CATMSG("454", "Switch %s on?")
/* A number from 1 to the count of rows picks that row; a larger one such as 1024 is matched
   against the modes instead. */
#define TXT_O_ASK_MODE       CATMSG("455", \
    "Mode of %s (a number, a size such as 1024, or the start of a model or monitor name)")
/* ParsePlace compares answers with setup::relation_word, not with this text, so the words named
   here have to agree with those. */
#define TXT_O_ASK_PLACE      CATMSG("456", \
    "Where is %s? (right-of, left-of, above, below or same-as another output, or a position such as +1920+0)")
/* The argument is the list from Others, so it names only outputs that are on. */
#define TXT_O_BAD_PLACE      CATMSG("457", \
    "Type right-of, left-of, above, below or same-as and another output (%s), or a position such as +1920+0.")
#define TXT_O_ASK_PRIMARY    CATMSG("458", "Which output is the primary one? (%s)")
#define TXT_O_BAD_PRIMARY    CATMSG("459", "Type the name of an output that is on: %s.")
#define TXT_O_NOT_YET        CATMSG("460", "This layout cannot be used yet:")
#define TXT_O_AGAIN          CATMSG("461", "Set up the outputs again?")
#define TXT_O_KEPT           CATMSG("462", "The outputs stay as they were.")
#define TXT_O_PRIMARY        CATMSG("463", "primary")
#define TXT_O_OFF            CATMSG("464", "off")
/* These phrases are only shown, by PlaceText; the form that can be typed comes from PlaceAnswer. */
#define TXT_O_RIGHT_OF       CATMSG("465", "right of %s")
#define TXT_O_LEFT_OF        CATMSG("466", "left of %s")
#define TXT_O_ABOVE          CATMSG("467", "above %s")
#define TXT_O_BELOW          CATMSG("468", "below %s")
#define TXT_O_SAME_AS        CATMSG("469", "the same picture as %s")
#define TXT_O_AT             CATMSG("470", "at %d, %d")
#define TXT_O_TURNED_LEFT    CATMSG("471", "turned left")
#define TXT_O_TURNED_RIGHT   CATMSG("472", "turned right")
#define TXT_O_INVERTED       CATMSG("473", "upside down")
/* Takes the width, then the height, of the area place_outputs computes; left out when no output is
   placed. */
#define TXT_O_SCREEN         CATMSG("474", "Together: %dx%d pixels.")
#define TXT_O_LAYOUT         CATMSG("475", "Outputs:")

#endif
