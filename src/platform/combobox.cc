// Desktop combo box: a form holding the "Label" that shows the current
// choice and an arrow that drops down a list in a grab shell.  The list
// calls the selection callback once per pick; program settings never do.
#include "dt_widgets.h"

#include <Xm/ArrowB.h>
#include <Xm/FormP.h>
#include <Xm/GrabShell.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>

namespace {

struct ComboPart {
    // resources
    int type;
    Boolean update_label;
    XmString label_string;
    XmString sizing_string;
    unsigned char alignment;
    unsigned char orientation;
    XmStringTable items;
    int item_count;
    int visible_item_count;
    int selected_position;
    XtCallbackList selection_callback;
    // private
    Widget label;
    Widget arrow;
    Widget shell;
    Widget list;
    Boolean popped;
    Window focus_before;   // X focus when the list opened
    int revert_before;
    XtIntervalId popup_timer;   // a pointer-asked drop-down, pending
};

struct ComboRec {
    CorePart core;
    CompositePart composite;
    ConstraintPart constraint;
    XmManagerPart manager;
    XmBulletinBoardPart bulletin_board;
    XmFormPart form;
    ComboPart combo;
};

struct ComboClassPart {
    XtPointer extension;
};

struct ComboClassRec {
    CoreClassPart core_class;
    CompositeClassPart composite_class;
    ConstraintClassPart constraint_class;
    XmManagerClassPart manager_class;
    XmBulletinBoardClassPart bulletin_board_class;
    XmFormClassPart form_class;
    ComboClassPart combo_class;
};

inline ComboPart &C(Widget w) { return ((ComboRec *)w)->combo; }

#define OFF(f) XtOffsetOf(ComboRec, combo.f)
XtResource resources[] = {
    {(char *)DtNcomboBoxType, (char *)DtCComboBoxType, XmRInt, sizeof(int), OFF(type), XmRImmediate,
     (XtPointer)DtDROP_DOWN_LIST},
    {(char *)DtNupdateLabel, (char *)DtCUpdateLabel, XmRBoolean, sizeof(Boolean), OFF(update_label),
     XmRImmediate, (XtPointer)True},
    {(char *)XmNlabelString, (char *)XmCLabelString, XmRXmString, sizeof(XmString), OFF(label_string),
     XmRImmediate, nullptr},
    {(char *)DtNsizingString, (char *)DtCSizingString, XmRXmString, sizeof(XmString), OFF(sizing_string),
     XmRImmediate, nullptr},
    {(char *)XmNalignment, (char *)XmCAlignment, XmRAlignment, sizeof(unsigned char), OFF(alignment),
     XmRImmediate, (XtPointer)XmALIGNMENT_CENTER},
    {(char *)XmNorientation, (char *)XmCOrientation, XmROrientation, sizeof(unsigned char),
     OFF(orientation), XmRImmediate, (XtPointer)XmHORIZONTAL},
    {(char *)XmNitems, (char *)XmCItems, XmRXmStringTable, sizeof(XmStringTable), OFF(items), XmRImmediate,
     nullptr},
    {(char *)XmNitemCount, (char *)XmCItemCount, XmRInt, sizeof(int), OFF(item_count), XmRImmediate,
     (XtPointer)0},
    {(char *)XmNvisibleItemCount, (char *)XmCVisibleItemCount, XmRInt, sizeof(int), OFF(visible_item_count),
     XmRImmediate, (XtPointer)1},
    {(char *)DtNselectedPosition, (char *)DtCSelectedPosition, XmRInt, sizeof(int), OFF(selected_position),
     XmRImmediate, (XtPointer)0},
    {(char *)DtNselectionCallback, (char *)XmCCallback, XmRCallback, sizeof(XtCallbackList),
     OFF(selection_callback), XmRImmediate, nullptr},
};
#undef OFF

void Initialize(Widget req, Widget w, ArgList, Cardinal *);
void Destroy(Widget w);
Boolean SetValues(Widget old, Widget req, Widget w, ArgList, Cardinal *);
void GetValuesHook(Widget w, ArgList args, Cardinal *n);
void ChangeManaged(Widget w);
XtGeometryResult GeometryManager(Widget child, XtWidgetGeometry *request, XtWidgetGeometry *reply);

} // namespace

