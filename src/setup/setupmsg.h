/*
 * Texts that the window and the text front end both show or that the
 * layer below them prints: each is a catalog number, a NUL and the
 * compiled-in default, in the form setup::text() and the window's ggt()
 * expect ("id\0default").  The number and the default are split into two
 * literals so that a default starting with a digit cannot run into the
 * NUL as an octal escape.
 */
#ifndef DPY_SETUPMSG_H
#define DPY_SETUPMSG_H

/* The three pieces must all be string literals, because the language joins only adjacent literals.
   CATMSG("31", "12") holds the characters 31, a NUL, then 12 and the closing NUL: as a plain C
   string it reads "31", and the default starts one byte past the first NUL. Written as one
   literal, "\012" would be a single newline character. */
#define CATMSG(id, text) id "\0" text

#define TXT_HDR_VENDOR       CATMSG("15", "Vendor")
#define TXT_HDR_CHIPSET      CATMSG("16", "Chipset")
#define TXT_HDR_DESCRIPTION  CATMSG("17", "Description")
#define TXT_HW_DETECTED      CATMSG("18", "Hardware Detected:")
#define TXT_CHIPSET_WORD     CATMSG("19", "chipset")
#define TXT_NO_CARD          CATMSG("20", "Cannot detect type of video card installed.")
#define TXT_MEM_DETECTED     CATMSG("22", "Video Memory Detected:")
#define TXT_NO_MEM           CATMSG("23", "Unable to detect memory size")
#define TXT_MEGABYTES        CATMSG("24", "Megabytes")
#define TXT_HDR_MODEL        CATMSG("25", "Model")
#define TXT_HDR_RESOLUTION   CATMSG("26", "Resolution")
#define TXT_HDR_MONITOR      CATMSG("27", "Monitor")
#define TXT_HDR_COLORS       CATMSG("28", "Colors")
#define TXT_INCH             CATMSG("30", "in")
/* The id and the default are both digits here: 31 is the catalog number and 12 the label. A caller
   that prints the macro without setup::text() would show 31. */
#define TXT_IN_12            CATMSG("31", "12")
#define TXT_IN_13            CATMSG("32", "13")
#define TXT_IN_14            CATMSG("33", "14")
#define TXT_IN_15            CATMSG("34", "15")
#define TXT_IN_16            CATMSG("35", "16")
#define TXT_IN_17            CATMSG("36", "17")
#define TXT_IN_19            CATMSG("37", "19")
#define TXT_IN_21            CATMSG("38", "21")
#define TXT_CM               CATMSG("39", "cm")
#define TXT_CM_30            CATMSG("40", "30")
#define TXT_CM_33            CATMSG("41", "33")
/* The centimetre labels are fixed texts, not computed from the inch ones: 14 inches is 35.56 cm,
   written here as 36. */
#define TXT_CM_36            CATMSG("42", "36")
#define TXT_CM_38            CATMSG("43", "38")
#define TXT_CM_41            CATMSG("44", "41")
#define TXT_CM_43            CATMSG("45", "43")
#define TXT_CM_46            CATMSG("46", "46")
#define TXT_CM_53            CATMSG("47", "53")
#define TXT_OTHER            CATMSG("48", "Other")
/* These five labels match MEM_OPTIONS. memory_label() takes one only for a size that mem_row()
   finds; other sizes are spelled in code and bypass the catalog, so an unlisted 8192 KB gives "8"
   and 256 KB gives "256 KB". */
#define TXT_MEM_HALF         CATMSG("64", "1/2")
#define TXT_MEM_1            CATMSG("65", "1")
#define TXT_MEM_2            CATMSG("66", "2")
#define TXT_MEM_3            CATMSG("67", "3")
#define TXT_MEM_4            CATMSG("68", "4")
/* generate() prints this when write_configuration() returns null. prepare() and save() then pass
   on Step::no_file without a second line. */
