// The ways the window ends, and what its buttons Help and Cancel do.
#include <cstdlib>
#include <cstring>

#include "vga.h"

// Start-up without a window: the missing-mode-file dialog is all there is.
// OK ends with status 0 (GetOut2); any other way of closing it ends with 1.
void LoneDialogGoneCB(Widget, XtPointer, XtPointer) { exit(1); }

namespace {

void MissingModeFile(int) { PostExitDialog1(infoptr->toplevel); }

}  // namespace

void SetupMissingModeHook() {
    mode_count_ptr = &infoptr->mode_count;
    missing_modefile_hook = MissingModeFile;
}

void HelpCB(Widget, XtPointer client, XtPointer) {
    Widget top = WindowOf(client).curr_info.toplevel;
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

void BeepCB(Widget w, XtPointer client, XtPointer) {
    if (WindowOf(client).curr_info.mem_choice == 0) XBell(XtDisplay(w), 0);
}

void Quit(Widget w, XtPointer client, XtPointer) {
    const CurrInfo &ci = WindowOf(client).curr_info;
    if (ci.edit.saved) neatexit(0);
    if (!ci.edit.changed) exit(0);
    PostExitDialog(w);
}

void GetOut(Widget w, XtPointer client, XtPointer) {
    if (WindowOf(client).curr_info.edit.saved)
        PostLogoutMsgDialog(w);
    else
        exit(0);
}

void GetOut2(Widget, XtPointer, XtPointer) { neatexit(0); }

void neatexit(int status) {
    if (infoptr && infoptr->edit.saved && newfile) setup::remove_generated(newfile);
    exit(status);
}

