/*
 * Texts of the text front end (catalog "dpytune", ids 300-399), written
 * with CATMSG (setupmsg.h).  The texts it shares with the window are in
 * setupmsg.h.
 */
#ifndef DPYTUNE_TEXTMSG_H
#define DPYTUNE_TEXTMSG_H

#include "setupmsg.h"

/* Pairs each message of the text mode with its catalog id and English wording, one CATMSG call per
   macro, so nothing is stored here and a text comes into being where its macro is used. Some texts
   hold printf conversions; the arguments given there must agree with them in number, order and
   type, and so must a translation of the text. The ids are unique, stay within 300 to 399 and
   leave gaps between groups, which roughly follow a session: menu, restoring, choosing, testing,
   saving. */
#define TXT_T_TITLE          CATMSG("300", "Screenwright (text mode)")
#define TXT_T_CURRENT        CATMSG("301", "Current configuration")
#define TXT_T_BOARD          CATMSG("302", "Board:")
#define TXT_T_MODE           CATMSG("303", "Mode:")
#define TXT_T_SIZE           CATMSG("304", "Monitor size:")
#define TXT_T_MEMORY         CATMSG("305", "Video memory:")
/* Adjacent literals join into one string, and the backslashes only continue the macro. The break
   on the screen comes from the \n inside; the last line has none, so whoever prints the text must
   end it. */
#define TXT_T_UNREADABLE     CATMSG("306", \
    "The configuration cannot be read. You can restore the standard VGA\n" \
    "configuration or go back to the previous one.")
/* One string goes in front of the remark: "Foo" gives "Foo (not in the vendor database)". */
#define TXT_T_NOT_LISTED     CATMSG("307", "%s (not in the vendor database)")
#define TXT_T_CHOICE_UNSAVED CATMSG("308", "Your choice (not saved)")
#define TXT_T_MENU           CATMSG("310", "Menu")
#define TXT_T_ITEM_SHOW      CATMSG("311", "Show the current configuration")
#define TXT_T_ITEM_VGA       CATMSG("312", "Restore the standard VGA configuration")
#define TXT_T_ITEM_BACKUP    CATMSG("313", "Go back to the previous configuration")
#define TXT_T_ITEM_CHOOSE    CATMSG("314", \
    "Choose board, mode, monitor size and memory, then test and save")
#define TXT_T_ITEM_QUIT      CATMSG("315", "Quit")
#define TXT_T_ASK_ITEM       CATMSG("316", "Choice")
/* Two ints, the lower bound first: 1 and 5 give "Type a number from 1 to 5." */
#define TXT_T_BAD_NUMBER     CATMSG("317", "Type a number from %d to %d.")
#define TXT_T_VIEW_ONLY      CATMSG("318", \
    "View only: the privilege check refused changes. You may look, but\n" \
    "not restore, test or save.")
#define TXT_T_NOT_NOW        CATMSG("319", "This is not available in view-only mode.")
#define TXT_T_ASK_VGA        CATMSG("320", \
    "Restore the standard VGA configuration? The current one becomes the backup.")
#define TXT_T_DONE_VGA       CATMSG("321", \
    "The standard VGA configuration is installed; the previous one is the\n" \
    "backup (Quorconfig.bak).")
/* As worded, the installed file and the backup trade places, so going back twice returns to the
   starting configuration. */
#define TXT_T_ASK_BACKUP     CATMSG("322", \
    "Go back to the previous configuration (Quorconfig.bak)? The current one\n" \
    "becomes the backup.")
#define TXT_T_DONE_BACKUP    CATMSG("323", \
    "The previous configuration is installed; the one it replaced is the\n" \
    "backup now.")
/* The reason ends the sentence and no full stop follows it, so the inserted string has to bring
   its own. */
#define TXT_T_UNCHANGED      CATMSG("324", "Nothing was changed: %s")
#define TXT_T_DROPPED        CATMSG("325", "Your choices that were not saved are dropped.")
#define TXT_T_BOARD_TITLE    CATMSG("330", "Board")
#define TXT_T_DETECTED       CATMSG("331", "Detected choices")
#define TXT_T_OTHERS         CATMSG("332", "Other choices")
#define TXT_T_ASK_BOARD      CATMSG("333", "Board (a number, or the start of a vendor name)")
#define TXT_T_NO_VENDOR      CATMSG("334", "No vendor name begins with \"%s\".")
#define TXT_T_SEVERAL        CATMSG("335", \
    "Several boards match \"%s\"; type the number of one.")
#define TXT_T_NO_MODES       CATMSG("336", \
    "This board has no mode-information file (%s); choose another board.")
#define TXT_T_MODE_TITLE     CATMSG("340", "Mode")
#define TXT_T_ASK_MODE       CATMSG("341", \
    "Mode (a number, a size such as 1024, or the start of a model or monitor name)")
#define TXT_T_SIZE_TITLE     CATMSG("345", "Monitor size")
#define TXT_T_SIZE_LISTED    CATMSG("346", "The diagonal, in inches (in) or centimetres (cm):")
#define TXT_T_ASK_SIZE       CATMSG("347", \
    "Monitor size (a listed size and its unit, or Other)")
/* Five strings: a number and its unit, a second number and its unit, then the word for Other. With
   17, in, 43, cm and Other it reads "for example 17 in or 43 cm, or Other." The numbers must be
   passed as text, not as ints. */
#define TXT_T_BAD_SIZE       CATMSG("348", \
    "Type a listed size with its unit, for example %s %s or %s %s, or %s.")
/* The unit comes first as a string, then the two bounds as ints; the height question takes the
   same three in the same order. */
