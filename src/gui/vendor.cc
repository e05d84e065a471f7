// The vendor list, its detected-choices view and the View menu.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <X11/Shell.h>
#include <Xm/DragDrop.h>
#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>

#include "dt_widgets.h"
#include "vga.h"
#include "xmutil.h"

using gui::Args;
using gui::XmStr;

// Fills the vendor combo box and switches it between all entries and the detected ones, with the
// selection held as a vendordata index and a remembered row for each view. CreateVendorList and
// CreateChipsetList build the two item arrays, which must exist before a view is shown.
// ShowFullList and ShowChipsetList then find the row of the selection and hand it to
// UpdateVendorList, which loads the combo box. A pick by the user goes through
// GetModeResolutionChoices, which turns the row back into an index and reloads the modes.
VendorListItem *full_list;
VendorListItem *chipset_list;
int VEND_LEN[2];
// Indexed by VIEW_ALL and VIEW_DETECTED; null until CreateThisOptionMenu has run.
Widget view_items[2];

namespace {

// Once built, a view's strings are reused as they are, so the lines and count of a list must not
// change after it was first shown.
XmStringTable cached_items[2];   // one per view, built on first show
std::vector<int> chipset_detected;   // the vendor indices chipset_list shows
// Holds the display's drag style only between a popup and the popdown that restores it.
unsigned char saved_drag_style;

// Returns the row of the first item with this vendordata index, or -1; rows and vendor indices
// differ because the lists are reordered.
int PositionOf(const VendorListItem *items, int count, int vendor_index) {
    for (int i = 0; i < count; i++)
        if (items[i].index == vendor_index) return i;
    return -1;
}

// Accepts null, since XtNameToWidget gives null for a child it does not find.
void SetFixedFont(Widget w) {
    if (w) XtVaSetValues(w, XmNfontList, rsc_table.thisFixedFont, nullptr);
}

// Shown view: the list, its count and the remembered position.
struct ViewState {
    VendorListItem *items;
    int count;
    // Points into CurrInfo, so a write through it updates the remembered row of the shown view
    // only.
    int *pos;
};
// VIEW_UNDECIDED counts as all choices here.
ViewState CurrentView(CurrInfo &ci) {
    if (ci.view == VIEW_DETECTED)
        return {chipset_list, ci.chipset_count, &ci.chip_list_pos};
    return {full_list, ci.vendor_count, &ci.full_list_pos};
}

// The items of a list in the shared order; null for none.
VendorListItem *Items(VendorEntry **vendors, const std::vector<int> &order) {
    if (order.empty()) return nullptr;
    auto *items = (VendorListItem *)calloc(order.size(), sizeof(VendorListItem));
    // With an order of {4, 0, 2}, row 0 gets index 4, row 1 index 0 and row 2 index 2. The line
    // pointers are borrowed, so the vendor entries must outlive the items.
    for (size_t k = 0; k < order.size(); k++)
        items[k] = {vendors[order[k]]->list_line, order[k]};
    return items;
}

// The button of the view already shown is made insensitive, which leaves only the other one to
// pick.
void SetViewButtons(int view) {
    if (view_items[0]) XtSetSensitive(view_items[0], view != VIEW_ALL);
    if (view_items[1]) XtSetSensitive(view_items[1], view != VIEW_DETECTED);
}

}  // namespace

int FullListPosition(int vendor_index) {
    return PositionOf(full_list, infoptr->vendor_count, vendor_index);
}

// Relies on chipset_count, which the caller of CreateChipsetList sets from its return value.
int ChipListPosition(int vendor_index) {
    return PositionOf(chipset_list, infoptr->chipset_count, vendor_index);
}

// dest needs room for the whole padded string and its terminating NUL, which the + 1 copies along.
void MakeString(char *dest, const char *text, int width) {
    std::string s = setup::pad(text, width);
    memcpy(dest, s.c_str(), s.size() + 1);
}

