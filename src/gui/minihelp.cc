// The mini-help area following the keyboard focus, the centred button bar
// and the Escape key acting as Cancel.
#include <X11/Xlib.h>
#include <Xm/Text.h>

#include "vga.h"

// Follows the keyboard focus, the size of the window and the Escape key. The trampolines at the
// end unpack their client data and call the SetupWindow methods of the same name. A plain focus
// change either writes the control's help text or, if another part has left a widget in
// this_focus_widget, sends the focus on to that widget. GrabCancelKey must have run before Escape
// reaches CancelKeyEH and, through it, Quit.
Widget this_focus_widget;

namespace {

// While this is -1 the chip name is traced as well. The -2 matches no control's index, so the help
// text is written anew after a redirection.
int last_help_index = -1;      // -2 after a focus redirection
int last_bar_offset = -1;

// Indexed by the X protocol numbers, from NotifyNormal = 0 to NotifyWhileGrabbed = 3, so the order
// must stay.
const char *const focus_modes[] = {"Normal", "Grab", "Ungrab", "WhileGrabbed"};
const char *const focus_details[] = {
    "Ancestor", "Virtual", "Inferior", "Nonlinear", "NonlinearVirtual",
    "Pointer", "PointerRoot", "DetailNone"};

// Motif refuses a traversal started while it is still moving the focus, so
// the redirection runs once this focus change is over.
void MoveFocusLater(XtPointer client, XtIntervalId *) {
    XmProcessTraversal((Widget)client, XmTRAVERSE_CURRENT);
}

// N comes from the table itself, so the range check follows its length: in focus_modes 3 gives
// "WhileGrabbed" and 4 gives "?".
template <size_t N>
const char *NameOf(const char *const (&names)[N], int value) {
    return value >= 0 && value < (int)N ? names[value] : "?";
}

}  // namespace

void SetupWindow::MiniHelpEH(Widget w, int index, XEvent *event) {
    if (event->type != FocusIn) return;
    const XFocusChangeEvent &fe = event->xfocus;
    if (last_help_index == -1)
        WriteTrace("chipname=`%s'.", chipname ? chipname : "Can't detect");
    WriteTrace("FocusIn=%s, mode=%s, detail=%s.", XtName(w),
               NameOf(focus_modes, fe.mode), NameOf(focus_details, fe.detail));
    if (fe.mode != NotifyNormal || fe.detail != NotifyAncestor) return;

    if (this_focus_widget) {
        Widget target = this_focus_widget;
        // Cleared before the move, or the FocusIn that the move causes would be redirected again.
        this_focus_widget = nullptr;
        last_help_index = -2;
        XtAppAddTimeOut(XtWidgetToApplicationContext(w), 0, MoveFocusLater,
                        (XtPointer)target);
        return;
    }
    if (index == last_help_index) return;
    if (!rsc_table.svDebug && mini_help_widget && index >= 0 &&
        index < HELP_COUNT && mini_help_array[index])
        XmTextSetString(mini_help_widget,
                        const_cast<char *>(mini_help_array[index]));
    last_help_index = index;
}

void SetupWindow::TrackBarFormConfEH(XEvent *event) {
    if (event->type != ConfigureNotify) return;
    const BarFormConfData &bar = bar_form_conf_data;
    const CurrInfo &ci = curr_info;
    Dimension w_top = 0, w_vendor = 0;
    XtVaGetValues(ci.toplevel, XmNwidth, &w_top, nullptr);
    XtVaGetValues(ci.vendor_combo, XmNwidth, &w_vendor, nullptr);
    int offset;
    // Centring takes half the spare width: a window of 800 and a bar of 500 give 150.
    if (event->xconfigure.width <= (int)w_vendor &&
        w_top + rsc_table.extraSpace < WidthOfScreen(XtScreen(ci.toplevel)))
        offset = ((int)w_top - (int)bar.width) / 2;
    else
        offset = rsc_table.fbLeftOffset;
    WriteTrace("TrackBarFormConfEH - this_offset=%d, last_offset=%d", offset,
               last_bar_offset);
    // A new offset can lay the form out again and bring another ConfigureNotify; an unchanged
    // offset ends that round here.
    if (offset == last_bar_offset) return;
    last_bar_offset = offset;
    XtVaSetValues(bar.first_button, XmNrecomputeSize, False, XmNleftOffset,
                  offset, nullptr);
}

void GrabCancelKey(Widget shell) {
    Display *dpy = XtDisplay(shell);
    KeyCode codes[2] = {0, 0};
    int found = 0;
    KeySym escape = XStringToKeysym("Escape");
    if (escape != NoSymbol) {
        KeyCode kc = XKeysymToKeycode(dpy, escape);
        if (kc) codes[found++] = kc;
    }
    if (found) {
        KeySym cancel = XStringToKeysym("osfCancel");
        if (cancel != NoSymbol && cancel != escape) {
            KeyCode kc = XKeysymToKeycode(dpy, cancel);
            // On a keyboard where both keysyms share a key, one grab is enough.
            if (kc && kc != codes[0]) codes[found++] = kc;
        }
    }
    WriteTrace("GrabCancelKey - Got %d (0x%x, 0x%x).", found, codes[0], codes[1]);
    if (!found) return;
    // AnyModifier lets Escape work with Caps Lock or Num Lock on.
    for (int i = 0; i < found; i++)
        XtGrabKey(shell, codes[i], AnyModifier, True, GrabModeAsync,
                  GrabModeAsync);
    XtInsertRawEventHandler(shell, KeyPressMask, False, CancelKeyEH, &the_window,
                            XtListHead);
}

void CancelKeyEH(Widget w, XtPointer client, XEvent *event, Boolean *) {
    WriteTrace("CancelKeyEH - keycode=0x%x...", event->xkey.keycode);
    Quit(w, client, nullptr);
}

// ---- the trampolines ----

void MiniHelpEH(Widget w, XtPointer client, XEvent *event, Boolean *) {
    const WindowValue &v = ValueOf(client);
    v.window->MiniHelpEH(w, (int)v.value, event);
}

void TrackBarFormConfEH(Widget, XtPointer client, XEvent *event, Boolean *) {
    WindowOf(client).TrackBarFormConfEH(event);
}