#define TXT_ERR_GENERATE     CATMSG("69", "Error generating configuration file")
#define TXT_ERR_OPEN_CONFIG  CATMSG("70", "Cannot open Quorconfig file:")
#define TXT_ERR_READ_CONFIG  CATMSG("71", "Cannot read Quorconfig file:")
/* Printed after the new files are prepared but before the first commit, so the installed
   configuration is still the old one. An entry whose command is null, "NONE" or "builtin" counts
   as a success and cannot lead here. */
#define TXT_ERR_POSTINSTALL  CATMSG("72", "Error Vendor's POSTINSTALL command failed")
/* EditState::unsaved() tells when this question applies: something was changed and not saved
   since. */
#define TXT_EXIT_UNSAVED     CATMSG("77", \
    "You have not saved the changes to your Video Screenwright.\n" \
    "\n" \
    "Do you want to save your changes before exiting?")
#define TXT_LOGOUT           CATMSG("78", \
    "Your changes will not take effect until you logout.")
/* Takes an int, then a double. checked_format() falls back to this default when a translation's
   conversions differ, so changing them here also means changing the arguments and the
   translations. */
#define TXT_MEM_WARN_NONE    CATMSG("85", \
    "Displaying %d colors at the resolution you selected requires\n" \
    "%.2f megabytes of video memory. Please verify you have enough\n" \
    "memory and select the setting below that matches your hardware.\n" \
    "\n" \
    "Video Memory (Megabytes): <> 1/2  <> 1  <> 2  <> 3  <> 4")
/* Takes the same arguments in the same order as message 85, but words the case where a memory size
   has been stated and is too small. */
#define TXT_MEM_WARN_SHORT   CATMSG("86", \
    "Displaying %d colors at the resolution you selected requires\n" \
    "%.2f megabytes of video memory. This is more memory than you\n" \
    "have indicated is available.\n" \
    "\n" \
    "Select an entry with a lower resoultion or few colors.")
/* What the two chipset warnings have in common after their first lines. */
#define CHIP_WARNING_REST \
    "\n" \
    "Do confirm that selected chipset is compatible.\n" \
    "\n" \
    "Testing the display using the wrong chipset can leave\n" \
    "your display unreadable after the test which might\n" \
    "require you to reboot (restart) your computer to correct.\n" \
    "Using the wrong chipset setting could even damage\n" \
    "your hardware.\n" \
    "\n" \
    "Due to the lack of industry standards, auto-detection\n" \
    "might not always be accurate.\n" \
    "\n" \
    "Do you wish to continue with the test?"
/* Takes two strings, the selected chipset first and the detected one second. The shared tail must
   stay free of conversions, since a percent sign there would ask for an extra argument in both
   warnings. */
#define TXT_CHIP_MISMATCH    CATMSG("88", \
    "You selected the %s chipset but auto-detection\n" \
    "indicates you have a %s chipset.\n" \
    CHIP_WARNING_REST)
/* Takes only the selected chipset, as there is no detected name to show: probe_hardware() returns
   null when the card scan fails. */
#define TXT_CHIP_UNKNOWN     CATMSG("89", \
    "You selected the %s chipset but auto-detection\n" \
    "wasn't able to detect the chipset.\n" \
    CHIP_WARNING_REST)
/* Completes the nine inch labels that SIZE_COUNT - 1 calls for; its id lies outside the 31 to 38
   run of the others. */
#define TXT_IN_20            CATMSG("118", "20")
#define TXT_CM_50            CATMSG("119", "50")
/* By this point prepare() has already stored the generated path, so the caller still has a file to
   remove although the step failed. */
#define TXT_ERR_PREINSTALL   CATMSG("120", "Error Vendor's PREINSTALL command failed")
/* Texts of this layer that the Parts do not have. */
#define TXT_NO_BACKUP        CATMSG("240", \
    "This is the first configuration: there was none before it, so no\n" \
    "backup (Quorconfig.bak) was made.")
/* The layout of several outputs: what is wrong with one. */
#define TXT_LAY_NONE_ON      CATMSG("250", \
    "No output is switched on. Switch on at least one.")
#define TXT_LAY_NO_PRIMARY   CATMSG("251", \
    "No output is the primary one. Make one of the outputs that are on the primary.")
