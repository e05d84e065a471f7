/*
 * The setup window: its state record, its globals and every routine the
 * window's files share.  The button actions, the mini-help and the
 * single-instance check are declared here too; each lives in its own file.
 */
#ifndef DPYTUNE_VGA_H
#define DPYTUNE_VGA_H

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include "common.h"
#include "vconfig.h"
#include "desktop.h"
#include "setup.h"
#include "vgamsg.h"

/* The window's state.  Flags hold 0 or 1. */
struct CurrInfo {
    Widget toplevel;
    Widget width_spin;
    Widget height_spin;
    Widget width_text;
    Widget height_text;
    Widget width_label;
    Widget height_label;
    Widget inch_toggle;
    Widget vendor_combo;
    Widget mode_combo;
    Widget mode_list;
    Widget vendor_list;
    Widget cm_toggle;
    Widget inch_size_combo;
    Widget cm_size_combo;
    int mode_count;
    int vendor_count;
    int vendor_index;
    int mon_width;
    int mon_height;
    int size_unit;          /* 1 inches, 2 centimetres */
    int size_choice;        /* 0-8 a listed size, 9 "Other" */
    int mem_needed;
    int mem_choice;         /* KB; 0 when none is stated */
    int chip_vendor_index;
    int chip_list_pos;
    int full_list_pos;
    int mode_index;
    int pending_action;     /* 1 save, 2 test */
    int chipset_count;
    int view;               /* -1 undecided, 0 all choices, 1 detected */
    int exit_after_save;
    int chip_warned;
    setup::EditState edit;  /* changed, tested, saved */
};

enum { VIEW_UNDECIDED = -1, VIEW_ALL = 0, VIEW_DETECTED = 1 };
enum { ACTION_SAVE = 1, ACTION_TEST = 2 };

/* Mnemonic records of the main window, in registration order. */
enum {
    MNE_TEST, MNE_SAVE, MNE_RESTORE, MNE_RESET, MNE_CANCEL, MNE_HELP,
    MNE_VENDOR, MNE_MODE, MNE_INCH_SIZE, MNE_CM_SIZE, MNE_WIDTH, MNE_HEIGHT,
    MNE_INCH, MNE_CM, MNE_MEMORY, MNE_COUNT
};

/* Help indexes of the mini-help texts. */
enum {
    HELP_WIDTH, HELP_HEIGHT, HELP_INCH, HELP_CM, HELP_MEMORY, HELP_VENDOR,
    HELP_MODE, HELP_VIEW, HELP_TEST, HELP_SAVE, HELP_STDVGA, HELP_RESET,
    HELP_CANCEL, HELP_HELP, HELP_SIZE, HELP_APPLY, HELP_OUTPUTS, HELP_COUNT
};

/* Application resources of class Dpytune, in record order. */
struct RscTable {
    XmFontList thisFixedFont;
    Dimension barHorizSp;
    Dimension fbLeftOffset;
    Dimension extraSpace;
    Boolean showMnemonic;
    Boolean remoteEdit;
    Boolean ignorePrivChk;
    Boolean svDebug;
    Boolean mneUseGrab;
    int testTimeLimit;      /* seconds a whole mode test may take */
    Boolean confirmTest;    /* a built-in test counts only when confirmed */
};

/* Layout data of the button bar, kept for its resize handler. */
struct BarFormConfData {
    Widget first_button;
    Dimension width;        /* six buttons plus their spacing */
};

/* One item of a vendor list. */
struct VendorListItem {
    char *line;             /* the entry's list_line, not owned */
    int index;              /* position in vendordata */
};

/* One row of the memory table. */
struct MemOption {
    Widget toggle;
    std::string label;
    int kilobytes;
};

struct SetupWindow;

/* Client data of a callback that carries a value of its own (a view, a
 * unit, a field, a memory size; the View menu for Reset): the window and
 * that value. */
struct WindowValue {
    SetupWindow *window;
    long value;
    Widget widget;
};