#define TXT_T_ASK_WIDTH      CATMSG("349", "Width in %s (%d to %d)")
#define TXT_T_ASK_HEIGHT     CATMSG("350", "Height in %s (%d to %d)")
#define TXT_T_MEM_TITLE      CATMSG("355", "Video memory")
/* The permitted sizes arrive as one ready-made string, as they do in TXT_T_BAD_MEMORY. */
#define TXT_T_ASK_MEMORY     CATMSG("356", "Video memory in megabytes (%s)")
#define TXT_T_BAD_MEMORY     CATMSG("357", "Type one of %s.")
#define TXT_T_SUMMARY        CATMSG("360", "Your choice")
#define TXT_T_ASK_TEST       CATMSG("361", "Test these settings now?")
#define TXT_T_TEST_HOWTO     CATMSG("362", \
    "The test switches to a free virtual terminal and shows a test pattern.\n" \
    "Press Y or Return there when the pattern and its text look right;\n" \
    "without that the test does not count. If the screen stays dark, wait:\n" \
    "the terminal comes back by itself.")
#define TXT_T_CONFIRMED      CATMSG("363", "The test was confirmed.")
#define TXT_T_NOT_CONFIRMED  CATMSG("364", \
    "The test was not confirmed. The settings are still untested.")
/* The reason lands in mid-sentence, before a full stop, which is why the two TXT_T_WHY_ texts
   start in lower case and end without one. */
#define TXT_T_INCOMPLETE     CATMSG("365", \
    "The test did not complete: %s. The settings are still untested.")
#define TXT_T_WHY_SETUP      CATMSG("366", \
    "the terminal, the file or the display module could not be set up")
#define TXT_T_WHY_LOAD       CATMSG("367", \
    "the configuration could not be read or its display module not loaded")
#define TXT_T_OWN_TEST       CATMSG("368", \
    "The board's own test command ran; the settings count as tested.")
#define TXT_T_ASK_SAVE       CATMSG("370", "Save these settings now?")
#define TXT_T_ASK_UNTESTED   CATMSG("371", \
    "These settings are untested. Save them anyway?")
#define TXT_T_SAVED          CATMSG("372", "Saved; the previous configuration is the backup.")
#define TXT_T_NOTHING_NEW    CATMSG("373", "Nothing to save: these are the saved settings.")
/* True only while the session has written nothing; after a save or a restore TXT_T_EOF_WROTE is
   the one that fits. */
#define TXT_T_EOF            CATMSG("375", "End of input: quitting without changes.")
/* Spells the two words out itself, so a change to TXT_T_YES or TXT_T_NO must be repeated here. */
#define TXT_T_YES_NO         CATMSG("376", "Answer yes or no.")
#define TXT_T_YES            CATMSG("377", "yes")
#define TXT_T_NO             CATMSG("378", "no")
/* The single %s is the program name. The whole text is a format, so a literal percent sign added
   to it would have to be doubled. */
#define TXT_T_USAGE          CATMSG("380", \
    "Usage: %s [--ignore-priv-check] [--restore-vga | --restore-backup [--yes]]\n" \
    "\n" \
    "Without options it shows a menu: the current configuration, restoring\n" \
    "the standard VGA configuration or the previous one, and choosing a\n" \
    "board, mode, monitor size and memory to test and save.\n" \
    "\n" \
    "  --restore-vga        install Quorconfig.ini; the current file becomes the backup\n" \
    "  --restore-backup     install Quorconfig.bak; the current file becomes the backup\n" \
    "  --yes                do it without asking\n" \
    "  --ignore-priv-check  allow changes when the privilege check refuses\n" \
    "\n" \
    "Exit status: 0 done (or declined), 1 a restore or save failed or was\n" \
    "refused, 2 a wrong command line, 255 a data error.")
/* Both arguments are strings, so the compiler won't notice a swap: the program name goes first,
   then the option. */
#define TXT_T_BAD_OPTION     CATMSG("381", "%s: unknown or misplaced option: %s")
#define TXT_T_REFUSED        CATMSG("382", \
    "Not changed: the privilege check refused changes to the configuration.")
#define TXT_T_EOF_WROTE      CATMSG("383", \
    "End of input: quitting. What was saved stays installed; nothing else is changed.")
/* First row, last row and total, in that order: 21, 40 and 57 give "Rows 21 to 40 of 57". The +
   and - keys are named again in the two texts below, so all three change together. */
#define TXT_T_PAGE           CATMSG("385", \
    "Rows %d to %d of %d: + shows the next rows, - the ones before; type a number, or text to narrow the list.")
#define TXT_T_LAST_PAGE      CATMSG("386", "These are the last rows; - shows the ones before.")
#define TXT_T_FIRST_PAGE     CATMSG("387", "These are the first rows; + shows the next ones.")
/* Counts what was left out, not the total: 25 hits with 10 listed call for 15. */
#define TXT_T_MORE_HITS      CATMSG("388", "... and %d more.")
#define TXT_T_NO_MODE_MATCH  CATMSG("389", "No mode matches \"%s\".")
#define TXT_T_SEVERAL_MODES  CATMSG("390", \
    "Several modes match \"%s\"; type the number of one, or more of what you look for.")
#define TXT_T_BITS           CATMSG("391", "%d bits")
#define TXT_T_KEEP_MEMORY    CATMSG("392", "Keep this video memory size anyway?")
/* Id 384 stands out of order here, so look through the whole list before giving a new text a
   number; the last line does not hold the highest. */
#define TXT_T_TOO_LONG       CATMSG("384", \
    "That answer is longer than %d characters and was not taken; type it again.")

#endif
