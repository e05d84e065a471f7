// Start-up of the setup window, the shared state and the ways it ends.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <libgen.h>
#include <string>

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/MwmUtil.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/SeparatoG.h>
#include <Xm/Text.h>

#include "cardscan.h"
#include "dt_widgets.h"
#include "modeshow.h"
#include "util.h"
#include "outputs_part.h"
#include "vga.h"
#include "xmutil.h"

using gui::Args;
using gui::XmStr;

CurrInfo curr_info;
CurrInfo *infoptr;
char *chipname;
unsigned char can_edit = 1;
char *newfile;
Widget mini_help_widget;
const char *mini_help_array[HELP_COUNT];
int dbg_line_nos = 1;
BarFormConfData bar_form_conf_data;
char glob_buff[2048];
RscTable rsc_table;
XtAppContext app_context;
int priv_user;
int is_local = 1;
const char *priv_command = DtPrivCheckCommand;


namespace {

Widget bar_buttons[6];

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

// The button bar, in bar order.
struct ButtonDef {
    const char *name;
    const char *label;
    const char *mnemonic;
    int help_index;
    const char *help_text;
    XtCallbackProc activate;
    bool gets_option_menu;      // client data: the View option menu
};
const ButtonDef bar_defs[6] = {
    {"test", TXT_TEST, TXT_TEST_MNE, HELP_TEST, TXT_HELP_TEST, Test, false},
    {"save", TXT_SAVE, TXT_SAVE_MNE, HELP_SAVE, TXT_HELP_SAVE, Save, false},
    {"restore", TXT_STDVGA, TXT_STDVGA_MNE, HELP_STDVGA, TXT_HELP_STDVGA,
     RestoreStdVga, true},
    {"reset", TXT_RESET, TXT_RESET_MNE, HELP_RESET, TXT_HELP_RESET,
     ResetToPriorQuorconfig, true},
    {"cancel", TXT_CANCEL, TXT_CANCEL_MNE, HELP_CANCEL, TXT_HELP_CANCEL, Quit,
     false},
    {"help", TXT_HELP, TXT_HELP_MNE, HELP_HELP, TXT_HELP_HELP, HelpCB, false},
};

Widget Separator(Widget parent) {
    return gui::CreateManaged(xmSeparatorGadgetClass, "sep", parent,
                              {{XmNorientation, XmHORIZONTAL}});
}

// The character set a label's text has to be in: the locale's when the label
// draws through a font set; Latin-1 when through one 8-bit font (as the
// English resources have it), which shows each byte as its Latin-1 glyph.
std::string LabelCharset(Widget w) {
    XmFontList fonts = nullptr;
    XtVaGetValues(w, XmNfontList, &fonts, nullptr);
    XmFontContext ctx;
    bool font_set = false;
    if (fonts && XmFontListInitFontContext(&ctx, fonts)) {
        if (XmFontListEntry e = XmFontListNextEntry(ctx)) {
            XmFontType type;
            XmFontListEntryGetFont(e, &type);
            font_set = type != XmFONT_IS_FONT;
        }
        XmFontListFreeFontContext(ctx);
    }
    return font_set ? nl_langinfo(CODESET) : "ISO-8859-1";
}

// UTF-8 text (a name from pci.ids) in that character set; what the set
// lacks is transliterated.
std::string Recode(const std::string &utf8, const std::string &charset) {
    if (charset == "UTF-8") return utf8;
    iconv_t cd = iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8");
    if (cd == (iconv_t)-1) return utf8;
    std::string out;
    char buf[256];
    char *in = const_cast<char *>(utf8.data());
    size_t left = utf8.size();
    while (left > 0) {
        char *o = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &in, &left, &o, &room);
        out.append(buf, o - buf);
        if (r == (size_t)-1 && errno != E2BIG) {  // a byte it cannot take
            out += '?';
            in++;
            left--;
        }
    }
    iconv_close(cd);
    return out;
}