/* ---- the window's state (start-up owns it) ---- */
/* Everything the window keeps for the run, in one object.  The names the
 * window's files have always used are references into it. */
struct SetupWindow {
    CurrInfo curr_info;
    CurrInfo *infoptr;
    char *chipname;             /* the probe's chip name; null: no probe */
    unsigned char can_edit = 1;
    char *newfile;              /* the last generated configuration */
    Widget mini_help_widget;
    const char *mini_help_array[HELP_COUNT];
    int dbg_line_nos = 1;
    BarFormConfData bar_form_conf_data;
    char glob_buff[2048];
    RscTable rsc_table;
    XtAppContext app_context;
    int priv_user;
    int is_local = 1;
    /* The memory sizes of this run, ascending (the listed ones and what
     * the probe and the configuration report). */
    std::vector<MemOption> mem_info;
    /* The built-in test's hold and wait (its question follows
     * confirmTest). */
    ModeTestOptions test_options = modeshow_default_options();

    /* The actions behind the buttons and dialogs (actions.cc); the
     * callbacks of the same names are their trampolines. */
    setup::Choice CurrentChoice() const;
    /* The file for the current choices, then the pre-install command
     * once; false when there is no file. */
    bool GenerateAndPreinstall();
    void Test(Widget w);
    void Save(Widget w);
    void CheckChipset(Widget w);
    /* After the chipset check: a mode the detected monitor does not list
     * is warned about before the test. */
    void CheckMonitorThenTest(Widget w);
    void TestOrTestThenSave(Widget w);
    void DoTest(Widget w, bool report = true);
    void DoTestThenSave(Widget w);
    void DoSave(Widget w);

    /* The lists, the memory row and the size controls (vendor.cc,
     * mode.cc, monitor.cc); the callbacks of the same names are their
     * trampolines.  A forced pick refreshes even for the position shown
     * (Reset, the Outputs part). */
    void ShowFullList();
    void ShowChipsetList();
    void ThisSimpleCB(int view);
    void GetModeResolutionChoices(int pos, bool force = false);
    void ListEH(Widget list, XEvent *event);
    /* The mode list for the modes of the current entry. */
    void UpdateModeResolutionList(ModeEntry **modes, int count);
    void UpdateChoice(Widget w, int pos);
    void GetVideoMemsize(int kb, bool set);
    void MneMemRadioCB();
    void GetMonitorSize(int pos, bool force = false);
    void GetMonitorTextField(Widget w, bool width);
    /* set: the toggle's new state, as its callback reports it. */
    void SetInchOrCm(int unit, bool set);

    /* The help line for a widget that takes the focus, and the button
     * bar kept centred (minihelp.cc). */
    void MiniHelpEH(Widget w, int index, XEvent *event);
    void TrackBarFormConfEH(XEvent *event);

    /* Reset and Standard VGA (config.cc); the View menu returns to all
     * choices when the saved entry is in neither list. */
    void ResetToPriorQuorconfig(Widget option_menu);
    void RestoreStdVga(Widget option_menu);

    /* Client data for a callback that needs a value too; the record lives
     * as long as the window. */
    XtPointer WithValue(long value);
    XtPointer WithWidget(Widget widget);
    std::deque<WindowValue> client_values;
};
extern SetupWindow the_window;
/* The window a callback was registered for (its client data); the one
 * window for a call without one. */
SetupWindow &WindowOf(XtPointer client);
/* The record a callback was registered with (SetupWindow::WithValue,
 * WithWidget). */
const WindowValue &ValueOf(XtPointer client);

extern CurrInfo &curr_info;
extern CurrInfo *&infoptr;
extern char *&chipname;
extern unsigned char &can_edit;
extern char *&newfile;
extern Widget &mini_help_widget;
extern const char *(&mini_help_array)[HELP_COUNT];
extern int &dbg_line_nos;
extern BarFormConfData &bar_form_conf_data;
extern char (&glob_buff)[2048];
extern RscTable &rsc_table;
extern XtAppContext &app_context;
extern int &priv_user;
extern int &is_local;
extern std::vector<MemOption> &mem_info;
/* Row of a size in mem_info, -1 when it is none of them. */
int MemInfoRow(int kb);
/* The memory row answers only for an entry whose module is told the
 * memory. */
