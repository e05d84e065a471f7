/*
 * The rules that the window and the text front end share, below both and
 * free of any toolkit: the monitor sizes and their conversions, the texts
 * of the mode and vendor lists, the video-memory rule and its warning, the
 * current configuration, the Save sequence with the vendor's commands and
 * the backup, the mode test with its confirmation, the going back to the
 * standard VGA file or to the backup, and the privilege check.
 */
#ifndef DPY_SETUP_H
#define DPY_SETUP_H

#include <string>
#include <vector>
#include <sys/types.h>

#include "common.h"
#include "vconfig.h"
#include "setupmsg.h"

enum { UNIT_INCH = 1, UNIT_CM = 2 };
enum { SIZE_OTHER = 9, SIZE_COUNT = 10 };  /* 0-8 a listed size, 9 "Other" */
enum { MEM_OPTIONS = 5 };

/* The size lists, position by position: message ids of the labels. */
extern const char *const monitor_size_inch[SIZE_COUNT];
extern const char *const monitor_size_cm[SIZE_COUNT];
/* The listed diagonals in inches, and the width by height in whole inches
 * that the configuration file records for each. */
extern const int inch_choices[SIZE_COUNT - 1];
extern const char *const conversions[SIZE_COUNT - 1];

/* The video-memory sizes one may state, in KB, and their labels' ids. */
extern const int mem_kilobytes[MEM_OPTIONS];
extern const char *const mem_labels[MEM_OPTIONS];

/* 1 once the selected entry's pre-install command has run; the front ends
 * clear it when another entry's modes are shown. */
extern int pre_install_has_been_run;

/* Colours of a frame-buffer depth (depth 32 shows those of 24). */
int ColorCount(int depth);
/* A vendor command through the shell: 1 when there was nothing to run
 * (null, "NONE", "builtin") or it succeeded, 0 when it failed. */
int process_command(const char *cmd);

