/*
 * Desktop services: initialisation, the help request queue and keyboard
 * mnemonics for widgets outside menus.
 *
 * Help: no desktop help service runs on this system, so DtEnqueueRequest
 * handles a help request itself: it reads the requested section of the
 * help file and shows it in a Motif help window (a separate top-level
 * shell "dtHelp", kept and reused, usable while a modal dialog is up).
 * The help file is looked up under the X home (QUORHOME, default "/usr/X"):
 *     <xhome>/lib/locale/<locale>/help/<help file>
 * for the user's LC_MESSAGES locale, then its language part ("de" of
 * "de_DE.UTF-8"), then "C".  A relative help_file is taken relative to that
 * help folder; "rududaz/video.hlp" therefore lives at
 *     <xhome>/lib/locale/C/help/rududaz/video.hlp
 * File format: lines "@section <tag> <title>" open a section; the lines
 * up to the next "@section" are its text, shown as written; lines
 * starting with "#" before the first section are comments.
 *
 * Mnemonics: the service watches key presses of the application (an Xt
 * event dispatcher for KeyPress).  Alt (whichever modifier carries
 * Alt_L/Alt_R) together with a record's key performs the record's
 * operation, with Shift, Caps Lock and Num Lock in any state; keys match
 * case-insensitively.  A matched key press is consumed: the focused
 * widget (a text field, say) never receives it.  Records belong to the
 * shell of the widget they were registered on; while a modal dialog with
 * registered mnemonics is managed, only that dialog's mnemonics act.  A
 * record acts only while its widget is managed (with all its ancestors up
 * to the shell) and sensitive; among records with the same key the first
 * such record in registration order acts -- which is how the two size
 * combo boxes share one key (operations 10 and 2).  The service copies
 * the records and their texts; callers may pass arrays on their stack.
 */
#ifndef DPY_DESKTOP_H
#define DPY_DESKTOP_H

#include <X11/Intrinsic.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------- initialisation ---------- */
typedef char *(*DtRealpathProc)(const char *path, char *resolved);
typedef char *(*DtBasenameProc)(char *path);
typedef char *(*DtDirnameProc)(char *path);

/* Remembers the shell and the path functions (used to resolve the help
 * file).  Returns 1. */
int Dti_Initialize(Widget shell, DtRealpathProc realpath_fn,
                   DtBasenameProc basename_fn, DtDirnameProc dirname_fn);

/* ---------- request queue ---------- */
#define DT_HELP_REQUEST   0x3001   /* request code of a help request */
#define DT_HELP_SECTION   1        /* help_type: a section of a help file */

/* The help request record.  Zero-fill it, then set rqtype, help_type,
 * the three application names, help_file and section.  Field order is the
 * platform's; on i386 the record is 96 bytes with the offsets noted, on
 * x86-64 the same fields have their natural widths. */
typedef struct {
    unsigned short rqtype;        /*  0: DT_HELP_REQUEST */
    unsigned short reserved0;     /*  2 */
    int            serial;        /*  4: filled by the service */
    int            reserved1[3];  /*  8 */
    int            help_type;     /* 20: DT_HELP_SECTION */
    char          *app_name;      /* 24 */
    char          *app_title;     /* 28 */
    char          *icon_title;    /* 32 */
    char          *help_dir;      /* 36: null: the X home's help folder */
    char          *reserved2[2];  /* 40 */
    char          *help_file;     /* 48: e.g. "rududaz/video.hlp" */
    char          *section;       /* 52: e.g. "10" */
    char          *reserved3[10]; /* 56..95 */
} DtHelpRequest;

typedef union {
    unsigned short rqtype;
    DtHelpRequest  help;
} DtRequest;

/* Puts a request on the desktop queue.  queue is the service's queue atom
 * ("_HELP_QUEUE"), dt_queue the desktop's ("_DT_QUEUE"); window is the
 * requesting shell's window.  A help request shows its section at once.
 * Returns 1 when the request was handled, 0 when not (unknown request, or
 * the help file or section was not found -- the help window then says
 * so). */
int DtEnqueueRequest(Screen *screen, Atom queue, Atom dt_queue,
                     Window window, DtRequest *request);

/* ---------- mnemonics ---------- */
#define DM_B_MNE_ACTIVATE_BTN  1   /* activate: run XmNactivateCallback */
#define DM_B_MNE_GET_FOCUS     2   /* move the keyboard focus to it */
#define DM_B_MNE_ACTIVATE_CB   4   /* call the record's callback */
#define DM_B_MNE_SHARED        8   /* shares its key with another record */

/* Operation values the window uses:
 *   3  push buttons: focus, then activate callbacks
 *   2  combo boxes, spin boxes: focus
 *  10  a combo box sharing its key: focus (the managed one of the pair)
 *   6  toggles: focus, then cb(widget, cd, &XmToggleButtonCallbackStruct
 *      {XmCR_VALUE_CHANGED, event, current state})
 *   4  radio box: cb(widget, cd, &XmAnyCallbackStruct{XmCR_ACTIVATE, event})
 */
typedef struct {
    Widget          w;       /* the widget the key acts on */
    int             op;      /* DM_B_MNE_* bits */
    char           *mne;     /* the key: a one-character string */
    unsigned short  mne_len; /* bytes of mne (1 for ASCII) */
    XtCallbackProc  cb;      /* for op & DM_B_MNE_ACTIVATE_CB */
    XtPointer       cd;      /* its client data */
} DmMnemonicInfoRec, *DmMnemonicInfo;

/* Registers n records for the shell of w (w may be the shell, or a dialog
 * such as an XmMessageBox in an XmDialogShell).  Records with a null or
 * empty mne or a null widget are ignored.  Returns the number of records
 * kept. */
int DmRegisterMnemonic(Widget w, DmMnemonicInfo records, int n);

/* The same, and the keys are also grabbed on the shell (XtGrabKey with
 * every Caps/Num Lock combination), so they reach the shell's window even
 * where the focus sits in another client's window nested in it. */
int DmRegisterMnemonicWithGrab(Widget w, DmMnemonicInfo records, int n);

#if defined(__i386__) && !defined(__cplusplus)
_Static_assert(sizeof(DtHelpRequest) == 96, "help request is 96 bytes");
_Static_assert(offsetof(DtHelpRequest, help_file) == 48, "help file at 48");
_Static_assert(offsetof(DtHelpRequest, section) == 52, "section at 52");
_Static_assert(sizeof(DmMnemonicInfoRec) == 24, "mnemonic record is 24 bytes");
#elif defined(__i386__)
static_assert(sizeof(DtHelpRequest) == 96, "help request is 96 bytes");
static_assert(offsetof(DtHelpRequest, help_file) == 48, "help file at 48");
static_assert(offsetof(DtHelpRequest, section) == 52, "section at 52");
static_assert(sizeof(DmMnemonicInfoRec) == 24, "mnemonic record is 24 bytes");
#endif

/* ---------- privilege check ---------- */
/* The command the program runs through the shell to learn whether the
 * user may change the configuration; status 0 allows.  A build setting
 * (CMake cache variable DPYTUNE_PRIV_CHECK_COMMAND); by default the
 * stand-in "dpytune-privcheck" installed with the program (found from the
 * program's folder: sbin/ beside its bin/), which allows root only.  Set
 * before main. */
extern char DtPrivCheckCommand[];

#ifdef __cplusplus
}
#endif

#endif
