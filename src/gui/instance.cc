// One setup window per display: the first instance owns a selection named
// after the program (and, on a remote display, after this machine); a
// second one asks the owner to raise its window and ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/utsname.h>

#include <X11/Xatom.h>

#include "vga.h"

namespace {

Atom app_id;

// How long a second instance waits for the owner's answer before it gives
// up.  Xt itself times a conversion out after its selection timeout (5 s
// by default); this bounds the whole wait, answer or not.
const unsigned long kAnswerWaitMs = 10000;

Atom Intern(Display *dpy, const char *name) {
    return XInternAtom(dpy, name, False);
}

void OwnOrDie(Widget w) {
    if (!XtOwnSelection(w, app_id, CurrentTime, ConvertSelectionProc,
                        LoseSelectionProc, nullptr)) {
        fprintf(stderr, "%s\n", ggt(TXT_ERR_SELECTION));
        exit(2);
    }
}

void NoAnswer(XtPointer, XtIntervalId *) {
    fprintf(stderr, "dpytune: another dpytune holds this display but did not "
                    "answer; giving up\n");
    exit(2);
}

}  // namespace

int GetAppId(Widget shell) {
    char host[256];
    snprintf(host, sizeof host, "%s", DisplayString(XtDisplay(shell)));
    if (char *colon = strchr(host, ':')) *colon = '\0';
    struct utsname un;
    bool have_node = uname(&un) == 0;
    bool local = !*host || !strcmp(host, "unix") || !have_node ||
                 !strcmp(host, un.nodename);
    std::string name = "dpytune";
    if (!local) name += un.nodename;
    app_id = Intern(XtDisplay(shell), name.c_str());
    return local ? 1 : 0;
}

int AmIRunning(Widget shell, XtAppContext app) {
    int local = GetAppId(shell);
    XtVaSetValues(shell, XmNwidth, 10, XmNheight, 10, XmNmappedWhenManaged,
                  False, nullptr);
    XtRealizeWidget(shell);

    Display *dpy = XtDisplay(shell);
    if (XGetSelectionOwner(dpy, app_id) == None) {
        OwnOrDie(shell);
        return local;
    }
    XtGetSelectionValue(shell, app_id, Intern(dpy, "RAISE_ME"), SelectionCB,
                        nullptr, CurrentTime);
    XtAppAddTimeOut(app, kAnswerWaitMs, NoAnswer, nullptr);
    XtAppMainLoop(app);     // ends in SelectionCB or NoAnswer
    exit(2);
}

int IsIconic(Widget shell) {
    Display *dpy = XtDisplay(shell);
    Atom wm_state = Intern(dpy, "WM_STATE");
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    int iconic = 0;
    if (XGetWindowProperty(dpy, XtWindow(shell), wm_state, 0, 2, False,
                           wm_state, &type, &format, &items, &after,
                           &data) == Success &&
        type == wm_state && items >= 1 && format == 32 && data)
        iconic = ((long *)data)[0] == IconicState;
    if (data) XFree(data);
    return iconic;
}

Boolean ConvertSelectionProc(Widget w, Atom *selection, Atom *target,
                             Atom *type, XtPointer *value,
                             unsigned long *length, int *format) {
    if (*selection != app_id) return False;
    Display *dpy = XtDisplay(w);
    Atom raise_me = Intern(dpy, "RAISE_ME");
    if (*target == Intern(dpy, "TARGETS")) {
        Atom *list = (Atom *)XtMalloc(sizeof(Atom));
        list[0] = raise_me;
        *type = XA_ATOM;
        *value = (XtPointer)list;
        *length = 1;
        *format = 32;
        return True;
    }
    if (*target == raise_me) {
        Window win = XtWindow(w);
        if (IsIconic(w)) {
            XMapRaised(dpy, win);
        } else {
            XRaiseWindow(dpy, win);
            // Focusing a window not yet on the screen (still starting up)
            // is a protocol error that would end this instance.
            XWindowAttributes wa;
            if (XGetWindowAttributes(dpy, win, &wa) && wa.map_state == IsViewable)
                XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
        }
        char *ok = XtMalloc(3);
        memcpy(ok, "OK", 3);
        *type = raise_me;
        *value = (XtPointer)ok;
        *length = 3;
        *format = 8;
        return True;
    }
    return False;
}

void LoseSelectionProc(Widget w, Atom *selection) {
    if (*selection != app_id) return;
    WriteTrace("LoseSelectionProc - re-grab it.");
    OwnOrDie(w);
}

void SelectionCB(Widget w, XtPointer, Atom *selection, Atom *type, XtPointer value,
                 unsigned long *, int *) {
    if (value) XtFree((char *)value);
    if (*selection == app_id && *type == Intern(XtDisplay(w), "RAISE_ME")) {
        fprintf(stderr, "dpytune: dpytune is already running on display %s; "
                        "raised its window\n", DisplayString(XtDisplay(w)));
        exit(0);
    }
}