// A board made after the mid-1990s is only a generic VGA to the probe; when
// exactly one PCI display device is there, its name from the PCI ID database
// says which board that is.  Only the line shown changes: chipname, which
// Detected Choices and the chipset warning go by, stays the probe's.
void NameGenericBoard(Widget chip_cap) {
    const char *adapter = cardscan_adapter();
    if (!chipname || *chipname || !adapter || strcmp(adapter, "VGA") != 0) return;
    PciDisplayDevice pci[2];
    if (cardscan_pci(pci, 2) != 1 || !pci[0].name[0]) return;
    Widget msg = XtNameToWidget(XtParent(chip_cap), "msg");
    if (!msg) return;
    std::string charset = LabelCharset(msg);
    std::string line = std::string("Generic VGA ") + (charset == "UTF-8" ? "—" : "-") +
                       " " + Recode(pci[0].name, charset);
    XmStr text(line.c_str());
    XtVaSetValues(msg, XmNlabelString, (XmString)text, nullptr);
}

// Start-up without a window: the missing-mode-file dialog is all there is.
// OK ends with status 0 (GetOut2); any other way of closing it ends with 1.
void LoneDialogGoneCB(Widget, XtPointer, XtPointer) { exit(1); }

void BuildButtonBar(Widget rc1, Widget option_menu, DmMnemonicInfoRec *mne) {
    Widget bar = gui::CreateManaged(xmFormWidgetClass, "bar_form", rc1,
                                    {{XmNhorizontalSpacing, rsc_table.barHorizSp}});
    Widget prev = nullptr;
    for (int i = 0; i < 6; i++) {
        const ButtonDef &d = bar_defs[i];
        XmStr label(ggt(d.label));
        Args a{{XmNrecomputeSize, False},
               {XmNlabelString, (XmString)label},
               {XmNleftAttachment, prev ? XmATTACH_WIDGET : XmATTACH_FORM}};
        if (prev) a.add(XmNleftWidget, prev);
        Widget b = gui::CreateManaged(xmPushButtonWidgetClass, d.name, bar, a);
        SetMnemonic(&mne[MNE_TEST + i], b, d.mnemonic,
                    DM_B_MNE_ACTIVATE_BTN | DM_B_MNE_GET_FOCUS);
        mini_help_array[d.help_index] = ggt(d.help_text);
        XtAddEventHandler(b, FocusChangeMask, False, MiniHelpEH,
                          (XtPointer)(long)d.help_index);
        XtAddCallback(b, XmNactivateCallback, d.activate,
                      d.gets_option_menu ? (XtPointer)option_menu : nullptr);
        bar_buttons[i] = b;
        prev = b;
    }
    CreateApplyButton(bar, bar_buttons[1], bar_buttons[2]);
}

void BuildSizeRow(Widget rc1, DmMnemonicInfoRec *mne) {
    Widget form = gui::CreateManaged(xmFormWidgetClass, "form", rc1);
    XmStr caption(ggt(TXT_MON_SIZE));
    Widget cap1 = gui::CreateManaged(
        xmLabelGadgetClass, "cap1", form,
        {{XmNlabelString, (XmString)caption}, {XmNalignment, XmALIGNMENT_END},
         {XmNrecomputeSize, False}, {XmNleftAttachment, XmATTACH_FORM},
         {XmNtopAttachment, XmATTACH_FORM}});
    Widget rc2 = gui::CreateManaged(
        xmRowColumnWidgetClass, "rc2", form,
        {{XmNorientation, XmHORIZONTAL}, {XmNpacking, XmPACK_TIGHT},
         {XmNleftAttachment, XmATTACH_WIDGET}, {XmNleftWidget, cap1},
         {XmNtopAttachment, XmATTACH_FORM}});

    CurrInfo &ci = *infoptr;
    ci.inch_size_combo = CreateMonitorComboBox(rc2, monitor_size_inch, GetMonitorSize);
    ci.cm_size_combo = CreateMonitorComboBox(rc2, monitor_size_cm, GetMonitorSize);
    XtUnmanageChild(ci.cm_size_combo);
    // Both size lists answer to one mnemonic: the managed one takes the focus.
    SetMnemonic(&mne[MNE_INCH_SIZE], ci.inch_size_combo, TXT_MON_SIZE_MNE,
                DM_B_MNE_GET_FOCUS | DM_B_MNE_SHARED, nullptr, nullptr, cap1);
    SetMnemonic(&mne[MNE_CM_SIZE], ci.cm_size_combo, TXT_MON_SIZE_MNE,
                DM_B_MNE_GET_FOCUS);
    CreateTextWidgets(rc2, &mne[MNE_WIDTH], &mne[MNE_HEIGHT]);
    CreateMonitorRadioBox(rc2, &mne[MNE_INCH], &mne[MNE_CM]);

    XtVaSetValues(ci.inch_size_combo, DtNselectedPosition, ci.size_choice, nullptr);
    if (ci.size_choice == SIZE_OTHER) ShowOtherFields();
}