/* The single string has to name all the outputs concerned, already joined into one text. */
#define TXT_LAY_PRIMARIES    CATMSG("252", \
    "%s are all marked as the primary output; only one can be.")
#define TXT_LAY_PRIMARY_OFF  CATMSG("253", \
    "The primary output %s is switched off. Switch it on, or make another output the primary.")
#define TXT_LAY_NO_MODE      CATMSG("254", \
    "%s is switched on but has no mode. Choose a mode for it.")
#define TXT_LAY_MODE_UNLISTED CATMSG("255", \
    "%s does not offer the mode %dx%d. Choose one of the modes it offers.")
#define TXT_LAY_UNKNOWN_REF  CATMSG("256", \
    "%s is placed relative to %s, which is not connected. Place it relative to a connected output, or at a position.")
#define TXT_LAY_OFF_REF      CATMSG("257", \
    "%s is placed relative to %s, which is switched off. Place it relative to an output that is on, or at a position.")
#define TXT_LAY_SELF_REF     CATMSG("258", \
    "%s is placed relative to itself. Place it relative to another output, or at a position.")
/* The first string is the output that cannot be placed, the second the outputs that form the
   circle. */
#define TXT_LAY_CYCLE        CATMSG("259", \
    "%s cannot be placed: the placements of %s go round in a circle. Give one of them a position.")
#define TXT_LAY_NEGATIVE     CATMSG("260", \
    "The position of %s (%d, %d) is negative. A position starts at 0, 0 in the top left corner.")
/* Four ints: the width and height needed, then the largest width and height the board allows. */
#define TXT_LAY_TOO_BIG      CATMSG("261", \
    "Together the outputs take %dx%d pixels, but the board can show at most %dx%d. Choose smaller modes, or let outputs show the same picture.")
#define TXT_LAY_TOO_MANY     CATMSG("262", \
    "%d outputs are switched on, but the board can drive only %d at a time. Switch one off.")
#define TXT_LAY_TWICE        CATMSG("263", "%s is listed twice.")
/* Differs from message 259 in that the output need not be in the circle itself: with A and B
   placed relative to each other, C placed relative to A is the case worded here. */
#define TXT_LAY_CHAIN        CATMSG("265", \
    "%s cannot be placed, because %s, which it is placed relative to, cannot be placed.")
#define TXT_LAY_BAD_ITEM     CATMSG("264", \
    "Screen %d of the configuration has a setting that is not understood and is left out: %s")

/* The monitor, as its EDID describes it. */
#define TXT_MON_DETECTED     CATMSG("121", "Monitor Detected:")
/* The inches need a double, unlike the two ints before them; 23.8 prints as 24. */
#define TXT_MON_SIZE_CM      CATMSG("122", "%d x %d cm (%.0f in)")
#define TXT_MON_PREFERRED    CATMSG("123", "preferred mode %dx%d at %d Hz")
#define TXT_NO_MONITOR       CATMSG("124", "Unable to detect the monitor")
/* What the monitor-mode warnings have in common after their first lines. */
#define MONITOR_WARNING_REST \
    "\n" \
    "\n" \
    "Its EDID lists the modes it can show, and this is not one of them.\n" \
    "During the test the screen may stay dark or unreadable, or the\n" \
    "monitor may show a message of its own, until the test ends.\n" \
    "\n" \
    "Choose a mode the monitor lists, or click 'Continue' to test anyway."
/* The rate is a string here, while message 123 takes it as an int, so the caller must format it
   first. */
#define TXT_MON_CANNOT_RATE  CATMSG("125", \
    "The monitor reports that it cannot show %dx%d at %s Hz." \
    MONITOR_WARNING_REST)
#define TXT_MON_CANNOT_SIZE  CATMSG("126", \
    "The monitor reports that it cannot show %dx%d." \
    MONITOR_WARNING_REST)

/* No folder at the X home: what to do about it, in one line. */
#define TXT_NO_XHOME         CATMSG("241", \
    "There is no X home at %s: set QUORHOME to the folder that holds lib/display/VendorInfo " \
    "and defaults/Quorconfig (for example QUORHOME=/srv/xhome dpytune).")

#endif
