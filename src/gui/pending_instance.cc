// Place-holder of the single-instance check until instance.cc exists: it
// only decides whether the display is local and realises the shell.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/utsname.h>

#include "vga.h"

namespace {
// Takes the host part of the display string, compares it with this machine's node name and interns
// an atom named after the result; AmIRunning hands the local flag on to its caller.
Atom app_id;
}

int GetAppId(Widget shell) {
    char host[256];
    snprintf(host, sizeof host, "%s", DisplayString(XtDisplay(shell)));
    if (char *colon = strchr(host, ':')) *colon = '\0';
    struct utsname un;
    bool have_node = uname(&un) == 0;
    // An empty host (":0") or "unix" is local, and so is a failed uname, so un.nodename is filled
    // whenever the line below appends it.
    bool local = !*host || !strcmp(host, "unix") || !have_node ||
                 !strcmp(host, un.nodename);
    std::string name = "dpytune";
    if (!local) name += un.nodename;
    app_id = XInternAtom(XtDisplay(shell), name.c_str(), False);
    return local ? 1 : 0;
}

int AmIRunning(Widget shell, XtAppContext) {
    int local = GetAppId(shell);
    // The shell has no child yet, and Xt refuses to realize a shell of zero size.
    XtVaSetValues(shell, XmNwidth, 10, XmNheight, 10, XmNmappedWhenManaged, False,
                  nullptr);
    XtRealizeWidget(shell);
    return local;
}

int IsIconic(Widget) { return 0; }
Boolean ConvertSelectionProc(Widget, Atom *, Atom *, Atom *, XtPointer *,
                             unsigned long *, int *) {
    return False;
}
void LoseSelectionProc(Widget, Atom *) {}
void SelectionCB(Widget, XtPointer, Atom *, Atom *, XtPointer, unsigned long *,
                 int *) {}