// Has the qsort signature and compares by byte value, independent of the locale.
int CmpCdata(const void *a, const void *b) {
    return strcmp(static_cast<const VendorListItem *>(a)->line,
                  static_cast<const VendorListItem *>(b)->line);
}

void CreateVendorList(Widget parent, VendorEntry **vendors, int count,
                      DmMnemonicInfoRec *mne) {
    CurrInfo &ci = *infoptr;
    setup::VendorColumns cols = setup::make_list_lines(vendors, count);
    VEND_LEN[0] = cols.widths[0];
    VEND_LEN[1] = cols.widths[1];
    XmStr hdr(cols.header.c_str());
    Widget hdr1 = gui::CreateManaged(xmLabelGadgetClass, "Hdr1", parent,
                                     {{XmNlabelString, (XmString)hdr},
                                      {XmNfontList, rsc_table.thisFixedFont},
                                      {XmNalignment, XmALIGNMENT_BEGINNING}});

    // Must come before FullListPosition below, which searches full_list over infoptr->vendor_count
    // rows; that count has to be set by then too.
    full_list = Items(vendors, setup::board_order(vendors, count));
    ci.full_list_pos = count > 0 ? FullListPosition(ci.vendor_index) : 0;
    // An entry that is not in the list falls back to the first row.
    if (ci.full_list_pos < 0) ci.full_list_pos = 0;

    Widget form1 = gui::CreateManaged(xmFormWidgetClass, "form1", parent);
    // A vendor_index outside the table gives an empty label instead of reading past the array.
    const char *label = (ci.vendor_index >= 0 && ci.vendor_index < count)
                            ? vendors[ci.vendor_index]->list_line
                            : "";
    XmStr lab(label);
    // Sized for the widest line of the whole list from the start, so that
    // changing the view does not make the window jump wider.
    const char *widest = "";
    // Measured in pixels with the list's own font, so the comparison matches what is drawn.
    Dimension widest_w = 0;
    for (int i = 0; i < count; i++) {
        XmStr line(vendors[i]->list_line);
        Dimension w = XmStringWidth(rsc_table.thisFixedFont, line);
        if (w > widest_w) {
            widest_w = w;
            widest = vendors[i]->list_line;
        }
    }
    XmStr sizing(widest);
    // With DtNupdateLabel off, the shown line changes only when the code sets it. The current
    // entry can thus stay on display while the list below holds a view that lacks it.
    Widget combo = gui::CreateManaged(
        dtComboBoxWidgetClass, "Combo1", form1,
        {{XmNvisibleItemCount, 1},
         {DtNcomboBoxType, DtDROP_DOWN_LIST},
         {XmNalignment, XmALIGNMENT_BEGINNING},
         {XmNorientation, XmVERTICAL},
         {DtNupdateLabel, False},
         {XmNlabelString, (XmString)lab},
         {DtNsizingString, (XmString)sizing},
         {XmNtopAttachment, XmATTACH_FORM},
         {XmNleftAttachment, XmATTACH_FORM},
         {XmNbottomAttachment, XmATTACH_FORM}});
    ci.vendor_combo = combo;
    // The asterisk finds the list at any depth, as it sits inside the combo box's popup shell.
    ci.vendor_list = XtNameToWidget(combo, "*List");
    SetFixedFont(XtNameToWidget(combo, "Label"));
    SetFixedFont(ci.vendor_list);
    XtVaSetValues(parent, XmNinitialFocus, form1, nullptr);

    SetMnemonic(mne, combo, TXT_VENDOR_MNE, DM_B_MNE_GET_FOCUS, nullptr,
                nullptr, hdr1);

    mini_help_array[HELP_VENDOR] = ggt(TXT_HELP_VENDOR);
    XtAddEventHandler(combo, FocusChangeMask, False, MiniHelpEH,
                      the_window.WithValue(HELP_VENDOR));
    XtAddCallback(combo, DtNselectionCallback, GetModeResolutionChoices,
                  &the_window);
    if (ci.vendor_list) {
        // Our type-ahead replaces the list's own character navigation.
        XtVaSetValues(ci.vendor_list, XmNmatchBehavior, XmNONE, nullptr);
        // XtListHead puts the handler before those already registered. A raw handler does not
        // change the widget's event mask, so it depends on the list selecting key presses itself.
        XtInsertRawEventHandler(ci.vendor_list, KeyPressMask, False, ListEH,
                                &the_window, XtListHead);
        DisableComboListDrag(ci.vendor_list);
    }
}