Widget BuildMiniHelp(Widget rc1) {
    Args a{{XmNeditable, False},
           {XmNeditMode, XmMULTI_LINE_EDIT},
           {XmNcursorPositionVisible, False},
           {XmNwordWrap, True},
           {XmNscrollVertical, True},
           {XmNscrollHorizontal, False}};
    Widget t = XmCreateScrolledText(rc1, const_cast<char *>("mini-help"),
                                    a.get(), a.count());
    XtManageChild(t);
    return t;
}

// Captions of the detected lines and the memory row share one size;
// the memory caption and its radio box share a height, as do "cap1" and
// "rc2".
void AlignColumns(Widget chip_cap, Widget mem_cap, Widget detmem_cap,
                  Widget mon_cap, Widget radio) {
    Dimension w = 0, h = 0;
    GetMax(chip_cap, &w, &h);
    GetMax(mem_cap, &w, &h);
    GetMax(detmem_cap, &w, &h);
    GetMax(mon_cap, &w, &h);
    for (Widget c : {chip_cap, mem_cap, detmem_cap, mon_cap})
        XtVaSetValues(c, XmNrecomputeSize, False, XmNwidth, w, XmNheight, h,
                      nullptr);

    Dimension w2 = 0, h2 = 0;
    GetMax(mem_cap, &w2, &h2);
    GetMax(radio, &w2, &h2);
    XtVaSetValues(mem_cap, XmNrecomputeSize, False, XmNheight, h2, nullptr);
    XtVaSetValues(radio, XmNheight, h2, nullptr);

    Widget cap1 = XtNameToWidget(infoptr->toplevel, "*form.cap1");
    Widget rc2 = XtNameToWidget(infoptr->toplevel, "*form.rc2");
    if (cap1 && rc2) {
        Dimension w3 = 0, h3 = 0;
        GetMax(cap1, &w3, &h3);
        GetMax(rc2, &w3, &h3);
        XtVaSetValues(cap1, XmNrecomputeSize, False, XmNheight, h3, nullptr);
        XtVaSetValues(rc2, XmNheight, h3, nullptr);
    }
}

void MissingModeFile(int) { PostExitDialog1(infoptr->toplevel); }

// Left edge of a label's text in shell coordinates (alignment beginning).
int TextLeft(Widget w) {
    Dimension ht = 0, st = 0, mw = 0, ml = 0;
    XtVaGetValues(w, XmNhighlightThickness, &ht, XmNshadowThickness, &st,
                  XmNmarginWidth, &mw, XmNmarginLeft, &ml, nullptr);
    int x = ht + st + mw + ml;
    for (Widget p = w; p && !XtIsShell(p); p = XtParent(p)) {
        Position px = 0;
        Dimension bw = 0;
        XtVaGetValues(p, XmNx, &px, XmNborderWidth, &bw, nullptr);
        x += px + bw;
    }
    return x;
}

// The header's columns over the shown line: the header's leading space
// stands for the combo box's own inset, whatever the margins come to.
void AlignHeader(Widget hdr, Widget combo) {
    Widget label = combo ? XtNameToWidget(combo, "Label") : nullptr;
    if (!hdr || !label) return;
    int space_w = XmStringWidth(rsc_table.thisFixedFont, XmStr(" "));
    int delta = TextLeft(hdr) + space_w - TextLeft(label);
    Widget moved = delta > 0 ? label : hdr;
    Dimension ml = 0;
    XtVaGetValues(moved, XmNmarginLeft, &ml, nullptr);
    XtVaSetValues(moved, XmNmarginLeft, (Dimension)(ml + (delta > 0 ? delta : -delta)),
                  nullptr);
}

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

void SetupMissingModeHook() {
    mode_count_ptr = &infoptr->mode_count;
    missing_modefile_hook = MissingModeFile;
}

}  // namespace

char *ggt(const char *id) { return const_cast<char *>(setup::text(id)); }

XmString MessageString(const char *text) {
    return XmStringGenerate(const_cast<char *>(text), XmFONTLIST_DEFAULT_TAG,
                            XmCHARSET_TEXT, nullptr);
}

