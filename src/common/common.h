/*
 * Configuration data: the line reader and tokenizer shared by every text
 * file, the vendor database, the mode database, the X home and the fatal
 * exit of this layer.
 *
 * On x86-64 the contract for every record here and in vconfig.h is the
 * natural C layout of the fields in the order given (pointers 8 bytes,
 * int 4, double 8, with the compiler's usual padding).  Records are plain
 * C structs so display modules and C code can share them.
 */
#ifndef DPY_COMMON_H
#define DPY_COMMON_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CONFIG_LINE_SIZE 256 /* line buffer of every reader */
#define CONFIG_MAX_TOKENS 16 /* token vector of every reader (15 + null) */
#define MAX_VENDORS 128      /* entries in vendordata */
#define MAX_MODES 256        /* entries in modedata */

/* ---- line reader and tokenizer ---- */

/* One logical line (backslash-newline joins lines) into buf; 1 if anything
 * was stored, 0 otherwise. */
int config_fgets(char *buf, int size, FILE *stream);

/* Cuts line in place into tokens; returns the count (at most max - 1) and
 * stores a null pointer after the last token. */
int line_parse(char *line, char **tokens, int max);

/* The fatal exit of this layer: exit(status). */
#ifdef __cplusplus
[[noreturn]]
#else
_Noreturn
#endif
void cleanexit1(int status);

/* When set, cleanexit1 calls this first.  Harnesses that must survive the
 * readers' fatal exits (fuzzers) install a hook that does not return; if
 * the hook returns, cleanexit1 exits as usual. */
extern void (*cleanexit1_hook)(int status);

/* ---- the X home ---- */

/* The X home directory: "QUORHOME", or the built-in default (DPYTUNE_XHOME,
 * "/usr/X" unless the build names another) copied into envpath. */
extern char *envp;
extern char envpath[256];
/* Sets envp from the environment as start-up does; returns it. */
char *init_envp(void);

/* Video memory in KB as the probe found it; -1 unknown. */
extern int memsize;

/* ---- vendor database ---- */

typedef struct VendorEntry {
    char *vendor;
    char *model;
    char *chipset;
#ifdef __cplusplus
    char *c_class; /* "class" in C */
#else
    char *class;
#endif
    char *class_lib;
    char *vendor_lib;
    char *configfile;
    char *device;
    char *preinstall_cmd;
    char *postinstall_cmd;
    char *test_cmd;
    char *info2vendorlib;
    char *description;
    char *list_line; /* built by the window; the reader leaves it null */
} VendorEntry;

/* Null-terminated after the last entry at every moment. */
extern VendorEntry *vendordata[MAX_VENDORS + 1];

/* Reads the vendor database into table (name null: <X home>/lib/display/
 * VendorInfo).  Returns the number of entries stored, includes counted in. */
int r_vendorinfo(VendorEntry **table, const char *name);
/* Releases the entries of table up to its null terminator and empties it.
 * The window keeps its entries for the run; tests and tools that read a
 * database again use this. */
void free_vendorinfo(VendorEntry **table);

/* ---- mode database ---- */

/* An entry and its strings are one allocation.  A caller that replaces a
 * string stores a heap copy of its own there, which FreeModeInfo releases;
 * the strings the reader stored are never passed to free on their own. */
typedef struct ModeEntry {
    char *model;
    int width;
    int height;
    char *monitor;
    int fb_depth;
    char *visual;
    char *info2classlib;
    char *refresh_rate; /* null unless the line had seven tokens */
} ModeEntry;

extern ModeEntry *modedata[MAX_MODES];

/* The number of valid modes after R_MODEINFO.  R_MODEINFO stores its count
 * through mode_count_ptr, which starts at &mode_count; the window may point
 * it at its own record's field. */
extern int mode_count;
extern int *mode_count_ptr;

/* Called by R_MODEINFO when the entry's mode-information file is missing
 * (the window posts its dialog here).  Null: nothing is posted. */
extern void (*missing_modefile_hook)(int vendor_index);

int r_modeinfo(VendorEntry **vendors, int vendor_index, ModeEntry **modes,
               int prev_count);
int R_MODEINFO(VendorEntry **vendors, int vendor_index, ModeEntry **modes,
               int count);
int CmpMdata(const void *a, const void *b);
/* Releases the first count entries and clears their slots. */
void FreeModeInfo(VendorEntry **vendors, int vendor_index, ModeEntry **modes,
                  int count);
/* Forgets which vendor entry the mode table belongs to (index -1 again). */
void R_MODEINFO_forget(void);

#ifdef __cplusplus
}
#endif

#endif
