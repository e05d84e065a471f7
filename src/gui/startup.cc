// Start-up of the setup window: from the privilege check to the mapped
// window, one step after the other.
#include <cstdlib>
#include <cstring>
#include <libgen.h>

#include <X11/Shell.h>
#include <Xm/MessageB.h>
#include <Xm/MwmUtil.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/Text.h>

#include "dt_widgets.h"
#include "modeshow.h"
#include "outputs_part.h"
#include "vga.h"
#include "xmutil.h"

namespace {

#define RSC(name, cls, type, field, deftype, def)                          \
    { const_cast<char *>(name), const_cast<char *>(cls),                    \
      const_cast<char *>(type), sizeof(RscTable::field),                    \
      XtOffsetOf(RscTable, field), const_cast<char *>(deftype),             \
      (XtPointer)(def) }

XtResource my_resources[] = {
    RSC("thisFixedFont", "ThisFixedFont", XmRFontList, thisFixedFont,
        XmRString, "fixed"),
    RSC("barHorizSp", "BarHorizSp", XmRDimension, barHorizSp, XmRImmediate, 15),
    RSC("fbLeftOffset", "FbLeftOffset", XmRDimension, fbLeftOffset,
        XmRImmediate, 0),
    RSC("extraSpace", "ExtraSpace", XmRDimension, extraSpace, XmRImmediate, 10),
    RSC("svDebug", "Debug", XmRBoolean, svDebug, XmRImmediate, False),
    RSC("showMnemonic", "ShowMnemonic", XmRBoolean, showMnemonic,
        XmRImmediate, True),
    RSC("remoteEdit", "allowWrite", XmRBoolean, remoteEdit, XmRImmediate, False),
    RSC("ignorePrivChk", "allowWrite", XmRBoolean, ignorePrivChk,
        XmRImmediate, False),
    RSC("mneUseGrab", "MneUseGrab", XmRBoolean, mneUseGrab, XmRImmediate, False),
    RSC("testTimeLimit", "TestTimeLimit", XmRInt, testTimeLimit, XmRImmediate, 60),
    RSC("confirmTest", "ConfirmTest", XmRBoolean, confirmTest, XmRImmediate, True),
};
#undef RSC

// In a UTF-8 locale Xlib wants a font for every charset of its list, even
// those ISO10646-1 covers; Motif then warns at every font set although the
// texts show.  That one warning is dropped; all others pass on.
XtErrorMsgHandler previous_warning;
void WarningMsg(String name, String type, String cls, String dflt,
                String *params, Cardinal *num_params) {
    if (dflt && strstr(dflt, "Missing charsets in String to FontSet conversion"))
        return;
    previous_warning(name, type, cls, dflt, params, num_params);
}

// The window takes no text but the digits of the monitor size, so the
// locale's compose table buys nothing; in a UTF-8 locale it is half a
// megabyte, read whenever the input method opens (Motif opens it when the
// first shell is realized), a third of a bare Motif program's start-up.
// For that opening the table is an empty one, unless the user names a
// compose file.  An input method server (XMODIFIERS) is not affected, and
// what the program starts later sees the environment as it was.
class WithoutComposeTable {
public:
    WithoutComposeTable()
        : set_(!getenv("XCOMPOSEFILE") && setenv("XCOMPOSEFILE", "/dev/null", 1) == 0) {}
    ~WithoutComposeTable() {
        if (set_) unsetenv("XCOMPOSEFILE");
    }
    WithoutComposeTable(const WithoutComposeTable &) = delete;
    WithoutComposeTable &operator=(const WithoutComposeTable &) = delete;

private:
    bool set_;
};

void ShareRecords() {
    infoptr = &curr_info;
    gptr = &gstate;
}

void InitToolkit(int *argc, char **argv) {
    XtSetLanguageProc(nullptr, nullptr, nullptr);
    infoptr->toplevel = XtAppInitialize(&app_context, const_cast<char *>("Dpytune"),
                                        nullptr, 0, argc, argv, nullptr, nullptr, 0);
    previous_warning = XtAppSetWarningMsgHandler(app_context, WarningMsg);
}

// Nothing to test or save yet.
void ResetWindowState() {
    CurrInfo &ci = *infoptr;
    ci.mode_index = 0;
    ci.edit = setup::EditState{};
    ci.exit_after_save = 0;
}

void ReadResources() {
    XtGetApplicationResources(infoptr->toplevel, &rsc_table, my_resources,
                              XtNumber(my_resources), nullptr, 0);
    modeshow_set_time_limit(rsc_table.testTimeLimit);
}

// The desktop services; the shell's title, no Close; the window manager's
// save request acts as Cancel.
void SetUpShell() {
    Widget top = infoptr->toplevel;
    Dti_Initialize(top, realpath, basename, dirname);
    XtVaSetValues(top, XmNallowShellResize, True, XmNtitle, ggt(TXT_TITLE),
                  XmNdeleteResponse, XmDO_NOTHING, XmNmwmDecorations,
                  MWM_DECOR_BORDER | MWM_DECOR_TITLE | MWM_DECOR_MENU, XmNmwmFunctions,
                  MWM_FUNC_RESIZE | MWM_FUNC_MOVE | MWM_FUNC_CLOSE, nullptr);
    Atom save_yourself =
        XmInternAtom(XtDisplay(top), const_cast<char *>("WM_SAVE_YOURSELF"), False);
    XmAddWMProtocolCallback(top, save_yourself, Quit, nullptr);
}

// Inches, and no list shown yet; then the saved configuration.  False when
// its entry has no modes: only the missing-mode-file dialog is up.
bool ReadSavedConfiguration() {
    CurrInfo &ci = *infoptr;
    ci.size_unit = UNIT_INCH;
    ci.view = VIEW_UNDECIDED;
    SetupMissingModeHook();
    return ReadAndShowQuorconfig() != 0;
}

void NoXHomeGoneCB(Widget, XtPointer, XtPointer) { exit(255); }

// Without a folder at the X home there is nothing to show: the line that
// says how to name one goes to standard error and into a dialog, the only
// window, which ends the program with status 255 however it is closed.
bool NoXHome(Widget toplevel) {
    std::string missing = setup::missing_x_home();
    if (missing.empty()) return false;
    const char *line = missing.c_str();
    fprintf(stderr, "dpytune: %s\n", line);
    Widget dlg = GetDialogBox(toplevel, XmDIALOG_ERROR, &the_window, NoXHomeGoneCB,
                              XmStringCreateLocalized(ggt(TXT_TITLE)),
                              XmStringCreateLocalized(const_cast<char *>(line)), TXT_OK, TXT_OK_MNE,
                              nullptr, nullptr, nullptr);
    XtUnmanageChild(XmMessageBoxGetChild(dlg, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(dlg, XmDIALOG_HELP_BUTTON));
    XtAddCallback(dlg, XmNunmapCallback, NoXHomeGoneCB, nullptr);
    XtManageChild(dlg);
    return true;
}

int WindowlessStart(pid_t priv_check) {
    setup::finish_privilege_check(priv_check);
    if (dialogs[DLG_EXIT1])
        XtAddCallback(dialogs[DLG_EXIT1], XmNunmapCallback, LoneDialogGoneCB, nullptr);
    return 0;
}

// The captions and boxes that AlignColumns sizes alike.
struct Rows {
    Widget rc1, option_menu, chip_cap, detmem_cap, mon_cap, mem_cap, radio;
};

// The detected chip, the vendor lists and the view that start-up shows.
void BuildVendorRows(Rows &r, DmMnemonicInfoRec *mne) {
    CurrInfo &ci = *infoptr;
    r.option_menu = CreateThisOptionMenu(r.rc1);
    r.chip_cap = CreateDetectedMsg(r.rc1, chipname, memsize, 1);
    NameGenericBoard(r.chip_cap);
    CreateVendorList(r.rc1, vendordata, ci.vendor_count, &mne[MNE_VENDOR]);
    ci.chipset_count = CreateChipsetList(r.rc1, vendordata, ci.vendor_count, chipname);
    if (chipname)
        ShowChipsetList(ci.vendor_list, nullptr, nullptr);
    else
        ShowFullList(ci.vendor_list, nullptr, nullptr);
}

// The detected memory and monitor, and the memory one states.
void BuildMemoryRows(Rows &r, DmMnemonicInfoRec *mne) {
    r.detmem_cap = CreateDetectedMsg(r.rc1, chipname, memsize, 2);
    r.mon_cap = CreateMonitorDetectedMsg(r.rc1);
    r.radio = nullptr;
    r.mem_cap = CreateMemoryRadioBox(r.rc1, memsize, &r.radio, &mne[MNE_MEMORY]);
}

void BuildModeRows(Rows &r, DmMnemonicInfoRec *mne) {
    CurrInfo &ci = *infoptr;
    CreateModeResolutionList(r.rc1, modedata, ci.mode_count, &mne[MNE_MODE]);
    UpdateModeResolutionList(modedata, ci.mode_count);
    BuildSizeRow(r.rc1, mne);
    CreateOutputsPart(r.rc1);
}

// The shell is already realized (the single-instance check needs its
// window).  The rows are built inside rc1 while it is still unmanaged:
// under a realized parent every widget would get its window and a round of
// layout as it is added.  Managed once, in LayOutAndMap, rc1 is laid out
// and realized in one go, and the shell takes the window's size once.
Rows BuildWindow(DmMnemonicInfoRec *mne, pid_t priv_check, int local) {
    Rows r{};
    r.rc1 = gui::Create(xmRowColumnWidgetClass, "rc1", infoptr->toplevel);
    XtAddCallback(r.rc1, XmNhelpCallback, HelpCB, &the_window);
    BuildVendorRows(r, mne);
    Separator(r.rc1);
    BuildMemoryRows(r, mne);
    Separator(r.rc1);
    BuildModeRows(r, mne);
    Separator(r.rc1);
    BuildButtonBar(r.rc1, r.option_menu, mne);
    ApplyPrivilegeDecision(setup::finish_privilege_check(priv_check), local);
    Separator(r.rc1);
    mini_help_widget = BuildMiniHelp(r.rc1);
    // Until the focus first moves, the help line explains where it starts.
    if (!rsc_table.svDebug && mini_help_array[HELP_VIEW])
        XmTextSetString(mini_help_widget, const_cast<char *>(mini_help_array[HELP_VIEW]));
    return r;
}

void RegisterKeys(DmMnemonicInfoRec *mne) {
    GrabCancelKey(infoptr->toplevel);
    RegisterMnemonics(infoptr->toplevel, mne, MNE_COUNT);
}

// rc1 is realized before it is managed: the realization lays out every row
// from the inside out.  The columns and headers are aligned while rc1 is
// still unmanaged, so that their changes stop at rc1; the shell then takes
// rc1's size before rc1 is managed, and the window is laid out once more at
// most.
void LayOutAndMap(const Rows &r) {
    CurrInfo &ci = *infoptr;
    XtVaSetValues(ci.toplevel, XmNmappedWhenManaged, False, nullptr);
    AlignCaptions(r.chip_cap, r.mem_cap, r.detmem_cap, r.mon_cap);
    XtRealizeWidget(r.rc1);
    AlignColumns(r.mem_cap, r.radio);
    AlignHeader(XtNameToWidget(r.rc1, "*Hdr1"), ci.vendor_combo);
    AlignHeader(hdr2, ci.mode_combo);
    XtWidgetGeometry want;
    XtQueryGeometry(r.rc1, nullptr, &want);
    XtVaSetValues(r.rc1, XmNwidth, want.width, XmNheight, want.height, nullptr);
    XtVaSetValues(ci.toplevel, XmNwidth, want.width, XmNheight, want.height, nullptr);
    XtManageChild(r.rc1);
    XtRealizeWidget(ci.toplevel);
    WriteTrace("priv_user=%d, ignore_priv_chk=%d", priv_user, rsc_table.ignorePrivChk);
    WriteTrace("is_local=%d, remote_edit=%d", is_local, rsc_table.remoteEdit);
    LayoutButtonBar();
    XtVaSetValues(ci.toplevel, XmNmappedWhenManaged, True, nullptr);
    XtMapWidget(ci.toplevel);
}

}  // namespace

void ApplyPrivilegeDecision(int priv, int local) {
    priv_user = priv;
    is_local = local;
    if (setup::may_edit(priv, rsc_table.ignorePrivChk, local, rsc_table.remoteEdit)) return;
    DisableEditButtons();
    can_edit = 0;
    CurrInfo &ci = *infoptr;
    ci.edit.view_only();
    ci.exit_after_save = 0;
}

int StartUp(int *argc, char **argv) {
    // The privilege command runs while the window is built; its status is
    // taken where the decision needs it.
    pid_t priv_check = setup::start_privilege_check(priv_command);
    ShareRecords();
    InitToolkit(argc, argv);
    // One window per display; a second start ends in here.  Its shell is
    // the first one realized.
    int local;
    {
        WithoutComposeTable no_compose;
        local = AmIRunning(infoptr->toplevel, app_context);
    }
    init_envp();
    if (NoXHome(infoptr->toplevel)) {
        setup::finish_privilege_check(priv_check);
        return 0;
    }
    ResetWindowState();
    chipname = const_cast<char *>(setup::probe_hardware());
    infoptr->vendor_count = r_vendorinfo(vendordata, nullptr);
    ReadResources();
    SetUpShell();
    if (!ReadSavedConfiguration()) return WindowlessStart(priv_check);
    // The memory the configured mode needs.
    CheckMemsizeNeeded(infoptr->mode_index, 0);
    DmMnemonicInfoRec mne[MNE_COUNT];
    memset(mne, 0, sizeof mne);
    Rows rows = BuildWindow(mne, priv_check, local);
    RegisterKeys(mne);
    LayOutAndMap(rows);
    return 1;
}

int DpytuneMain(int argc, char **argv) {
    StartUp(&argc, argv);
    XtAppMainLoop(app_context);
    return 1;
}