static ComboClassRec comboClassRec = {
    {
        /* superclass */ (WidgetClass)&xmFormClassRec,
        /* class_name */ (char *)"DtComboBox",
        /* widget_size */ sizeof(ComboRec),
        /* class_initialize */ nullptr,
        /* class_part_initialize */ nullptr,
        /* class_inited */ False,
        /* initialize */ Initialize,
        /* initialize_hook */ nullptr,
        /* realize */ XtInheritRealize,
        /* actions */ nullptr,
        /* num_actions */ 0,
        /* resources */ resources,
        /* num_resources */ XtNumber(resources),
        /* xrm_class */ NULLQUARK,
        /* compress_motion */ True,
        /* compress_exposure */ XtExposeCompressMaximal,
        /* compress_enterleave */ True,
        /* visible_interest */ False,
        /* destroy */ Destroy,
        /* resize */ XtInheritResize,
        /* expose */ XtInheritExpose,
        /* set_values */ SetValues,
        /* set_values_hook */ nullptr,
        /* set_values_almost */ XtInheritSetValuesAlmost,
        /* get_values_hook */ GetValuesHook,
        /* accept_focus */ nullptr,
        /* version */ XtVersion,
        /* callback_private */ nullptr,
        // The box's own window never has the focus (the arrow has), and the
        // manager's focus actions would fight the forwarded focus events.
        /* tm_table */ nullptr,
        /* query_geometry */ XtInheritQueryGeometry,
        /* display_accelerator */ nullptr,
        /* extension */ nullptr,
    },
    {
        /* geometry_manager */ GeometryManager,
        /* change_managed */ ChangeManaged,
        /* insert_child */ XtInheritInsertChild,
        /* delete_child */ XtInheritDeleteChild,
        /* extension */ nullptr,
    },
    {
        /* resources */ nullptr,
        /* num_resources */ 0,
        /* constraint_size */ sizeof(XmFormConstraintRec),
        /* initialize */ nullptr,
        /* destroy */ nullptr,
        /* set_values */ nullptr,
        /* extension */ nullptr,
    },
    {
        /* translations */ nullptr,
        /* syn_resources */ nullptr,
        /* num_syn_resources */ 0,
        /* syn_constraint_resources */ nullptr,
        /* num_syn_constraint_resources */ 0,
        /* parent_process */ XmInheritParentProcess,
        /* extension */ nullptr,
    },
    {
        /* always_install_accelerators */ False,
        /* geo_matrix_create */ XmInheritGeoMatrixCreate,
        /* focus_moved_proc */ XmInheritFocusMovedProc,
        /* extension */ nullptr,
    },
    {nullptr},
    {nullptr},
};

WidgetClass dtComboBoxWidgetClass = (WidgetClass)&comboClassRec;

