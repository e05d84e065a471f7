/*
 * Texts of the setup window, written with CATMSG as ggt() expects them
 * (see setupmsg.h).
 */
#ifndef DPYTUNE_VGAMSG_H
#define DPYTUNE_VGAMSG_H

/* CATMSG, and the texts the text front end shares with the window. */
#include "setupmsg.h"

/* Supplies the wording of the setup window: titles, labels, mnemonics, help sentences, test
   messages and the usage text. Each macro hands CATMSG a message number, as a string, and the
   English text; ggt() in window.cc then fetches the text to show. A label and its mnemonic are
   separate messages, which SetMnemonic() brings together on a widget. The numbers neither run on
   nor follow the groups, so a new message needs one that no other message uses. Only TXT_USAGE
   holds printf conversions, three %s, whose count and order a translation must keep. */
#define TXT_TITLE            CATMSG("1", "Screenwright")
#define TXT_TITLE_TEST       CATMSG("3", "Screenwright: Test")
#define TXT_TITLE_SAVE       CATMSG("4", "Screenwright: Save")
#define TXT_TITLE_CANCEL     CATMSG("5", "Screenwright: Cancel")
#define TXT_VIEW             CATMSG("6", "View:")
/* A mnemonic has to be a keysym name, because MnemonicKeysym() passes the whole string to
   XStringToKeysym(): "V" gives the keysym V, while a string that names no keysym gives NoSymbol.
   Motif underlines the first character of the label that matches exactly, case included, here the
   V of "View:". */
#define TXT_VIEW_MNE         CATMSG("7", "V")
#define TXT_HELP             CATMSG("8", "Help")
#define TXT_HELP_MNE         CATMSG("9", "H")
/* Pairs go by macro name and not by number: the label for this one is TXT_CANCEL, message 60. */
#define TXT_CANCEL_MNE       CATMSG("10", "C")
#define TXT_ALL_CHOICES      CATMSG("11", "All Choices")
#define TXT_ALL_CHOICES_MNE  CATMSG("12", "A")
#define TXT_DETECTED         CATMSG("13", "Detected Choices")
#define TXT_DETECTED_MNE     CATMSG("14", "D")
#define TXT_MEM_CAPTION      CATMSG("21", "Video Memory (Megabytes):")
#define TXT_MON_SIZE         CATMSG("29", "Monitor Size:")
#define TXT_WIDTH            CATMSG("49", "Width")
#define TXT_HEIGHT           CATMSG("50", "Height")
#define TXT_TEST             CATMSG("51", "Test")
#define TXT_TEST_MNE         CATMSG("52", "T")
#define TXT_SAVE             CATMSG("53", "Save")
#define TXT_SAVE_MNE         CATMSG("54", "S")
#define TXT_STDVGA           CATMSG("55", "Standard VGA")
/* The lower case matters: "a" marks the third letter of "Standard", while "A" would mark the last
   letter of "VGA". S is already the mnemonic of Save. */
#define TXT_STDVGA_MNE       CATMSG("56", "a")
#define TXT_RESET            CATMSG("57", "Reset")
#define TXT_RESET_MNE        CATMSG("58", "R")
#define TXT_OK               CATMSG("59", "OK")
#define TXT_CANCEL           CATMSG("60", "Cancel")
#define TXT_YES              CATMSG("61", "Yes")
#define TXT_NO               CATMSG("62", "No")
#define TXT_CONTINUE         CATMSG("63", "Continue")
/* The lines are broken by hand with \n, so a reworded text needs its breaks set again. 'Cancel'
   repeats TXT_CANCEL and must change along with it. */
#define TXT_SAVE_AFTER_TEST  CATMSG("76", \
    "If the test pattern just displayed appeared normal then\n" \
    "you may save the new settings. Otherwise you should\n" \
    "click 'Cancel' and select a different set of options.")
#define TXT_NO_MODE_FILE     CATMSG("79", \
    "You do not have the mode information file for the selected vendor.\n" \
    "\n" \
    "Please install the required files before running Video Screenwright program.")
/* The quoted names repeat TXT_TEST and TXT_SAVE; if a button is renamed, or translated
   differently, this text has to follow. */
#define TXT_TEST_NOT_DONE    CATMSG("84", \
    "It is recommended that you test your settings\n" \
    "before saving them. Click `Test' to test these\n" \
    "settings now or `Save' to save without testing.")
/* What the test does on this system: the confirmation on the test
 * terminal and the automatic return (no key of the desktop, no reboot). */
