/*
 * Gives Motif tests one display connection, opened on the first call to app() and shared from then
 * on, and a throwaway Shell for their widgets. A test builds its widgets inside box and then calls
 * show(), which realises the shell, waits until it is viewable and takes the focus. The destructor
 * runs the event loop after destroying the widget, so later tests start without its leftovers.
 */
#include "xtapp.h"

#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <clocale>

namespace xtapp {

App &app()
{
    static App a = [] {
        App r;
        // A null procedure selects Xt's default one, which sets the locale while the display is
        // being opened, so this must precede XtOpenDisplay.
        XtSetLanguageProc(nullptr, nullptr, nullptr);
        XtToolkitInitialize();
        r.app = XtCreateApplicationContext();
        int argc = 1;
        char arg0[] = "platform-test";
        char *argv[] = {arg0, nullptr};
        r.dpy = XtOpenDisplay(r.app, nullptr, "platformTest", "PlatformTest", nullptr, 0, &argc, argv);
        return r;
    }();
    return a;
}

Shell::Shell(const char *name)
{
    shell = XtVaAppCreateShell(name, "PlatformTest", topLevelShellWidgetClass, app().dpy, NULL);
    box = XtVaCreateManagedWidget("box", xmRowColumnWidgetClass, shell, XmNorientation, XmVERTICAL, NULL);
}

Shell::~Shell()
{
    XtDestroyWidget(shell);
    settle(10);
}

void Shell::focus()
{
    XSync(app().dpy, False);
    // The server answers BadMatch for a window that is not viewable, hence the wait in show().
    XSetInputFocus(app().dpy, XtWindow(shell), RevertToPointerRoot, CurrentTime);
    settle(30);
}

void Shell::show()
{
    XtRealizeWidget(shell);
    testx::pump_until(app().app, [&] { return testx::viewable(shell); });
    settle(30);
    focus();
}

std::string text_of(XmString s)
{
    if (!s)
        return "";
    char *t = (char *)XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL);
    std::string r = t ? t : "";
    XtFree(t);
    return r;
}

std::string label_text(Widget w)
{
    XmString s = nullptr;
    XtVaGetValues(w, XmNlabelString, &s, NULL);
    std::string r = text_of(s);
    // XtVaGetValues hands out a copy of the label's compound string, which the caller must free.
    XmStringFree(s);
    return r;
}

std::string field_text(Widget tf)
{
    char *t = XmTextFieldGetString(tf);
    std::string r = t ? t : "";
    XtFree(t);
    return r;
}

void settle(int ms) { testx::settle(app().app, app().dpy, ms); }

} // namespace xtapp
