/*
 * Texts of the setup window: each is a catalog number, a NUL and the
 * compiled-in default, in the form ggt() expects ("id\0default").  The
 * number and the default are split into two literals so that a default
 * starting with a digit cannot run into the NUL as an octal escape.
 */
#ifndef DPYTUNE_VGAMSG_H
#define DPYTUNE_VGAMSG_H

#define CATMSG(id, text) id "\0" text

#define TXT_TITLE            CATMSG("1", "Screenwright")
#define TXT_TITLE_TEST       CATMSG("3", "Screenwright: Test")
#define TXT_TITLE_SAVE       CATMSG("4", "Screenwright: Save")
#define TXT_TITLE_CANCEL     CATMSG("5", "Screenwright: Cancel")
#define TXT_VIEW             CATMSG("6", "View:")
#define TXT_VIEW_MNE         CATMSG("7", "V")
#define TXT_HELP             CATMSG("8", "Help")
#define TXT_HELP_MNE         CATMSG("9", "H")
#define TXT_CANCEL_MNE       CATMSG("10", "C")
#define TXT_ALL_CHOICES      CATMSG("11", "All Choices")
#define TXT_ALL_CHOICES_MNE  CATMSG("12", "A")
#define TXT_DETECTED         CATMSG("13", "Detected Choices")
#define TXT_DETECTED_MNE     CATMSG("14", "D")
#define TXT_HDR_VENDOR       CATMSG("15", "Vendor")
#define TXT_HDR_CHIPSET      CATMSG("16", "Chipset")
#define TXT_HDR_DESCRIPTION  CATMSG("17", "Description")
#define TXT_HW_DETECTED      CATMSG("18", "Hardware Detected:")
#define TXT_CHIPSET_WORD     CATMSG("19", "chipset")
#define TXT_NO_CARD          CATMSG("20", "Cannot detect type of video card installed.")
#define TXT_MEM_CAPTION      CATMSG("21", "Video Memory (Megabytes):")
#define TXT_MEM_DETECTED     CATMSG("22", "Video Memory Detected:")
#define TXT_NO_MEM           CATMSG("23", "Unable to detect memory size")
#define TXT_MEGABYTES        CATMSG("24", "Megabytes")
#define TXT_HDR_MODEL        CATMSG("25", "Model")
#define TXT_HDR_RESOLUTION   CATMSG("26", "Resolution")
#define TXT_HDR_MONITOR      CATMSG("27", "Monitor")
#define TXT_HDR_COLORS       CATMSG("28", "Colors")
#define TXT_MON_SIZE         CATMSG("29", "Monitor Size:")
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
#define TXT_WIDTH            CATMSG("49", "Width")
#define TXT_HEIGHT           CATMSG("50", "Height")
#define TXT_TEST             CATMSG("51", "Test")
#define TXT_TEST_MNE         CATMSG("52", "T")
#define TXT_SAVE             CATMSG("53", "Save")
#define TXT_SAVE_MNE         CATMSG("54", "S")
#define TXT_STDVGA           CATMSG("55", "Standard VGA")
#define TXT_STDVGA_MNE       CATMSG("56", "a")
#define TXT_RESET            CATMSG("57", "Reset")
#define TXT_RESET_MNE        CATMSG("58", "R")
#define TXT_OK               CATMSG("59", "OK")
#define TXT_CANCEL           CATMSG("60", "Cancel")
#define TXT_YES              CATMSG("61", "Yes")
#define TXT_NO               CATMSG("62", "No")
#define TXT_CONTINUE         CATMSG("63", "Continue")
#define TXT_MEM_HALF         CATMSG("64", "1/2")
#define TXT_MEM_1            CATMSG("65", "1")
#define TXT_MEM_2            CATMSG("66", "2")
#define TXT_MEM_3            CATMSG("67", "3")
#define TXT_MEM_4            CATMSG("68", "4")
#define TXT_ERR_GENERATE     CATMSG("69", "Error generating configuration file")
#define TXT_ERR_OPEN_CONFIG  CATMSG("70", "Cannot open Quorconfig file:")
#define TXT_ERR_READ_CONFIG  CATMSG("71", "Cannot read Quorconfig file:")
#define TXT_ERR_POSTINSTALL  CATMSG("72", "Error Vendor's POSTINSTALL command failed")
#define TXT_SAVE_AFTER_TEST  CATMSG("76", \
    "If the test pattern just displayed appeared normal then\n" \
    "you may save the new settings. Otherwise you should\n" \
    "click 'Cancel' and select a different set of options.")
#define TXT_EXIT_UNSAVED     CATMSG("77", \
    "You have not saved the changes to your Video Screenwright.\n" \
    "\n" \
    "Do you want to save your changes before exiting?")
#define TXT_LOGOUT           CATMSG("78", \
    "Your changes will not take effect until you logout.")
#define TXT_NO_MODE_FILE     CATMSG("79", \
    "You do not have the mode information file for the selected vendor.\n" \
    "\n" \
    "Please install the required files before running Video Screenwright program.")