namespace {

XmStringTable copy_items(XmStringTable items, int n)
{
    if (!items || n <= 0)
        return nullptr;
    XmStringTable t = (XmStringTable)XtMalloc(sizeof(XmString) * n);
    for (int i = 0; i < n; i++)
        t[i] = XmStringCopy(items[i]);
    return t;
}

void free_items(XmStringTable items, int n)
{
    if (!items)
        return;
    for (int i = 0; i < n; i++)
        XmStringFree(items[i]);
    XtFree((char *)items);
}

XmString copy_string(XmString s)
{
    return s ? XmStringCopy(s) : nullptr;
}

void free_string(XmString &s)
{
    if (s)
        XmStringFree(s);
    s = nullptr;
}

// A string resource after SetValues: the widget keeps its own copy of what
// the caller gave and frees the one it had.  True when one was given.
bool take_string(XmString &now, XmString &old)
{
    if (now == old)
        return false;
    XmString s = copy_string(now);
    free_string(old);
    now = s;
    return true;
}

void check_type(Widget w)
{
    if (C(w).type != DtDROP_DOWN_LIST) {
        XtAppWarning(XtWidgetToApplicationContext(w),
                     "DtComboBox: only comboBoxType 0 (drop-down list) is supported");
        C(w).type = DtDROP_DOWN_LIST;
    }
}

int clamp_position(Widget w, int pos)
{
    int n = C(w).items ? C(w).item_count : 0;
    if (n <= 0)
        return 0;
    return std::clamp(pos, 0, n - 1);
}

// Width the Label needs for the widest item or label string in its font.
Dimension label_need(Widget w)
{
    ComboPart &c = C(w);
    XmRenderTable rt = nullptr;
    Dimension mw = 0, ml = 0, mr = 0, ht = 0, st = 0;
    XtVaGetValues(c.label, XmNrenderTable, &rt, XmNmarginWidth, &mw, XmNmarginLeft, &ml, XmNmarginRight, &mr,
                  XmNhighlightThickness, &ht, XmNshadowThickness, &st, NULL);
    Dimension text = 0;
    if (rt) {
        for (int i = 0; c.items && i < c.item_count; i++)
            text = std::max(text, XmStringWidth(rt, c.items[i]));
        if (c.label_string)
            text = std::max(text, XmStringWidth(rt, c.label_string));
        if (c.sizing_string)
            text = std::max(text, XmStringWidth(rt, c.sizing_string));
    }
    return std::max<int>(1, text + 2 * (mw + ht + st) + ml + mr);
}

void fit_label(Widget w)
{
    Dimension need = label_need(w), have = 0;
    XtVaGetValues(C(w).label, XmNwidth, &have, NULL);
    if (have != need)
        XtVaSetValues(C(w).label, XmNwidth, need, NULL);
}

void show_label(Widget w, XmString s)
{
    XmString empty = nullptr;
    if (!s)
        s = empty = XmStringCreateLocalized((char *)"");
    Widget label = C(w).label;
    XtVaSetValues(label, XmNlabelString, s, NULL);
    if (empty)
        XmStringFree(empty);
    // A new text makes the Label lay itself out for the height it asks
    // for, not the box's height it keeps: the text would sit above the
    // middle.  Laid out again for the size it has.
    XtWidgetProc resize = XtClass(label)->core_class.resize;
    if (resize && XtIsRealized(label))
        resize(label);
}

void show_selection_label(Widget w)
{
    ComboPart &c = C(w);
    if (c.update_label && c.items && c.item_count > 0) {
        XmString s = c.items[clamp_position(w, c.selected_position)];
        free_string(c.label_string);
        c.label_string = XmStringCopy(s);
        show_label(w, c.label_string);
    }
}

// Put the list's selection and keyboard cursor on the selected item and
// scroll it into view.
void sync_list(Widget w)
{
    ComboPart &c = C(w);
    XmListDeselectAllItems(c.list);
    if (!c.items || c.item_count <= 0)
        return;
    int pos = clamp_position(w, c.selected_position) + 1;
    XmListSelectPos(c.list, pos, False);
    XmListSetKbdItemPos(c.list, pos);
    int top = 1, visible = 1;
    XtVaGetValues(c.list, XmNtopItemPosition, &top, XmNvisibleItemCount, &visible, NULL);
    if (pos < top || pos >= top + visible)
        XmListSetPos(c.list, std::max(1, std::min(pos, c.item_count - visible + 1)));
}

void popdown(Widget w)
{
    if (C(w).popped)
        XtPopdown(C(w).shell);
}

void pick(Widget w, int pos, XEvent *event)
{
    ComboPart &c = C(w);
    if (!c.popped || !c.items || pos < 0 || pos >= c.item_count)
        return;
    popdown(w);
    DtComboBoxCallbackStruct cbs;
    cbs.reason = XmCR_SELECT;
    cbs.item_count = c.item_count;
    cbs.prev_position = c.selected_position;
    cbs.item_position = pos;
    cbs.event = event;
    cbs.item_or_text = c.items[pos];
    c.selected_position = pos;
    show_selection_label(w);
    XtCallCallbackList(w, c.selection_callback, &cbs);
}

void popup(Widget w)
{
    ComboPart &c = C(w);
    if (c.popped || !XtIsRealized(w))
        return;
    sync_list(w);
    if (!XtIsRealized(c.shell))
        XtRealizeWidget(c.shell);
    Position rx = 0, ry = 0;
    XtTranslateCoords(w, 0, 0, &rx, &ry);
    Dimension cw = w->core.width, ch = w->core.height;
    XtWidgetGeometry pref{};
    XtQueryGeometry(c.shell, nullptr, &pref);
    Dimension sw = pref.width ? pref.width : c.shell->core.width;
    Dimension sh = pref.height ? pref.height : c.shell->core.height;
    if (c.orientation == XmVERTICAL)
        sw = std::max(sw, cw);
    Screen *scr = XtScreen(w);
    int x = c.orientation == XmVERTICAL ? rx : rx + cw;
    int y = c.orientation == XmVERTICAL ? ry + ch : ry;
    if (y + sh > HeightOfScreen(scr))
        y = c.orientation == XmVERTICAL && ry - sh >= 0 ? ry - sh : std::max(0, HeightOfScreen(scr) - sh);
    if (x + sw > WidthOfScreen(scr))
        x = std::max(0, WidthOfScreen(scr) - sw);
    XtVaSetValues(c.shell, XmNx, (Position)x, XmNy, (Position)y, XmNwidth, sw, XmNheight, sh, NULL);
    c.popped = True;
    XGetInputFocus(XtDisplay(w), &c.focus_before, &c.revert_before);
    // Spring-loaded: a press anywhere else in the application reaches the
    // grab shell, which closes the list.
    XtPopupSpringLoaded(c.shell);
    XmProcessTraversal(c.list, XmTRAVERSE_CURRENT);
}

Widget combo_of(Widget child)
{
    while (child && !XtIsSubclass(child, dtComboBoxWidgetClass))
        child = XtParent(child);
    return child;
}

void PopupLater(XtPointer client, XtIntervalId *)
{
    Widget w = (Widget)client;
    C(w).popup_timer = 0;
    if (XtIsManaged(w) && XtIsSensitive(w))   // not hidden in the meantime
        popup(w);
}

// A drop-down asked for by a button release waits until that release has
// been dispatched: the grab shell, already grabbing, would take the same
// release for a click outside and close the list at once.
void popup_after(Widget w, XEvent *ev)
{
    if (!ev || (ev->type != ButtonPress && ev->type != ButtonRelease))
        popup(w);
    else if (!C(w).popup_timer)
        C(w).popup_timer = XtAppAddTimeOut(XtWidgetToApplicationContext(w), 0, PopupLater, (XtPointer)w);
}

void ArrowCB(Widget arrow, XtPointer, XtPointer call)
{
    Widget w = XtParent(arrow);
    if (C(w).popped)
        popdown(w);
    else
        popup_after(w, call ? ((XmAnyCallbackStruct *)call)->event : nullptr);
}

void LabelEH(Widget label, XtPointer, XEvent *ev, Boolean *)
{
    if (ev->type == ButtonRelease && ev->xbutton.button == Button1)
        popup_after(XtParent(label), ev);
}

// Down (with or without Alt) opens the list from the keyboard, as Space and
// Return do through the arrow's activation.
void ArrowKeyEH(Widget arrow, XtPointer, XEvent *ev, Boolean *cont)
{
    if (ev->type != KeyPress)
        return;
    KeySym sym = XLookupKeysym(&ev->xkey, 0);
    if (sym == XK_Down || sym == XK_KP_Down) {
        popup(XtParent(arrow));
        *cont = False;
    }
}

// The box's mini-help and focus handlers live on the box; the focus itself
// sits on the arrow, so pass its focus changes on.
void ArrowFocusEH(Widget arrow, XtPointer, XEvent *ev, Boolean *)
{
    if (ev->type == FocusIn || ev->type == FocusOut)
        XtDispatchEventToWidget(XtParent(arrow), ev);
}

void BrowseCB(Widget list, XtPointer, XtPointer call)
{
    auto *cbs = (XmListCallbackStruct *)call;
    Widget w = combo_of(list);
    XEvent *ev = cbs->event;
    if (!w || !ev)
        return;
    bool by_pointer = ev->type == ButtonPress || ev->type == ButtonRelease;
    bool by_select_key = false;
    if (ev->type == KeyPress) {
        KeySym sym = XLookupKeysym(&ev->xkey, 0);
        by_select_key = sym == XK_space || sym == XK_KP_Space || sym == XK_Select;
    }
    if (by_pointer || by_select_key)
        pick(w, cbs->item_position - 1, ev);
}

void DefaultActionCB(Widget list, XtPointer, XtPointer call)
{
    auto *cbs = (XmListCallbackStruct *)call;
    Widget w = combo_of(list);
    if (w)
        pick(w, cbs->item_position - 1, cbs->event);
}

void ListKeyEH(Widget list, XtPointer, XEvent *ev, Boolean *cont)
{
    if (ev->type != KeyPress)
        return;
    KeySym sym = XLookupKeysym(&ev->xkey, 0);
    Widget w = combo_of(list);
    if (!w)
        return;
    if (sym == XK_Escape || sym == XK_Cancel) {
        popdown(w);
        *cont = False;
    } else if (sym == XK_space || sym == XK_KP_Space || sym == XK_Select) {
        // The list does not report Space on the item already selected.
        pick(w, XmListGetKbdItemPos(list) - 1, ev);
        *cont = False;
    }
}

void PopdownCB(Widget shell, XtPointer client, XtPointer)
{
    Widget w = (Widget)client;
    (void)shell;
    if (!C(w).popped)
        return;
    C(w).popped = False;
    XtUngrabKeyboard(C(w).shell, XtLastTimestampProcessed(XtDisplay(w)));
    XtUngrabPointer(C(w).shell, XtLastTimestampProcessed(XtDisplay(w)));
    // The grab shell does not give the focus back to our window itself.
    Window fw = C(w).focus_before;
    if (fw != None && fw != PointerRoot && XtWindowToWidget(XtDisplay(w), fw))
        XSetInputFocus(XtDisplay(w), fw, C(w).revert_before, XtLastTimestampProcessed(XtDisplay(w)));
    if (XtIsRealized(C(w).arrow) && XtIsManaged(w))
        XmProcessTraversal(C(w).arrow, XmTRAVERSE_CURRENT);
}

void Initialize(Widget, Widget w, ArgList, Cardinal *)
{
    ComboPart &c = C(w);
    check_type(w);
    c.items = copy_items(c.items, c.item_count);
    if (!c.items)
        c.item_count = 0;
    c.label_string = copy_string(c.label_string);
    c.sizing_string = copy_string(c.sizing_string);
    c.selected_position = clamp_position(w, c.selected_position);
    c.visible_item_count = std::max(1, c.visible_item_count);
    c.popped = False;
    c.popup_timer = 0;

    c.label = XtVaCreateManagedWidget("Label", xmLabelWidgetClass, w,
                                      XmNalignment, c.alignment,
                                      XmNtraversalOn, False,
                                      XmNtopAttachment, XmATTACH_FORM,
                                      XmNbottomAttachment, XmATTACH_FORM,
                                      XmNleftAttachment, XmATTACH_FORM,
                                      NULL);
    c.arrow = XtVaCreateManagedWidget("Arrow", xmArrowButtonWidgetClass, w,
                                      XmNarrowDirection, c.orientation == XmVERTICAL ? XmARROW_DOWN : XmARROW_RIGHT,
                                      XmNwidth, (Dimension)20,
                                      XmNtopAttachment, XmATTACH_FORM,
                                      XmNbottomAttachment, XmATTACH_FORM,
                                      XmNleftAttachment, XmATTACH_WIDGET,
                                      XmNleftWidget, c.label,
                                      XmNrightAttachment, XmATTACH_FORM,
                                      NULL);
    XtAddCallback(c.arrow, XmNactivateCallback, ArrowCB, nullptr);
    XtInsertEventHandler(c.arrow, KeyPressMask, False, ArrowKeyEH, nullptr, XtListHead);
    XtAddEventHandler(c.arrow, FocusChangeMask, False, ArrowFocusEH, nullptr);
    XtAddEventHandler(c.label, ButtonReleaseMask, False, LabelEH, nullptr);

    c.shell = XtVaCreatePopupShell("GrabShell", xmGrabShellWidgetClass, w, XmNownerEvents, True, NULL);
    Arg a[8];
    Cardinal n = 0;
    XtSetArg(a[n], XmNselectionPolicy, XmBROWSE_SELECT); n++;
    XtSetArg(a[n], XmNvisibleItemCount, c.visible_item_count); n++;
    XtSetArg(a[n], XmNitems, c.items); n++;
    XtSetArg(a[n], XmNitemCount, c.item_count); n++;
    // The popup is always as wide as the widest item (see popup), so the
    // list never needs a horizontal scroll bar: it is not even created.
    XtSetArg(a[n], XmNlistSizePolicy, XmVARIABLE); n++;
    // The list is on the screen only while it holds the pointer grab, so
    // no drag can pass over it: its scrolled window needs no drop site for
    // scrolling under a drag, which costs round trips at creation.
    XtSetArg(a[n], XmNautoDragModel, XmAUTO_DRAG_DISABLED); n++;
    c.list = XmCreateScrolledList(c.shell, (char *)"List", a, n);
    XtManageChild(c.list);
    XtAddCallback(c.list, XmNbrowseSelectionCallback, BrowseCB, nullptr);
    XtAddCallback(c.list, XmNdefaultActionCallback, DefaultActionCB, nullptr);
    XtInsertEventHandler(c.list, KeyPressMask, False, ListKeyEH, nullptr, XtListHead);
    XtAddCallback(c.shell, XtNpopdownCallback, PopdownCB, (XtPointer)w);

    if (c.update_label && c.items && !c.label_string)
        c.label_string = XmStringCopy(c.items[c.selected_position]);
    show_label(w, c.label_string);
    sync_list(w);
}

void Destroy(Widget w)
{
    ComboPart &c = C(w);
    if (c.popup_timer)
        XtRemoveTimeOut(c.popup_timer);
    c.popup_timer = 0;
    free_items(c.items, c.item_count);
    c.items = nullptr;
    free_string(c.label_string);
    free_string(c.sizing_string);
}

Boolean SetValues(Widget old, Widget, Widget w, ArgList, Cardinal *)
{
    ComboPart &o = C(old), &c = C(w);
    if (c.type != o.type)
        check_type(w);

    // New items and a new row count reach the list in one call: it lays
    // itself out once.
    Arg list_args[3];
    Cardinal list_n = 0;
    bool items_changed = c.items != o.items || c.item_count != o.item_count;
    if (items_changed) {
        XmStringTable fresh = copy_items(c.items, c.item_count);
        free_items(o.items, o.item_count);
        c.items = fresh;
        if (!fresh)
            c.item_count = 0;
        o.items = nullptr;
        XtSetArg(list_args[list_n], XmNitems, c.items); list_n++;
        XtSetArg(list_args[list_n], XmNitemCount, c.item_count); list_n++;
    }
    if (c.visible_item_count != o.visible_item_count) {
        c.visible_item_count = std::max(1, c.visible_item_count);
        XtSetArg(list_args[list_n], XmNvisibleItemCount, c.visible_item_count); list_n++;
    }
    if (list_n)
        XtSetValues(c.list, list_args, list_n);
    // Items first, then the position, so both may come in one call.
    c.selected_position = clamp_position(w, c.selected_position);
    bool pos_changed = c.selected_position != o.selected_position;

    bool label_given = take_string(c.label_string, o.label_string);
    if (label_given) {
        show_label(w, c.label_string);
    } else if (items_changed || pos_changed || (c.update_label && !o.update_label)) {
        show_selection_label(w);
    }
    if (items_changed || pos_changed)
        sync_list(w);
    if (c.alignment != o.alignment)
        XtVaSetValues(c.label, XmNalignment, c.alignment, NULL);
    if (c.orientation != o.orientation)
        XtVaSetValues(c.arrow, XmNarrowDirection, c.orientation == XmVERTICAL ? XmARROW_DOWN : XmARROW_RIGHT,
                      NULL);
    bool sizing_given = take_string(c.sizing_string, o.sizing_string);
    if (items_changed || label_given || pos_changed || sizing_given)
        fit_label(w);
    return False;
}

void GetValuesHook(Widget w, ArgList args, Cardinal *n)
{
    for (Cardinal i = 0; i < *n; i++)
        if (!strcmp(args[i].name, XmNlabelString))
            *(XmString *)args[i].value = copy_string(C(w).label_string);
}

// Runs before the first layout (Xt calls it when the tree is realised):
// by then the program has given the Label its font.
void ChangeManaged(Widget w)
{
    if (C(w).label && !XtIsRealized(w))
        C(w).label->core.width = label_need(w);
    xmFormClassRec.composite_class.change_managed(w);
    if (C(w).label && XtIsRealized(w))
        fit_label(w);
}

// The Label never gets narrower than the widest item: font and text
// changes of the Label come through here.
XtGeometryResult GeometryManager(Widget child, XtWidgetGeometry *request, XtWidgetGeometry *reply)
{
    Widget w = XtParent(child);
    if (child == C(w).label && (request->request_mode & CWWidth)) {
        Dimension need = label_need(w);
        if (request->width < need)
            request->width = need;
    }
    return xmFormClassRec.composite_class.geometry_manager(child, request, reply);
}

} // namespace

Widget DtCreateComboBox(Widget parent, char *name, ArgList args, Cardinal n)
{
    return XtCreateWidget(name, dtComboBoxWidgetClass, parent, args, n);
}
