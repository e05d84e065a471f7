// Place-holders of the mini-help and keyboard handlers until minihelp.cc
// exists: the help text follows the focus, nothing else.
#include <Xm/Text.h>

#include "vga.h"

Widget this_focus_widget;

void MiniHelpEH(Widget, XtPointer index, XEvent *event, Boolean *) {
    if (event->type != FocusIn || rsc_table.svDebug || !mini_help_widget) return;
    const char *text = mini_help_array[(long)index];
    if (text) XmTextSetString(mini_help_widget, const_cast<char *>(text));
}

void TrackBarFormConfEH(Widget, XtPointer, XEvent *, Boolean *) {}
void GrabCancelKey(Widget) {}
void CancelKeyEH(Widget w, XtPointer, XEvent *, Boolean *) {
    Quit(w, nullptr, nullptr);
}
