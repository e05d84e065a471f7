// The window where the server cannot change modes (Xvfb's one fixed
// mode): Apply is greyed out, and the help line says why when the pointer
// is over it.
#include "window_support.h"

#include <X11/extensions/XTest.h>
#include <Xm/Text.h>

namespace guitest {
namespace {

class ApplyOnXvfb : public WindowTest {};

TEST_F(ApplyOnXvfb, GreyedOutAndSaysWhy) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    Pump(200);
    Widget apply = Child(ci.toplevel, "*apply");
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(LabelText(apply), "Apply");
    EXPECT_FALSE(XtIsSensitive(apply));
    // Between Save and Standard VGA.
    Widget left = nullptr;
    XtVaGetValues(apply, XmNleftWidget, &left, nullptr);
    EXPECT_EQ(left, Child(ci.toplevel, "*save"));
    XtVaGetValues(Child(ci.toplevel, "*restore"), XmNleftWidget, &left, nullptr);
    EXPECT_EQ(left, apply);

    Display *dpy = XtDisplay(apply);
    Dimension w = 0, h = 0;
    XtVaGetValues(apply, XmNwidth, &w, XmNheight, &h, nullptr);
    int x, y;
    Window child;
    XTranslateCoordinates(dpy, XtWindow(apply), DefaultRootWindow(dpy), w / 2, h / 2, &x, &y,
                          &child);
    // from a place outside the window, and from the bar beside it
    XTestFakeMotionEvent(dpy, -1, 1279, 1023, CurrentTime);
    testx::settle(app_context, dpy, 100);
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    testx::settle(app_context, dpy, 300);
    char *text = XmTextGetString(mini_help_widget);
    EXPECT_STREQ(text, "Apply is not available here: the X server has one fixed mode (1280x1024) "
                       "and cannot add another.");
    XtFree(text);
    // from the gap between Save and Apply
    XmTextSetString(mini_help_widget, const_cast<char *>(""));
    XTestFakeMotionEvent(dpy, -1, x - w / 2 - rsc_table.barHorizSp / 2, y, CurrentTime);
    testx::settle(app_context, dpy, 100);
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    testx::settle(app_context, dpy, 300);
    text = XmTextGetString(mini_help_widget);
    EXPECT_NE(std::string(text).find("Apply is not available here"), std::string::npos) << text;
    XtFree(text);
}

}  // namespace
}  // namespace guitest