KeySym MnemonicKeysym(const char *text) {
    return text && *text ? XStringToKeysym(text) : NoSymbol;
}

void SetMnemonic(DmMnemonicInfoRec *rec, Widget w, const char *mne_id, int op,
                 XtCallbackProc cb, XtPointer data, Widget label) {
    memset(rec, 0, sizeof *rec);
    rec->w = w;
    rec->op = op;
    if (op & DM_B_MNE_ACTIVATE_CB) {
        rec->cb = cb;
        rec->cd = data;
    }
    if (!rsc_table.showMnemonic || !mne_id) return;
    char *text = ggt(mne_id);
    rec->mne = text;
    rec->mne_len = (unsigned short)strlen(text);
    Widget target = label ? label : w;
    if (XtIsSubclass(target, xmLabelWidgetClass) ||
        XmIsLabelGadget(target))
        XtVaSetValues(target, XmNmnemonic, MnemonicKeysym(text), nullptr);
}

void RegisterMnemonics(Widget w, DmMnemonicInfoRec *recs, int count) {
    if (rsc_table.mneUseGrab)
        DmRegisterMnemonicWithGrab(w, recs, count);
    else
        DmRegisterMnemonic(w, recs, count);
}

void GetMax(Widget w, Dimension *width, Dimension *height) {
    Dimension ww = 0, hh = 0;
    XtVaGetValues(w, XmNwidth, &ww, XmNheight, &hh, nullptr);
    if (ww > *width) *width = ww;
    if (hh > *height) *height = hh;
}

