// One toolkit application per test program, and a fresh top-level shell
// per test.
#ifndef DPY_TESTS_PLATFORM_XTAPP_H
#define DPY_TESTS_PLATFORM_XTAPP_H

#include "testx.h"

#include <Xm/Xm.h>
#include <string>

namespace xtapp {

struct App {
    XtAppContext app = nullptr;
    Display *dpy = nullptr;
};

App &app();

// A realised, mapped top-level shell holding a vertical row-column.
struct Shell {
    Widget shell = nullptr;
    Widget box = nullptr;
    explicit Shell(const char *name = "test");
    ~Shell();
    void show();                // realise, map, wait, take the X focus
    void focus();               // give the shell the X input focus
};

std::string text_of(XmString s);        // plain text of a compound string
std::string label_text(Widget w);       // XmNlabelString of a label
std::string field_text(Widget tf);      // the text of a text field
void settle(int ms = 60);               // sync and run the event loop

} // namespace xtapp

#endif