// Keeps the indices as well as the items, because ShowChipsetList passes them to
// MatchVendorWithChipset later.
int CreateChipsetList(Widget, VendorEntry **vendors, int count, char *chip) {
    chipset_detected = setup::detected_boards(vendors, count, chip);
    chipset_list = Items(vendors, chipset_detected);
    return (int)chipset_detected.size();
}

// Sets the detected view's row and its proposed entry without touching vendor_index; the caller
// decides whether to adopt the proposal. Returns 1 only when pick_detected reports the entry as
// found.
int MatchVendorWithChipset(VendorEntry **vendors, int vendor_index,
                           const std::vector<int> &detected) {
    CurrInfo &ci = *infoptr;
    // An empty detected list proposes nothing: the selection stays.
    if (detected.empty()) {
        ci.chip_list_pos = 0;
        ci.chip_vendor_index = vendor_index;
        return 0;
    }
    setup::DetectedPick pick = setup::pick_detected(vendors, detected, vendor_index);
    ci.chip_list_pos = pick.pos;
    ci.chip_vendor_index = pick.index;
    return pick.found ? 1 : 0;
}

void SetupWindow::ShowFullList() {
    CurrInfo &ci = curr_info;
    // Set before UpdateVendorList, which chooses its string cache by the view.
    ci.view = VIEW_ALL;
    SetViewButtons(VIEW_ALL);
    int pos = FullListPosition(ci.vendor_index);
    ci.full_list_pos = pos < 0 ? 0 : pos;
    // The null label leaves the shown line alone, since changing the view does not change the
    // selection.
    UpdateVendorList(ci.vendor_combo, full_list, ci.vendor_count,
                     ci.full_list_pos, nullptr);
}

void SetupWindow::ShowChipsetList() {
    CurrInfo &ci = curr_info;
    XmString label = nullptr;
    int found = MatchVendorWithChipset(vendordata, ci.vendor_index, chipset_detected);
    // The count is checked because an empty list also yields 0 but has no entry to propose. The
    // view must be tested before it is set below, or the proposal would never be made.
    if (!found && ci.view == VIEW_UNDECIDED && ci.chipset_count > 0) {
        // First list after start-up: propose the detected entry.
        ci.vendor_index = ci.chip_vendor_index;
        ci.edit.edited();
        // Only the mode data is reloaded here: at start-up the mode list is built after this row
        // and filled then.
        R_MODEINFO(vendordata, ci.vendor_index, modedata, ci.mode_count);
        UpdateMemoryRow();
        label = XmStringCreateLocalized(vendordata[ci.vendor_index]->list_line);
    }
    ci.view = VIEW_DETECTED;
    SetViewButtons(VIEW_DETECTED);
    UpdateVendorList(ci.vendor_combo, chipset_list, ci.chipset_count,
                     ci.chip_list_pos, label);
}

