/*
 * The rules that the window and the text front end share, below both and
 * free of any toolkit: the monitor sizes and their conversions, the texts
 * of the mode and vendor lists, the board order and the detected choices,
 * the video-memory rule and its warning, the edit state, the probe at
 * start-up, the monitor's line, size and warning, the current
 * configuration, the Save sequence with the vendor's commands and the
 * backup, the mode test with its confirmation, the going back to the
 * standard VGA file or to the backup, and the privilege check.
 */
#ifndef DPY_SETUP_H
#define DPY_SETUP_H

#include <cstdarg>
#include <string>
#include <vector>
#include <sys/types.h>

#include "common.h"
#include "modeshow.h"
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
/* The text of checked_format(id) with the arguments, whole ("" when the
 * format gives nothing). */
std::string formatted(const char *id, ...);
std::string vformatted(const char *id, va_list ap);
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

/* Columns a text in the locale's character set takes on a terminal or in
 * a fixed font; a byte the locale cannot read counts as one. */
int columns(const std::string &text);
/* The text padded with blanks to width columns; never cut. */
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
/* 1 when the mode needs more than mem_choice KB, else 0. */
int check_memory(const ModeEntry *m, int mem_choice);
/* Whether the entry's display module needs to be told the video memory:
 * false for one that manages its own (the kernel's mode setting), for
 * which nothing asks or warns about memory. */
bool asks_memory(const VendorEntry *v);
/* The sizes one may state, in KB, ascending: the listed ones, and the
 * probe's and the configuration's own when they are larger. */
std::vector<int> memory_sizes(int detected_kb, int configured_kb);
/* The label of a size: the listed labels, else megabytes ("8") or, below
 * one, kilobytes ("256 KB"). */
std::string memory_label(int kb);
/* The memory shown at start-up: the detected size, proposed (*changed when
 * the configuration states another of the sizes); after a failed probe the
 * configured one, and no change.  0 when that is none of the sizes. */
int start_memory(const std::vector<int> &sizes, int configured_kb, int detected_kb,
                 bool *changed);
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
/* Index of the entry of the configuration read: the first whose vendor
 * and configfile are gstate's.  A standard VGA configuration (its block
 * ends before its configfile line) is the first standard VGA entry of its
 * vendor.  -1 when none is. */
int match_vendor_entry(VendorEntry **vendors, int count);

/* ---- the board lists ---- */

/* Every entry in list order (by list line), and the detected choices:
 * those that suit the chip, in the same order. */
std::vector<int> board_order(VendorEntry **vendors, int count);
std::vector<int> detected_boards(VendorEntry **vendors, int count, const char *chip);
/* Where the detected choices stand on an entry: the position of the line
 * of vendor_index, else (found false) the last standard VGA entry, else
 * the first.  Position and entry are -1 for an empty list. */
struct DetectedPick {
    int pos;
    int index;
    bool found;
};
DetectedPick pick_detected(VendorEntry **vendors, const std::vector<int> &detected,
                           int vendor_index);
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
 * with the given options (asking for confirmation when options.confirm is
 * set; it then counts only when it ran to its end and was confirmed, and
 * without confirm whatever its outcome) or the vendor's own test command
 * (which counts whatever its outcome). */
TestOutcome run_test(const char *generated, int vendor_index, const ModeTestOptions &options);

/* Removes a generated file. */
void remove_generated(const char *path);

/* ---- going back, on disk ---- */

/* The installed file becomes the backup and the standard VGA file
 * ("Quorconfig.ini") is put in its place.  Without an installed file the
 * old backup stays.  False, with nothing changed and *error saying why,
 * when the standard VGA file cannot be read or a copy fails. */
bool restore_standard_vga(std::string *error);
/* The installed file is the standard VGA file, byte for byte (as a
 * restore leaves it). */
bool standard_vga_installed(void);
/* The backup ("Quorconfig.bak") and the installed file trade places, in
 * one step or through a journal that the next run reads to finish or undo
 * a swap cut short.  False, with nothing changed and *error saying why,
 * when there is no backup or the swap cannot be made. */
bool restore_backup(std::string *error);
/* Settles a swap of the installed file and its backup that was cut short,
 * and removes the new files of ours that a killed run left in the X home.
 * read_configuration does it first. */
void tidy_x_home();
/* Empty when the X home (envp) is a folder; else the line that says where
 * it was looked for and how to name another. */
std::string missing_x_home();

/* ---- the edit state ---- */

/* Whether the choice shown differs from the installed configuration, needs
 * a test before a save, and is saved.  Only the transitions write it; a
 * view-only session never leaves its first state. */
struct EditState {
    int changed = 0;    /* anything differs from what was read */
    int tested = 1;     /* no test is needed before a save */
    int saved = 1;      /* nothing unsaved */
    bool editable = true;

    /* What was read: nothing to test or save; nothing readable, all
     * (while editable). */
    void loaded(bool readable);
    /* No changes allowed: nothing to test or save, ever. */
    void view_only();
    /* The size or the memory (or a proposal of the program): unsaved. */
    void edited();
    /* Another board or mode: unsaved and untested. */
    void new_choice();
    /* The standard VGA settings shown: they need no test. */
    void standard_vga();
    /* A test ended; it counts or it leaves the choice untested. */
    void test_ended(bool counts);
    void saved_now();
    /* Leaving asks whether to save first. */
    bool unsaved() const { return changed && !saved; }
};

/* ---- start-up ---- */

/* The probe, once: sets memsize (-1 when the probe failed) and returns the
 * chip name the lists and warnings go by (the coprocessor's, else the
 * chipset's; null when the probe failed).  Reads the monitor's EDID too. */
const char *probe_hardware(void);
/* Whether changes are allowed: the privilege command's answer (or the
 * setting that ignores it), on a local display (or one allowed remotely). */
bool may_edit(bool privileged, bool ignore_priv_check, bool local, bool remote_edit);

/* ---- the monitor ---- */

/* Reads every output once, the monitor's EDID among them, for the monitor
 * line and the layout's connected outputs (probe_hardware does it). */
void probe_monitor_once(void);
bool monitor_detected(void);
/* The "Monitor Detected" line's text: name, size and preferred mode, or
 * text 124. */
std::string monitor_detected_text(void);
/* The monitor's size in whole inches, for a configuration that states
 * none; false without a detected size. */
bool detected_monitor_size(int unit, MonitorSize *size);
/* The warning for a mode the detected monitor does not list; empty when
 * it lists it or no monitor was detected. */
std::string monitor_warning(const ModeEntry *m);
/* The detected-hardware line: detected_chip(), or, for a generic VGA with
 * one PCI display device, "Generic VGA" and that device's name, in the
 * character set given (what it lacks transliterated). */
std::string detected_chip_line(const char *chip, const std::string &charset);
/* UTF-8 text in another character set, transliterated where it must. */
std::string recode(const std::string &utf8, const std::string &charset);

/* ---- privilege ---- */

/* The privilege command through the shell, started; and its answer: 1
 * when it ended with status 0. */
pid_t start_privilege_check(const char *command);
int finish_privilege_check(pid_t pid);

} // namespace setup

/* The privilege command of this build (status 0 allows changes). */
extern "C" char DtPrivCheckCommand[];

#endif