namespace setup {

/* ---- texts ---- */

/* The catalog text of a CATMSG id ("dpytune" catalog), or its default.
 * Valid for the whole run. */
const char *text(const char *id);
/* text() of a printf format when it takes the same conversions as the
 * default, else the default: a translation cannot break the arguments. */
const char *checked_format(const char *id);
/* Goes before the lines of failures that are not catalog texts. */
extern const char *program_name;

/* ---- monitor size ---- */

/* The width and height in whole inches of a listed position (0-8). */
int listed_width(int pos);
int listed_height(int pos);
/* Whole inches to centimetres and back, rounded. */
int to_cm(int inches);
int to_inches(int cm);
/* A typed width or height is held to 4-118 inches or 10-300 cm. */
int size_min(int unit);
int size_max(int unit);
int clamp_size(int unit, int value);
/* The list position of a configured size in inches ("Other" when it is
 * none of the listed ones). */
int size_choice_of(double width_in, double height_in);
/* A configured width or height (inches) in the unit, truncated. */
int configured_size(double inches, int unit);

struct MonitorSize {
    int choice;     /* 0-8, or SIZE_OTHER */
    int unit;       /* UNIT_INCH, UNIT_CM */
    int width;      /* in the unit: typed, or derived from the choice */
    int height;
};
/* The size for the configuration file, in whole inches. */
void file_size(const MonitorSize &size, int *width_in, int *height_in);
/* The size of a listed position in a unit. */
MonitorSize listed_size(int pos, int unit);
/* The label of a size-list position in a unit. */
const char *size_label(int pos, int unit);

/* ---- modes ---- */

/* The text padded with blanks to width; never cut. */
std::string pad(const std::string &text, int width);
/* "%dx%d" of the mode. */
std::string resolution_text(const ModeEntry *m);
/* The monitor, and ", <rate>Hz" when the mode has a rate. */
std::string monitor_text(const ModeEntry *m);
/* The mode's rate as a number, 0 without one. */
double mode_rate(const ModeEntry *m);
/* The first mode that is the current configuration's (gstate and the
 * first screen slot's rate), else 0. */
int configured_mode(ModeEntry **modes, int count);

/* The lines of a mode list: model, resolution and monitor each padded to
 * its column's width + 2, then the colours.  The columns start at the
 * given widths and widen to their longest text. */
struct ModeLines {
    int widths[3];
    bool widened;
    std::vector<std::string> lines;
};
ModeLines mode_lines(ModeEntry **modes, int count, const int widths[3]);
/* The column titles (a leading blank) and the line of an empty list. */
std::string mode_header(const int widths[3]);
std::string mode_placeholder(const int widths[3]);
/* Lengths of the first three column titles. */
void mode_title_widths(int widths[3]);

/* ---- video memory ---- */

/* Bytes of frame buffer the mode needs. */
int mem_needed(const ModeEntry *m);
/* 1 when the mode needs more than mem_choice KB, 0 when not, 4 for a mode
 * wider than 1280 pixels (never reported). */
int check_memory(const ModeEntry *m, int mem_choice);
/* The warning for a mode that check_memory reports (message 85 while no
 * size is stated, else 86). */
std::string memory_warning(const ModeEntry *m, int mem_choice);
/* Row of a size in mem_kilobytes, -1 when it is none of them. */
int mem_row(int kb);
/* What the probe found, as the window's detected lines show it. */
std::string detected_chip(const char *chip);
std::string detected_memory(int kb);

/* ---- vendor entries ---- */

bool is_stdvga(const VendorEntry *v);
/* The entry suits the detected chip: its chipset fits, or it is the
 * standard VGA.  These are the detected choices. */
bool suits_chip(VendorEntry **vendors, int index, const char *chip);
/* Index of the first entry whose vendor and configfile are gstate's; -1. */
int match_vendor_entry(VendorEntry **vendors, int count);
/* Builds every entry's list_line (vendor and chipset padded to their
 * longest + 2, then the description); returns the two widths and the
 * heading over the lines. */
struct VendorColumns {
    int widths[2];
    std::string header;
};
VendorColumns make_list_lines(VendorEntry **vendors, int count);
/* The warning before a test with a chipset that does not suit (88, 89). */
std::string chipset_warning(const VendorEntry *v, const char *chip);

/* ---- the current configuration ---- */

/* Reads <X home>/<name> in window mode into the screen slots and gstate.
 * 1, or -1 after the line of message 70 or 71 on standard output. */
int read_configuration(const char *name);

/* ---- test and save ---- */

/* One choice of board, mode, monitor size and memory. */
struct Choice {
    int vendor_index;
    int mode_index;
    MonitorSize size;
    int mem_choice;     /* KB, 0 when none is stated */
};

/* Writes the configuration for the choice (make_configfile, with the
 * memory choice and the size in inches): its path, or null after
 * message 69 on standard error. */
char *generate(VendorEntry **vendors, ModeEntry **modes, const Choice &c);

enum class Step {
    done,
    no_file,    /* the file could not be generated (reported once) */
    failed,     /* a vendor command or the install failed (reported): the
                   program must end with status 1 */
};
/* The first steps of a test and of a save: generate the file (*generated
 * gets the result) and run the entry's pre-install command once. */
Step prepare(const Choice &c, char **generated);
/* Save: prepare; the backup of the installed file, the new file and the
 * font server's configuration with its new order, each made whole beside
 * its target; the post-install command; then each put in its place.
 * Without an installed file there is no backup to make (*backed_up, when
 * given, says whether one was made). */
Step save(const Choice &c, char **generated, bool *backed_up = nullptr);

struct TestOutcome {
    bool builtin;       /* the built-in mode test ran (else the vendor's) */
    int status;         /* testmode's result (1 a complete test) */
    bool confirmed;     /* the user confirmed on the test screen */
    bool counts;        /* the settings now count as tested */
};
/* Runs the entry's test on the generated file: the built-in mode test
 * (asking for confirmation when confirm is set; it then counts only when
 * it ran to its end and was confirmed, and without confirm whatever its
 * outcome) or the vendor's own test command (which counts whatever its
 * outcome). */
TestOutcome run_test(const char *generated, int vendor_index, bool confirm);

/* Removes a generated file. */
void remove_generated(const char *path);

/* ---- going back, on disk ---- */

/* The installed file becomes the backup and the standard VGA file
 * ("Quorconfig.ini") is put in its place.  Without an installed file the
 * old backup stays.  False, with nothing changed and *error saying why,
 * when the standard VGA file cannot be read or a copy fails. */
bool restore_standard_vga(std::string *error);
/* The backup ("Quorconfig.bak") and the installed file trade places, in
 * one step or through a journal that the next run reads to finish or undo
 * a swap cut short.  False, with nothing changed and *error saying why,
 * when there is no backup or the swap cannot be made. */
bool restore_backup(std::string *error);
/* Settles a swap of the installed file and its backup that was cut short,
 * and removes the new files of ours that a killed run left in the X home.
 * read_configuration does it first. */
void tidy_x_home();

/* ---- privilege ---- */

/* The privilege command through the shell, started; and its answer: 1
 * when it ended with status 0. */
pid_t start_privilege_check(const char *command);
int finish_privilege_check(pid_t pid);

} // namespace setup

/* The privilege command of this build (status 0 allows changes). */
extern "C" char DtPrivCheckCommand[];

#endif