void UpdateVendorList(Widget w, VendorListItem *items, int count, int position,
                      XmString label) {
    CurrInfo &ci = *infoptr;
    XmStr owned(label);     // the label is handed over; null keeps the old one
    // An empty list clears the items but not the shown line; a label passed in is not applied.
    if (count <= 0 || !items) {
        XtVaSetValues(w, DtNselectedPosition, 0, XmNitemCount, 0, XmNitems,
                      nullptr, XmNvisibleItemCount, 1, nullptr);
        return;
    }
    int v = ci.view == VIEW_DETECTED ? 1 : 0;
    if (!cached_items[v]) {
        cached_items[v] = (XmStringTable)XtMalloc(count * sizeof(XmString));
        for (int i = 0; i < count; i++)
            cached_items[v][i] = XmStringCreateLocalized(items[i].line);
    }
    Args a{{DtNselectedPosition, position},
           {XmNitemCount, count},
           {XmNitems, cached_items[v]},
           {XmNvisibleItemCount, gui::ListRows(w, rsc_table.thisFixedFont, count)}};
    if (label) a.add(XmNlabelString, label);
    a.apply(w);
    Widget list = XtNameToWidget(w, "*List");
    // Motif list positions start at 1 and the combo box's at 0, so position 3 becomes keyboard
    // item 4.
    if (list) XmListSetKbdItemPos(list, position + 1);
}

Widget CreateThisOptionMenu(Widget parent) {
    Widget pulldown = XmCreatePulldownMenu(parent, const_cast<char *>("pulldown"),
                                           nullptr, 0);
    struct Item { const char *label, *mne; } defs[2] = {
        {TXT_ALL_CHOICES, TXT_ALL_CHOICES_MNE},
        {TXT_DETECTED, TXT_DETECTED_MNE}};
    // The loop index doubles as the view number: 0 is VIEW_ALL and 1 is VIEW_DETECTED, the value
    // ThisSimpleCB receives.
    for (int i = 0; i < 2; i++) {
        XmStr lab(ggt(defs[i].label));
        Args a{{XmNlabelString, (XmString)lab}};
        if (rsc_table.showMnemonic)
            a.add(XmNmnemonic, MnemonicKeysym(ggt(defs[i].mne)));
        view_items[i] = gui::CreateManaged(xmPushButtonWidgetClass, "pushButton",
                                           pulldown, a);
        XtAddCallback(view_items[i], XmNactivateCallback, ThisSimpleCB,
                      the_window.WithValue(i));
    }
    XmStr lab(ggt(TXT_VIEW));
    // The menu starts on the detected view when there is a chip name, the same test by which
    // start-up chooses the list to show.
    Args a{{XmNsubMenuId, pulldown},
           {XmNlabelString, (XmString)lab},
           {XmNmenuHistory, view_items[chipname ? 1 : 0]}};
    if (rsc_table.showMnemonic)
        a.add(XmNmnemonic, MnemonicKeysym(ggt(TXT_VIEW_MNE)));
    Widget menu = XmCreateOptionMenu(parent, const_cast<char *>("option_menu"),
                                     a.get(), a.count());
    XtManageChild(menu);
    mini_help_array[HELP_VIEW] = ggt(TXT_HELP_VIEW);
    XtAddEventHandler(menu, FocusChangeMask, False, MiniHelpEH,
                      the_window.WithValue(HELP_VIEW));
    return menu;
}

// Changes the state and the menu only; the combo box keeps its items until a list is shown again.
void SetViewAll(Widget option_menu) {
    infoptr->view = VIEW_ALL;
    if (option_menu) XtVaSetValues(option_menu, XmNmenuHistory, view_items[0], nullptr);
    SetViewButtons(VIEW_ALL);
}

void SetupWindow::ThisSimpleCB(int view) {
    if (view == VIEW_ALL)
        ShowFullList();
    else
        ShowChipsetList();
}

// Takes a row of the shown view, counted from 0. Picking the remembered row again does nothing
// unless forced, and a row outside the list is ignored even then.
void SetupWindow::GetModeResolutionChoices(int pos, bool force) {
    CurrInfo &ci = curr_info;
    ViewState v = CurrentView(ci);
    if (pos == *v.pos && !force) return;
    if (pos < 0 || pos >= v.count || !v.items) return;
    *v.pos = pos;
    ci.vendor_index = v.items[pos].index;
    ci.edit.new_choice();
    UpdateMemoryRow();
    UpdateVendorList(ci.vendor_combo, v.items, v.count, pos,
                     XmStringCreateLocalized(vendordata[ci.vendor_index]->list_line));
    // Draws the new line and sends it to the server before the modes are read, so the pick shows
    // without waiting for the reload.
    XmUpdateDisplay(ci.toplevel);
    XFlush(XtDisplay(ci.toplevel));
    int reloaded = R_MODEINFO(vendordata, ci.vendor_index, modedata, ci.mode_count);
    // The mode list is rebuilt only when R_MODEINFO returns 1, or when the pick is forced.
    if (reloaded == 1 || force) UpdateModeResolutionList(modedata, ci.mode_count);
}