void WriteTrace(const char *fmt, ...) {
    if (!rsc_table.svDebug || !mini_help_widget) return;
    char msg[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    char line[300];
    snprintf(line, sizeof line, "%s%2d. %s", dbg_line_nos == 1 ? "" : "\n",
             dbg_line_nos, msg);
    XmTextInsert(mini_help_widget, XmTextGetLastPosition(mini_help_widget), line);
    dbg_line_nos++;
}

void ApplyPrivilegeDecision(int priv, int local) {
    priv_user = priv;
    is_local = local;
    bool view_only = (!priv && !rsc_table.ignorePrivChk) ||
                     (!local && !rsc_table.remoteEdit);
    if (!view_only) return;
    if (bar_buttons[0]) XtSetSensitive(bar_buttons[0], False);
    if (bar_buttons[1]) XtSetSensitive(bar_buttons[1], False);
    SetApplyViewOnly();
    can_edit = 0;
    CurrInfo &ci = *infoptr;
    ci.tested = 1;
    ci.saved = 1;
    ci.changed = 0;
    ci.exit_after_save = 0;
}

void LayoutButtonBar() {
    CurrInfo &ci = *infoptr;
    Widget bar = XtNameToWidget(ci.toplevel, "*bar_form");
    Widget form = XtParent(XtParent(ci.inch_size_combo));   // "form"
    Dimension w_top = gui::GetValue<Dimension>(ci.toplevel, XmNwidth);
    Dimension w_bar = gui::GetValue<Dimension>(bar, XmNwidth);
    Dimension w_vendor = gui::GetValue<Dimension>(ci.vendor_combo, XmNwidth);
    Dimension w_form = gui::GetValue<Dimension>(form, XmNwidth);
    Dimension l = (Dimension)(5 * rsc_table.barHorizSp);
    for (Widget b : bar_buttons)
        l = (Dimension)(l + gui::GetValue<Dimension>(b, XmNwidth));
    l = (Dimension)(l + ApplyBarWidth());
    int screen_w = WidthOfScreen(XtScreen(ci.toplevel));
    int offset;
    if (w_bar <= (w_form > w_vendor ? w_form : w_vendor) &&
        w_top + rsc_table.extraSpace < screen_w)
        offset = ((int)w_top - (int)l) / 2;
    else
        offset = rsc_table.fbLeftOffset;
    XtVaSetValues(bar_buttons[0], XmNrecomputeSize, False, XmNleftOffset,
                  offset, nullptr);
    bar_form_conf_data.first_button = bar_buttons[0];
    bar_form_conf_data.width = l;
    XtAddEventHandler(bar, StructureNotifyMask, False, TrackBarFormConfEH,
                      (XtPointer)&bar_form_conf_data);
}

int StartUp(int *argc, char **argv) {
    // The privilege command runs while the window is built; its status
    // is taken where the decision needs it.
    pid_t priv_check = setup::start_privilege_check(priv_command);
    // the shared records
    infoptr = &curr_info;
    gptr = &gstate;
    CurrInfo &ci = *infoptr;
    // the toolkit
    XtSetLanguageProc(nullptr, nullptr, nullptr);
    ci.toplevel = XtAppInitialize(&app_context, const_cast<char *>("Dpytune"),
                                  nullptr, 0, argc, argv, nullptr, nullptr, 0);
    previous_warning = XtAppSetWarningMsgHandler(app_context, WarningMsg);
    // one window per display; a second start ends in here
    int local = AmIRunning(ci.toplevel, app_context);
    // the X home
    init_envp();
    // nothing to test or save yet
    ci.mode_index = 0;
    ci.tested = 1;
    ci.saved = 1;
    ci.changed = 0;
    ci.exit_after_save = 0;
    memsize = -1;
    // the hardware, once
    ProbeResult probe{};
    if (cardscan(&probe) == 1) {
        chipname = const_cast<char *>(probe.coproc ? probe.coproc : probe.chipset);
        memsize = probe.memory;
    }
    ProbeMonitor();
    // the vendor database
    ci.vendor_count = r_vendorinfo(vendordata, nullptr);
    // the resources of class Dpytune
    XtGetApplicationResources(ci.toplevel, &rsc_table, my_resources,
                              XtNumber(my_resources), nullptr, 0);
    modeshow_set_time_limit(rsc_table.testTimeLimit);
    // the desktop services
    Dti_Initialize(ci.toplevel, realpath, basename, dirname);
    // the shell: title, no Close
    XtVaSetValues(ci.toplevel, XmNallowShellResize, True, XmNtitle,
                  ggt(TXT_TITLE), XmNdeleteResponse, XmDO_NOTHING,
                  XmNmwmDecorations,
                  MWM_DECOR_BORDER | MWM_DECOR_TITLE | MWM_DECOR_MENU,
                  XmNmwmFunctions,
                  MWM_FUNC_RESIZE | MWM_FUNC_MOVE | MWM_FUNC_CLOSE, nullptr);
    // the window manager's save request acts as Cancel
    Atom save_yourself = XmInternAtom(XtDisplay(ci.toplevel),
                                      const_cast<char *>("WM_SAVE_YOURSELF"), False);
    XmAddWMProtocolCallback(ci.toplevel, save_yourself, Quit, nullptr);
    // inches, and no list shown yet
    ci.size_unit = UNIT_INCH;
    ci.view = VIEW_UNDECIDED;
    SetupMissingModeHook();
    // the saved configuration; without modes only the dialog is up
    if (!ReadAndShowQuorconfig()) {
        setup::finish_privilege_check(priv_check);
        if (dialogs[DLG_EXIT1])
            XtAddCallback(dialogs[DLG_EXIT1], XmNunmapCallback,
                          LoneDialogGoneCB, nullptr);
        return 0;
    }
    // the memory the configured mode needs
    CheckMemsizeNeeded(ci.mode_index, 0);

    // the window, row by row
    DmMnemonicInfoRec mne[MNE_COUNT];
    memset(mne, 0, sizeof mne);
    // The shell is already realized (the single-instance check needs its
    // window).  The rows are built inside rc1 while it is still unmanaged:
    // under a realized parent every widget would get its window and a round
    // of layout as it is added.  Managed once, below, rc1 is laid out and
    // realized in one go, and the shell takes the window's size once.
    Widget rc1 = gui::Create(xmRowColumnWidgetClass, "rc1", ci.toplevel);
    XtAddCallback(rc1, XmNhelpCallback, HelpCB, nullptr);
    Widget option_menu = CreateThisOptionMenu(rc1);
    Widget chip_cap = CreateDetectedMsg(rc1, chipname, memsize, 1);
    NameGenericBoard(chip_cap);
    CreateVendorList(rc1, vendordata, ci.vendor_count, &mne[MNE_VENDOR]);
    ci.chipset_count = CreateChipsetList(rc1, vendordata, ci.vendor_count, chipname);
    if (chipname)
        ShowChipsetList(ci.vendor_list, nullptr, nullptr);
    else
        ShowFullList(ci.vendor_list, nullptr, nullptr);
    Separator(rc1);
    Widget detmem_cap = CreateDetectedMsg(rc1, chipname, memsize, 2);
    Widget mon_cap = CreateMonitorDetectedMsg(rc1);
    Widget radio = nullptr;
    Widget mem_cap = CreateMemoryRadioBox(rc1, memsize, &radio, &mne[MNE_MEMORY]);
    if (pSIScreen->config->memory != memsize) {
        ci.changed = 1;
        ci.saved = 0;
    }
    Separator(rc1);
    CreateModeResolutionList(rc1, modedata, ci.mode_count, &mne[MNE_MODE]);
    UpdateModeResolutionList(modedata, ci.mode_count);
    BuildSizeRow(rc1, mne);
    CreateOutputsPart(rc1);
    Separator(rc1);
    BuildButtonBar(rc1, option_menu, mne);
    ApplyPrivilegeDecision(setup::finish_privilege_check(priv_check), local);
    Separator(rc1);
    mini_help_widget = BuildMiniHelp(rc1);

    GrabCancelKey(ci.toplevel);
    RegisterMnemonics(ci.toplevel, mne, MNE_COUNT);

    XtVaSetValues(ci.toplevel, XmNmappedWhenManaged, False, nullptr);
    // rc1 is realized before it is managed: the realization lays out every
    // row from the inside out.  The columns and headers are aligned while
    // rc1 is still unmanaged, so that their changes stop at rc1; the shell
    // then takes rc1's size before rc1 is managed, and the window is laid
    // out once more at most.
    XtRealizeWidget(rc1);
    AlignColumns(chip_cap, mem_cap, detmem_cap, mon_cap, radio);
    AlignHeader(XtNameToWidget(rc1, "*Hdr1"), ci.vendor_combo);
    AlignHeader(hdr2, ci.mode_combo);
    {
        XtWidgetGeometry want;
        XtQueryGeometry(rc1, nullptr, &want);
        XtVaSetValues(rc1, XmNwidth, want.width, XmNheight, want.height, nullptr);
        XtVaSetValues(ci.toplevel, XmNwidth, want.width, XmNheight, want.height,
                      nullptr);
    }
    XtManageChild(rc1);
    XtRealizeWidget(ci.toplevel);
    WriteTrace("priv_user=%d, ignore_priv_chk=%d", priv_user,
               rsc_table.ignorePrivChk);
    WriteTrace("is_local=%d, remote_edit=%d", is_local, rsc_table.remoteEdit);
    LayoutButtonBar();
    XtVaSetValues(ci.toplevel, XmNmappedWhenManaged, True, nullptr);
    XtMapWidget(ci.toplevel);
    return 1;
}

int DpytuneMain(int argc, char **argv) {
    StartUp(&argc, argv);
    XtAppMainLoop(app_context);
    return 1;
}

// ---- ending ----

void HelpCB(Widget, XtPointer, XtPointer) {
    Widget top = infoptr->toplevel;
    DtRequest rq;
    memset(&rq, 0, sizeof rq);
    DtHelpRequest &req = rq.help;
    static char app_name[] = "Screen_Wright";
    static char help_file[] = "rududaz/video.hlp";
    static char section[] = "10";
    req.rqtype = DT_HELP_REQUEST;
    req.help_type = DT_HELP_SECTION;
    req.app_name = app_name;
    req.app_title = app_name;
    req.icon_title = app_name;
    req.help_dir = nullptr;
    req.help_file = help_file;
    req.section = section;
    Display *dpy = XtDisplay(top);
    DtEnqueueRequest(XtScreen(top),
                     XInternAtom(dpy, "_HELP_QUEUE", False),
                     XInternAtom(dpy, "_DT_QUEUE", False), XtWindow(top),
                     &rq);
}

void BeepCB(Widget w, XtPointer, XtPointer) {
    if (infoptr->mem_choice == 0) XBell(XtDisplay(w), 0);
}

void Quit(Widget w, XtPointer, XtPointer) {
    CurrInfo &ci = *infoptr;
    if (ci.saved) neatexit(0);
    if (!ci.changed) exit(0);
    PostExitDialog(w);
}

void GetOut(Widget w, XtPointer, XtPointer) {
    if (infoptr->saved)
        PostLogoutMsgDialog(w);
    else
        exit(0);
}

void GetOut2(Widget, XtPointer, XtPointer) { neatexit(0); }

void neatexit(int status) {
    if (infoptr && infoptr->saved && newfile) setup::remove_generated(newfile);
    exit(status);
}