void UpdateMemoryRow(void);

/* The privilege command; a build setting, replaceable before start-up. */
extern const char *priv_command;

/* ---- start-up (startup.cc), shared helpers (window.cc), ending (exits.cc) ---- */
int DpytuneMain(int argc, char **argv);
/* Start-up up to the mapped window; returns 0 when the window was not
 * built (the missing-mode-file dialog decides), 1 when it is up. */
int StartUp(int *argc, char **argv);
void ApplyPrivilegeDecision(int priv, int local);
void LayoutButtonBar(void);
char *ggt(const char *id);
XmString MessageString(const char *text);   /* line breaks honoured */
KeySym MnemonicKeysym(const char *text);
void GetMax(Widget w, Dimension *width, Dimension *height);
void WriteTrace(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void HelpCB(Widget, XtPointer, XtPointer);
void BeepCB(Widget, XtPointer, XtPointer);
void Quit(Widget, XtPointer, XtPointer);
void GetOut(Widget, XtPointer, XtPointer);
void GetOut2(Widget, XtPointer, XtPointer);
[[noreturn]] void neatexit(int status);
/* Fills a mnemonic record (only while showMnemonic is set) and gives the
 * widget the label mnemonic when it has one. */
void SetMnemonic(DmMnemonicInfoRec *rec, Widget w, const char *mne_id,
                 int op, XtCallbackProc cb = nullptr, XtPointer data = nullptr,
                 Widget label = nullptr);
void RegisterMnemonics(Widget w, DmMnemonicInfoRec *recs, int count);

/* ---- the rows start-up builds (rows.cc), the button bar (buttonbar.cc) ---- */
Widget Separator(Widget parent);
/* The chip line of a generic VGA names its one PCI display device. */
void NameGenericBoard(Widget chip_cap);
void BuildSizeRow(Widget rc1, DmMnemonicInfoRec *mne);
Widget BuildMiniHelp(Widget rc1);
/* Captions of the detected lines and the memory row share one size
   (before the first layout); the memory and size rows' captions take
   their boxes' heights (after it). */
void AlignCaptions(Widget chip_cap, Widget mem_cap, Widget detmem_cap, Widget mon_cap);
void AlignColumns(Widget mem_cap, Widget radio);
/* The header's columns over the combo box's shown line. */
void AlignHeader(Widget hdr, Widget combo);
/* The buttons of the bar, from its table, in a form under rc1. */
void BuildButtonBar(Widget rc1, Widget option_menu, DmMnemonicInfoRec *mne);
/* Test and Save, for a view-only window. */
void DisableEditButtons(void);

/* ---- the ways out (exits.cc) ---- */
/* A missing mode file posts the dialog that ends the program. */
void SetupMissingModeHook(void);
/* The lone missing-mode-file dialog went some other way than OK. */
void LoneDialogGoneCB(Widget, XtPointer, XtPointer);

/* ---- vendor and chipset lists (vendor.cc) ---- */
void CreateVendorList(Widget parent, VendorEntry **vendors, int count,
                      DmMnemonicInfoRec *mne);
int CreateChipsetList(Widget parent, VendorEntry **vendors, int count,
                      char *chip);
void MakeString(char *dest, const char *text, int width);
int CmpCdata(const void *a, const void *b);
void ShowFullList(Widget, XtPointer, XtPointer);
void ShowChipsetList(Widget, XtPointer, XtPointer);
int MatchVendorWithChipset(VendorEntry **vendors, int vendor_index,
                           const std::vector<int> &detected);
void UpdateVendorList(Widget w, VendorListItem *items, int count,
                      int position, XmString label);
Widget CreateThisOptionMenu(Widget parent);
void ThisSimpleCB(Widget, XtPointer, XtPointer);
void GetModeResolutionChoices(Widget, XtPointer, XtPointer);
void ListEH(Widget, XtPointer, XEvent *, Boolean *);
void DisableComboListDrag(Widget list);
void ComboShellCB(Widget, XtPointer, XtPointer);
/* Position of a vendordata index in the all-choices or detected list; -1. */
int FullListPosition(int vendor_index);
int ChipListPosition(int vendor_index);
void SetViewAll(Widget option_menu);
extern VendorListItem *full_list;
extern VendorListItem *chipset_list;
extern int VEND_LEN[2];
extern Widget view_items[2];

/* ---- mode list and video memory (mode.cc) ---- */
void CreateModeResolutionList(Widget parent, ModeEntry **modes, int count,
                              DmMnemonicInfoRec *mne);
void UpdateModeResolutionList(ModeEntry **modes, int count);
void UpdateChoice(Widget, XtPointer, XtPointer);
int CheckMemsizeNeeded(int mode_index, int purpose);
void PostMemoryWarningDialog3(Widget w, int mode_index);
Widget CreateMemoryRadioBox(Widget parent, int kilobytes, Widget *radio,
                            DmMnemonicInfoRec *mne);
void GetVideoMemsize(Widget, XtPointer, XtPointer);
void MneMemRadioCB(Widget, XtPointer, XtPointer);
Widget CreateDetectedMsg(Widget parent, char *chip, int kilobytes, int kind);
/* One detected line: its caption and text; returns the caption. */
Widget CreateDetectedRow(Widget parent, const char *caption, const char *text);
extern int RESO_LEN[3];
extern Widget hdr2;

/* ---- monitor size (monitor.cc; the tables are the shared layer's) ---- */
Widget CreateMonitorComboBox(Widget parent, const char *const *table,
                             XtCallbackProc cb);
void GetMonitorSize(Widget, XtPointer, XtPointer);
void CreateTextWidgets(Widget parent, DmMnemonicInfoRec *width_mne,
                       DmMnemonicInfoRec *height_mne);
void GetMonitorTextField(Widget, XtPointer, XtPointer);
void ShowTextField(Widget text, Widget spin, int value);
/* The width and height of "Other": filled with mon_width and mon_height,
 * and shown. */
void ShowOtherFields(void);
void CreateMonitorRadioBox(Widget parent, DmMnemonicInfoRec *inch_mne,
                           DmMnemonicInfoRec *cm_mne);
void SetInchOrCm(Widget, XtPointer, XtPointer);
void UpdateTextFields(Widget spin, Widget text, int unit, int *result);

/* ---- the monitor from its EDID (detected_monitor.cc) ---- */
/* A usable EDID was found. */
bool MonitorDetected(void);
/* The "Monitor Detected:" line; returns its caption. */
Widget CreateMonitorDetectedMsg(Widget parent);
/* The line's text: name, size and preferred mode, or text 124. */
std::string MonitorDetectedText(void);
/* When the configuration states no monitor size: the detected one, as a
 * configured size would be shown, in the current unit.  False (nothing
 * changed) without a detected size. */
bool ProposeDetectedSize(void);
/* The warning for a mode the detected monitor does not list; empty when
 * it lists the mode or no monitor was detected. */
std::string MonitorWarning(int mode_index);
/* The mode's refresh rate: the mode file's, else the number after the last
 * "_" of its monitor name; 0 when neither gives one. */
double ModeRefresh(const ModeEntry *m);

/* ---- current settings, reset, standard VGA (config.cc) ---- */
int ReadAndShowQuorconfig(void);
int GetConfigInfo(void);
int MatchVendorEntry(VendorEntry **vendors, int count);
void ResetToPriorQuorconfig(Widget, XtPointer, XtPointer);
void RestoreStdVga(Widget, XtPointer, XtPointer);
/* Which file GetConfigInfo reads: "defaults/Quorconfig" or ".ini". */
extern const char *config_file_name;

/* ---- dialogs (dialogs.cc) ---- */
/* help_data is the Help button's client data: the window, as HelpCB
 * expects; OK and the extra button get the window too. */
Widget GetDialogBox(Widget w, int type, XtPointer help_data,
                    XtCallbackProc ok_cb, XmString title, XmString message,
                    const char *ok_label, const char *ok_mne,
                    const char *extra_label, const char *extra_mne,
                    XtCallbackProc extra_cb);
void PostTestNotDoneDialog(Widget w);
void PostTestDialog(Widget w);
void PostSaveDialog(Widget w);
void PostExitDialog(Widget w);
void PostExitDialog1(Widget w);
/* The logout notice; a note (a message id) goes before it. */
void PostLogoutMsgDialog(Widget w);
void PostLogoutMsgDialog(Widget w, const char *note);
void PostTestChipSetWarning(Widget w);
/* Says why a test did not count (message id). */
void PostTestResultDialog(Widget w, const char *message_id);
/* The selected mode is one the detected monitor does not list. */
void PostTestMonitorWarning(Widget w);
/* The posted dialogs, for the actions and the tests; null until built. */
enum {
    DLG_TEST_NOT_DONE, DLG_TEST, DLG_SAVE, DLG_EXIT, DLG_EXIT1, DLG_LOGOUT,
    DLG_CHIPSET, DLG_MEMORY, DLG_TEST_RESULT, DLG_MONITOR, DLG_COUNT
};
extern Widget dialogs[DLG_COUNT];
/* Posts the dialog of a slot, built from its row at the first call; a text
 * given becomes its message (line breaks honoured).  Returns it. */
Widget PostDialog(int slot, Widget w, const char *text = nullptr);
/* Trampolines with the callback signature for the posting routines. */
void PostTestDialogCB(Widget, XtPointer, XtPointer);

/* ---- test and save actions (actions.cc) ---- */
void Test(Widget, XtPointer, XtPointer);
void Save(Widget, XtPointer, XtPointer);
void SaveChangesThenExit(Widget, XtPointer, XtPointer);
void CheckChipset(Widget, XtPointer, XtPointer);
void TestChipSetCB(Widget, XtPointer, XtPointer);
/* Continue in the monitor warning. */
void TestMonitorCB(Widget, XtPointer, XtPointer);
void DoTest(Widget w, bool report = true);
void DoSave(Widget, XtPointer, XtPointer);
void LogoutCB(Widget, XtPointer, XtPointer);
char *UpdateQuorconfig(VendorEntry **vendors, ModeEntry **modes);

/* ---- Apply on the running X server (apply.cc) ---- */
/* The button after save in the bar; next (Standard VGA) moves behind it. */
void CreateApplyButton(Widget bar, Widget save, Widget next);
void SetApplyViewOnly(void);
int ApplyBarWidth(void);   /* its width and spacing, 0 without it */

/* ---- mini-help, focus and keyboard (minihelp.cc) ---- */
extern Widget this_focus_widget;
void MiniHelpEH(Widget, XtPointer, XEvent *, Boolean *);
void TrackBarFormConfEH(Widget, XtPointer, XEvent *, Boolean *);
void GrabCancelKey(Widget shell);
void CancelKeyEH(Widget, XtPointer, XEvent *, Boolean *);

/* ---- single instance (instance.cc) ---- */
int AmIRunning(Widget shell, XtAppContext app);
int GetAppId(Widget shell);
int IsIconic(Widget shell);
Boolean ConvertSelectionProc(Widget, Atom *, Atom *, Atom *, XtPointer *,
                             unsigned long *, int *);
void LoseSelectionProc(Widget, Atom *);
void SelectionCB(Widget, XtPointer, Atom *, Atom *, XtPointer,
                 unsigned long *, int *);

#endif