void SetupWindow::ListEH(Widget list, XEvent *event) {
    if (event->type != KeyPress) return;
    char text[8];
    KeySym sym;
    int n = XLookupString(&event->xkey, text, sizeof text, &sym, nullptr);
    // Keys that give no character, such as the arrows or Shift, pass by here.
    if (n != 1) return;
    // The cast keeps characters above 127 from reaching toupper as negative values.
    int want = toupper((unsigned char)text[0]);
    ViewState v = CurrentView(curr_info);
    if (!v.items || v.count <= 0) return;
    int sel = 0;
    XtVaGetValues(curr_info.vendor_combo, DtNselectedPosition, &sel, nullptr);
    // Starts after the selected row and wraps, testing that row last: with 5 rows and row 3
    // selected, the order is 4, 0, 1, 2, 3. Repeating a key therefore steps through the entries
    // with that initial.
    for (int k = 1; k <= v.count; k++) {
        int i = (sel + k) % v.count;
        if (toupper((unsigned char)v.items[i].line[0]) == want) {
            // Moves the highlight only; this handler leaves vendor_index as it is.
            XtVaSetValues(curr_info.vendor_combo, DtNselectedPosition, i, nullptr);
            XmListSetKbdItemPos(list, i + 1);
            return;
        }
    }
}

// ---- the trampolines ----

void ShowFullList(Widget, XtPointer client, XtPointer) { WindowOf(client).ShowFullList(); }

void ShowChipsetList(Widget, XtPointer client, XtPointer) {
    WindowOf(client).ShowChipsetList();
}

void ThisSimpleCB(Widget, XtPointer client, XtPointer) {
    const WindowValue &v = ValueOf(client);
    v.window->ThisSimpleCB((int)v.value);
}

void GetModeResolutionChoices(Widget, XtPointer client, XtPointer call) {
    WindowOf(client).GetModeResolutionChoices(
        static_cast<DtComboBoxCallbackStruct *>(call)->item_position);
}

void ListEH(Widget list, XtPointer client, XEvent *event, Boolean *) {
    WindowOf(client).ListEH(list, event);
}

// Climbs from the list to its enclosing shell, whose popup and popdown tell when the list is open.
void DisableComboListDrag(Widget list) {
    Widget w = list;
    while (w && !XtIsShell(w)) w = XtParent(w);
    if (!w) return;
    XtAddCallback(w, XmNpopupCallback, ComboShellCB, (XtPointer)1);
    XtAddCallback(w, XmNpopdownCallback, ComboShellCB, (XtPointer)0);
}

// The drag style belongs to the display object and so affects the whole program, which is why it
// is switched off only while the list is open. The client data is 1 for popup and 0 for popdown.
void ComboShellCB(Widget shell, XtPointer on, XtPointer) {
    Widget display = XmGetXmDisplay(XtDisplay(shell));
    if ((long)on) {
        // Read before it is overwritten, so that the popdown can put the earlier style back.
        XtVaGetValues(display, XmNdragInitiatorProtocolStyle, &saved_drag_style,
                      nullptr);
        XtVaSetValues(display, XmNdragInitiatorProtocolStyle, XmDRAG_NONE, nullptr);
    } else {
        XtVaSetValues(display, XmNdragInitiatorProtocolStyle, saved_drag_style,
                      nullptr);
    }
}