#define TXT_TEST_WARNING     CATMSG("87", \
    "When you click 'Continue' below, the test switches to a free virtual\n" \
    "terminal and shows a test pattern with the resolution in a banner.\n" \
    "\n" \
    "Press Y (or Return) on that terminal when the pattern and its text look\n" \
    "right: the test ends at once and the settings count as tested.\n" \
    "\n" \
    "                       * WARNING *\n" \
    "\n" \
    "Settings that do not suit your hardware (for example the wrong vendor)\n" \
    "can leave the test screen dark or unreadable. Then just wait: after\n" \
    "15 seconds without Y the test ends by itself, the terminal returns to\n" \
    "text mode and this window comes back, with the settings still\n" \
    "untested. You need no other key and no restart.\n" \
    "\n" \
    "Click 'Continue' now to begin the test.")
/* The help texts from here to TXT_HELP_HELP hold no \n, unlike the messages above, so wrapping is
   left to whatever displays them. This one also repeats the wording of TXT_DETECTED and
   TXT_ALL_CHOICES. */
#define TXT_HELP_VIEW        CATMSG("90", \
    "Detected Choices restricts vendor/chipset choices to those appropriate for the hardware detected. All Choices includes all supported vendor/chipset combinations.")
#define TXT_HELP_VENDOR      CATMSG("91", \
    "Vendor is the brand or make of your graphics card. Chipset is the model of its graphics processor (sometimes called the graphics controller or accelerator). Standard VGA works with all makes and models but at low resolution only.")
#define TXT_HELP_MEMORY      CATMSG("92", \
    "Video Memory is the amount of memory on your graphics card.")
#define TXT_HELP_MODE        CATMSG("93", \
    "Model is the model of your graphics card. Resolution indicates how much detail you can display. Monitor type may include horizontal and vertical frequencies in KHz and Hz respectively. Check your monitor manual to see what resolutions and frequencies it supports. Colors is the maximum number of different colors you can display.")
/* The quoted `Other' must read exactly like the list entry it sends the user to. */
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
/* The second letter of "Height", as H is the mnemonic of Help. */
#define TXT_HEIGHT_MNE       CATMSG("107", "e")
#define TXT_INCH_MNE         CATMSG("108", "i")
/* The second letter of "cm", as C is the mnemonic of Cancel. */
#define TXT_CM_MNE           CATMSG("109", "m")
#define TXT_MON_SIZE_MNE     CATMSG("110", "z")
/* Not V, which View uses. */
#define TXT_VENDOR_MNE       CATMSG("111", "n")
#define TXT_MODE_MNE         CATMSG("112", "o")
/* Marks the d of "Video" in TXT_MEM_CAPTION; the V is again the one View uses. */
#define TXT_MEM_MNE          CATMSG("113", "d")
#define TXT_OK_MNE           CATMSG("114", "O")
#define TXT_YES_MNE          CATMSG("115", "Y")
#define TXT_NO_MNE           CATMSG("116", "N")
/* The second letter of "Continue", as C is the mnemonic of Cancel. */
#define TXT_CONTINUE_MNE     CATMSG("117", "o")
/* A test that counts only when the user saw it. */
#define TXT_TEST_UNCONFIRMED CATMSG("140", \
    "The test was not confirmed. The settings are still untested.")
/* Covers failures before a picture could appear. Like message 142, it ends by saying that the
   settings are still untested, so a failed test is not taken for a passed one. */
#define TXT_TEST_NO_START    CATMSG("141", \
    "The test did not complete: the test terminal or the configuration could not be opened, or the display module could not start. The settings are still untested.")
#define TXT_TEST_NO_MODULE   CATMSG("142", \
    "The test did not complete: the configuration holds no complete screen, or its display module could not be loaded. The settings are still untested.")
/* After a test the user confirmed, as the text front end says it. */
#define TXT_TEST_CONFIRMED   CATMSG("363", "The test was confirmed.")
/* dpytune --help: the program name, the default X home. */
#define TXT_USAGE            CATMSG("242", \
    "Usage: %s [-display DISPLAY] [-xrm 'Dpytune.RESOURCE: VALUE'] [X Toolkit options]\n" \
    "       %s --help | --version\n" \
    "\n" \
    "The setup window of the display configuration: board, mode, monitor size and\n" \
    "video memory, with a test on a virtual terminal and Save.  It works on the X\n" \
    "home named by QUORHOME (without it, %s).  Resources of class Dpytune; see\n" \
    "dpytune(1).\n")

#endif
