/*
 * The X server configuration file as read and written: the screen record
 * handed to display modules, the screen slots, the current configuration's
 * identity, and the font-path adjustment.  Layout contract: see common.h
 * (natural x86-64 layout of the field order below).
 */
#ifndef DPY_VCONFIG_H
#define DPY_VCONFIG_H

#include <stdio.h>
#include "common.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ScreenConfig {
    char *type_name; /* always "display" */
#ifdef __cplusplus
    char *c_class; /* "class" in C */
#else
    char *class;
#endif
    int visual; /* index in display_defaults */
    char *info2classlib;
    char *display_name;
    int display_number;
    int screen_number;
    char *device;
    char *chipset;
    int memory; /* KB */
    char *model;
    char *vendor_lib;
    int virtual_width;
    int virtual_height;
    int display_width;
    int display_height;
    int fb_depth;
    char *monitor;
    double monitor_width; /* inches */
    double monitor_height;
    double unused_double;
    double refresh_rate;
    int unused_int;
    char *info2vendorlib;
    char *vendor_string; /* set by the display module */
    void *unused_ptr;
} ScreenConfig;

/* Sizes of the blocks the reader gives every completed slot.  The display
 * module's flags record and function table (dm_interface.h) must fit. */
#define SI_FLAGS_SIZE 128
#define SI_FUNCS_SLOTS 51
#define SI_FUNCS_SIZE (SI_FUNCS_SLOTS * sizeof(void *))

/* One screen slot: twelve pointer-sized words. */
typedef struct SIScreen {
    ScreenConfig *config;
    void *flags; /* SIFlags of the display module, SI_FLAGS_SIZE bytes */
    void *funcs; /* function table, SI_FUNCS_SLOTS pointers */
    void *unused[9];
} SIScreen;

#define SI_MAX_SCREENS 8
extern SIScreen siscreens[SI_MAX_SCREENS];
extern SIScreen *pSIScreen; /* &siscreens[0] */

/* The current configuration's identity, filled in window mode. */
typedef struct CurrConfig {
    char *vendor;
    char *monitor;
    char *configfile;
    char *model;
    int width;
    int height;
    int fb_depth;
} CurrConfig;

extern CurrConfig gstate;
extern CurrConfig *gptr; /* &gstate */

/* Visual class names in X protocol order, ended by "". */
extern const char *const display_defaults[7];

/* Reads screen blocks into slots (mode 1: window mode, also fills *gptr).
 * Returns the number of blocks completed.  Stores at most SI_MAX_SCREENS
 * slots when slots is siscreens. */
int r_configfile(FILE *stream, SIScreen *slots, int mode);
/* Clears the reader's working record (fresh state, as at program start). */
void r_configfile_reset(void);

/* KEYBOARD and FONTPATH lines of <X home>/defaults/Quorconfig into two
 * 256-byte buffers; 1 when read, 0 when it cannot be opened. */
int get_current_data(char *keyboard_line, char *fontpath_line);

/* Path of the temporary configuration file: "/tmp/QUORCONFIG.<pid>". */
extern char unique_quorconfig[25];

/* Writes the configuration for the chosen entry and mode, with memory_kb
 * as its video memory; returns unique_quorconfig, or null when the file
 * cannot be created or the font server's configuration could not be
 * brought into line. */
char *make_configfile(VendorEntry **vendors, int vendor_index,
                      ModeEntry **modes, int mode_index, int width_inches,
                      int height_inches, int memory_kb);

/* One screen block of the file: one output's mode, monitor and settings
 * for its display module.  The strings are not owned. */
typedef struct ConfigBlock {
    const char *model;
    int width, height;                 /* display and virtual size */
    const char *visual;
    int fb_depth;
    const char *monitor;
    int width_inches, height_inches;   /* monitor_size */
    int refresh_rate;                  /* whole Hz */
    const char *info2classlib;
    const char *info2vendorlib;
} ConfigBlock;

/* The block make_configfile writes for a mode. */
ConfigBlock config_block_of(const ModeEntry *mode, int width_inches,
                            int height_inches, const char *info2vendorlib);

/* Writes a file with one block per output (count 1 to SI_MAX_SCREENS;
 * blocks[0] is screen 0, the primary) for the chosen entry; the font order
 * follows the given monitor height (inches) and mode height (pixels); every
 * block states memory_kb.  As make_configfile otherwise; null also for a
 * count out of range. */
char *make_configfile_blocks(VendorEntry **vendors, int vendor_index,
                             const ConfigBlock *blocks, int count,
                             int font_height_inches, int font_mode_height,
                             int memory_kb);

/* Puts the 75dpi or the 100dpi directory first in a "FONTPATH = " line
 * (in place) and decides the font server's order, without writing its file
 * (Save and dpyconf write do, with WorkOn100dpiN75dpiForFontserver); 0
 * when the font server's configuration is there but cannot be read.  The
 * second rewrites the font server's catalogue now: 0 when it was there but
 * could not be rewritten (it is then left as it was).  Else both 1. */
int WorkOn100dpiN75dpi(char *fontpath_line, int monitor_height,
                        int mode_height);
/* pair[0] preferred, pair[1] the other: {"75dpi","100dpi"} or reverse. */
int WorkOn100dpiN75dpiForFontserver(const char *const pair[2]);
extern char *fontserver_config_file;

#ifdef __cplusplus
}
#endif

#endif
