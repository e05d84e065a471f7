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
#define TXT_CM_36            CATMSG("42", "36")
#define TXT_CM_38            CATMSG("43", "38")
#define TXT_CM_41            CATMSG("44", "41")
#define TXT_CM_43            CATMSG("45", "43")
#define TXT_CM_46            CATMSG("46", "46")
#define TXT_CM_53            CATMSG("47", "53")
#define TXT_OTHER            CATMSG("48", "Other")
#define TXT_MEM_HALF         CATMSG("64", "1/2")
#define TXT_MEM_1            CATMSG("65", "1")
#define TXT_MEM_2            CATMSG("66", "2")
#define TXT_MEM_3            CATMSG("67", "3")
#define TXT_MEM_4            CATMSG("68", "4")
#define TXT_ERR_GENERATE     CATMSG("69", "Error generating configuration file")
#define TXT_ERR_OPEN_CONFIG  CATMSG("70", "Cannot open Quorconfig file:")
#define TXT_ERR_READ_CONFIG  CATMSG("71", "Cannot read Quorconfig file:")
#define TXT_ERR_POSTINSTALL  CATMSG("72", "Error Vendor's POSTINSTALL command failed")
#define TXT_EXIT_UNSAVED     CATMSG("77", \
    "You have not saved the changes to your Video Screenwright.\n" \
    "\n" \
    "Do you want to save your changes before exiting?")
#define TXT_LOGOUT           CATMSG("78", \
    "Your changes will not take effect until you logout.")
#define TXT_MEM_WARN_NONE    CATMSG("85", \
    "Displaying %d colors at the resolution you selected requires\n" \
    "%.2f megabytes of video memory. Please verify you have enough\n" \
    "memory and select the setting below that matches your hardware.\n" \
    "\n" \
    "Video Memory (Megabytes): <> 1/2  <> 1  <> 2  <> 3  <> 4")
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
#define TXT_CHIP_MISMATCH    CATMSG("88", \
    "You selected the %s chipset but auto-detection\n" \
    "indicates you have a %s chipset.\n" \
    CHIP_WARNING_REST)
#define TXT_CHIP_UNKNOWN     CATMSG("89", \
    "You selected the %s chipset but auto-detection\n" \
    "wasn't able to detect the chipset.\n" \
    CHIP_WARNING_REST)
#define TXT_IN_20            CATMSG("118", "20")
#define TXT_CM_50            CATMSG("119", "50")
#define TXT_ERR_PREINSTALL   CATMSG("120", "Error Vendor's PREINSTALL command failed")
/* No folder at the X home: what to do about it, in one line. */
#define TXT_NO_XHOME         CATMSG("160", \
    "There is no X home at %s: set QUORHOME to the folder that holds lib/display/VendorInfo " \
    "and defaults/Quorconfig (for example QUORHOME=/srv/xhome dpytune).")

#endif