#define TXT_TEST_NOT_DONE    CATMSG("84", \
    "It is recommended that you test your settings\n" \
    "before saving them. Click `Test' to test these\n" \
    "settings now or `Save' to save without testing.")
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
#define TXT_TEST_WARNING     CATMSG("87", \
    "When you click the 'Continue' below, a Test Pattern will be displayed.\n" \
    "If the pattern and the text appear normal then the new video board\n" \
    "settings may be used. If not, then you must choose a different set\n" \
    "of options in the Video Screenwright window.\n" \
    "\n" \
    "                       * WARNING *\n" \
    "\n" \
    "If you have selected settings that are incompatible with your\n" \
    "hardware. (e.g. you selected the wrong vendor) you might not be\n" \
    "able to read the display after ending the test or might even damage\n" \
    "your hardware.\n" \
    "\n" \
    "If you cannot read your display after ending the test, press the\n" \
    "<Ctrl>, <Alt> and x keys at the same time to exit the desktop. If\n" \
    "you still cannot read your display after this then you must reboot\n" \
    "(restart) your computer to reset the display. Be sure to warn any\n" \
    "other users of your system before rebooting. You can reboot your\n" \
    "computer by pressing the <Ctrl> <Alt> and <Del> keys at the same\n" \
    "time.\n" \
    "\n" \
    "Click 'Continue' now to begin the test.")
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
#define TXT_HELP_VIEW        CATMSG("90", \
    "Detected Choices restricts vendor/chipset choices to those appropriate for the hardware detected. All Choices includes all supported vendor/chipset combinations.")
#define TXT_HELP_VENDOR      CATMSG("91", \
    "Vendor is the brand or make of your graphics card. Chipset is the model of its graphics processor (sometimes called the graphics controller or accelerator). Standard VGA works with all makes and models but at low resolution only.")
#define TXT_HELP_MEMORY      CATMSG("92", \
    "Video Memory is the amount of memory on your graphics card.")
#define TXT_HELP_MODE        CATMSG("93", \
    "Model is the model of your graphics card. Resolution indicates how much detail you can display. Monitor type may include horizontal and vertical frequencies in KHz and Hz respectively. Check your monitor manual to see what resolutions and frequencies it supports. Colors is the maximum number of different colors you can display.")
#define TXT_HELP_SIZE        CATMSG("94", \
    "Monitor size is the diagonal length of your screen.  Select `Other' if your size is not in the list or if your screen is higher than it is wide.")
#define TXT_HELP_INCH        CATMSG("95", \
    "`in' indicates your monitor size is specified in inches.")
#define TXT_HELP_CM          CATMSG("96", \
    "`cm' indicates your monitor size is specified in centimeters.")
#define TXT_HELP_WIDTH       CATMSG("97", "Enter the width of your monitor.")
#define TXT_HELP_HEIGHT      CATMSG("98", "Enter the height of your monitor.")
#define TXT_HELP_TEST        CATMSG("99", \
    "Test checks if your settings work with your hardware.")
#define TXT_HELP_SAVE        CATMSG("100", "Save accepts your new settings.")
#define TXT_HELP_STDVGA      CATMSG("101", \
    "Standard VGA restores your settings to values guaranteed to work with all hardware. Standard VGA is low resolution and only displays 16 colors.")
#define TXT_HELP_RESET       CATMSG("102", \
    "Reset restores your settings to the last saved values.")
#define TXT_HELP_CANCEL      CATMSG("103", "Cancel closes this window.")
#define TXT_HELP_HELP        CATMSG("104", \
    "Help provides additional information about using Screenwright.")
#define TXT_ERR_SELECTION    CATMSG("105", "Cannot own selection")
#define TXT_WIDTH_MNE        CATMSG("106", "W")
#define TXT_HEIGHT_MNE       CATMSG("107", "e")
#define TXT_INCH_MNE         CATMSG("108", "i")
#define TXT_CM_MNE           CATMSG("109", "m")
#define TXT_MON_SIZE_MNE     CATMSG("110", "z")
#define TXT_VENDOR_MNE       CATMSG("111", "n")
#define TXT_MODE_MNE         CATMSG("112", "o")
#define TXT_MEM_MNE          CATMSG("113", "d")
#define TXT_OK_MNE           CATMSG("114", "O")
#define TXT_YES_MNE          CATMSG("115", "Y")
#define TXT_NO_MNE           CATMSG("116", "N")
#define TXT_CONTINUE_MNE     CATMSG("117", "o")
#define TXT_IN_20            CATMSG("118", "20")
#define TXT_CM_50            CATMSG("119", "50")
#define TXT_ERR_PREINSTALL   CATMSG("120", "Error Vendor's PREINSTALL command failed")
/* The monitor, as its EDID describes it. */
#define TXT_MON_DETECTED     CATMSG("121", "Monitor Detected:")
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
#define TXT_MON_CANNOT_RATE  CATMSG("125", \
    "The monitor reports that it cannot show %dx%d at %s Hz." \
    MONITOR_WARNING_REST)
#define TXT_MON_CANNOT_SIZE  CATMSG("126", \
    "The monitor reports that it cannot show %dx%d." \
    MONITOR_WARNING_REST)

#endif
