// The yardstick of bench_gui: a Motif shell with one label, mapped.
#include <Xm/Label.h>
#include <Xm/Xm.h>

int main(int argc, char **argv) {
    XtAppContext app;
    XtSetLanguageProc(nullptr, nullptr, nullptr);
    Widget top = XtAppInitialize(&app, const_cast<char *>("Minimal"), nullptr, 0,
                                 &argc, argv, nullptr, nullptr, 0);
    XmString s = XmStringCreateLocalized(const_cast<char *>("Screenwright"));
    XtVaCreateManagedWidget("label", xmLabelWidgetClass, top, XmNlabelString, s,
                            nullptr);
    // The label keeps its own copy of the string, so this one can go before the window is shown.
    XmStringFree(s);
    XtRealizeWidget(top);
    // Does not return; bench_gui kills the process once the window is mapped.
    XtAppMainLoop(app);
}
