// Inside the mode test: the terminal, the module loader, the drawing
// primitives, the test pattern and the demos, and their globals.
#ifndef DPY_MODE_TEST_H
#define DPY_MODE_TEST_H

#include <signal.h>
#include <stdint.h>

#include "dm_interface.h"
#include "modeshow.h"

// ---- virtual terminal and signals ----
extern int condev;    // descriptor of the open test VT, -1 when none
extern int vtnum;     // the free VT openvt found
extern int old_vtnum; // the VT active before the test
extern int is_open;   // 1 while the test VT is open
// What the module's end_screen returned at the last closevt (SI_SUCCEED
// when there was none to call).
extern int end_screen_result;

int openvt(void);
int closevt(void);
[[noreturn]] void cleanexit(int status);
void alarmHandler(int sig);
void intHandler(int sig);
void Error(const char *text);
int ErrorF(const char *format, ...) __attribute__((format(printf, 1, 2)));

// ---- module loader ----
extern void *handle;
extern int dl_flag;
extern SIFlags *pflags;
extern SIFunctions *HWroutines;
// The module's optional DM_RestoreScreen, null when it has none.
extern DM_RestoreFunc volatile module_restore;

int LoadDisplayLibrary(char *name, DM_InitFunc *entry);
int UnloadDisplayLibrary(void);
// Calls the module's restore when a module is loaded and initialised;
// async-signal-safe.
void module_restore_async(void);

// ---- drawing primitives and colours ----
extern int32_t screenWidth, screenHeight, depth, colors;
extern int32_t blackPixel, whitePixel, redPixel, greenPixel, bluePixel;
extern int32_t steps, delta;
extern int32_t is_getcolormap_avail;

void screenInit(void);
void init_graphics(void);
void look_up_basic_colors(SIColor *entries, int count);
int is_basic_color(uint16_t v);
void set_fg(int32_t pixel);
void fill_rect(int x1, int y1, int x2, int y2);
void draw_line(int x1, int y1, int x2, int y2);
void load_color(int32_t pixel, int red, int green, int blue);
// The raster operation of the current state (3 copy, 6 exclusive or).
void set_rop(int32_t rop);
// Levels of one colour component of a direct visual.
inline int component_size(int32_t mask, int32_t shift)
{
    return static_cast<int>(static_cast<uint32_t>(mask) >> shift) + 1;
}

// ---- test pattern, banner and demos ----
extern const char glyph_map[17];
extern SIBitmap bmap;

void test_pattern(void);
void display_resoln(void);
void BitBltDemo(int W, int H, int n);
void LinesDemo(int W, int H, int n);
void ScrollDemo(int W, int H, int m);

// ---- the user's confirmation ----
// A line of prompt letters (the first 32 of letters, in upper case) centred
// on a black box 40 pixels high from top: grid squares row_height high, the
// letters' top at row glyph_top of their 32-pixel cell.  Nothing without
// the module's bitmaps.
void draw_letter_line(const char *letters, int top, int row_height, int glyph_top);
// The question "PRESS Y TO KEEP THIS MODE" below the banner.
void display_question(void);
// Reads the test terminal's keyboard for up to seconds: 1 when Y or Return
// came, else 0.
int wait_for_confirmation(int seconds);

// ---- several outputs ----
// The slots of the first blocks the module lit (the first always), into
// lit; their count.
int modeshow_lit_outputs(int blocks, int lit[SI_MAX_SCREENS]);
// Points pSIScreen, pflags and HWroutines at that slot.
void modeshow_use_output(int slot);
// The output's name (the slot's output_name) above the banner.
void display_output_name(void);

// ---- watchdog over calls into the module ----
// Each call into the display module is timed on its own; one that has not
// returned after 10 seconds restores the console and ends the program.
// The same happens when the whole test outlasts its limit.
void watchdog_start(void);
void watchdog_stop(void);
// From now on the test has that many seconds; 0 lifts the limit.
void watchdog_set_limit(int seconds);
extern volatile int watchdog_in_call;
extern volatile unsigned watchdog_seq;
struct ModuleCall {
    ModuleCall()
    {
        watchdog_seq = watchdog_seq + 1;
        watchdog_in_call = 1;
    }
    ~ModuleCall() { watchdog_in_call = 0; }
};

// On the ways out that end the program from a signal handler: the
// module's own restore, then text mode and automatic switching.  Each step
// is done once even when another signal arrives during it.
void restore_console_async(void);
// What the fatal-signal handlers block: every fatal signal and SIGINT.
void fatal_signal_mask(sigset_t *set);
// The fatal signals' handler: the first one ends the program through
// fatal_signal_exit; one sent while it is ending is dropped.
void fatal_signal(int sig, const siginfo_t *info);
// Restores the console, says in one line on standard error which signal
// ended the program (and whether it came during a call into the module),
// and ends it by that signal.
[[noreturn]] void fatal_signal_exit(int sig);
// Restores the console, prints "<program>: <what> within <seconds>
// seconds; console restored" and ends the program with status 255.
[[noreturn]] void end_with_message(const char *what, int seconds);

#endif
