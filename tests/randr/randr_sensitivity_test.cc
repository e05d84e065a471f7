// Where Apply may not run, it is greyed out, and the help line says why
// when the pointer is over it: a server that cannot change modes (Xvfb's
// one fixed mode), or a view-only window on one that can (the dummy Xorg).
#include "window_support.h"

#include <X11/extensions/XTest.h>
#include <memory>
#include <Xm/Text.h>

#include "xorg_server.h"

namespace guitest {
namespace {

// The help line after the pointer went into the button from outside the
// window, and after it went in from the gap before it.
std::vector<std::string> HelpOverApply(Widget apply);

class ApplyOnXvfb : public WindowTest {};

TEST_F(ApplyOnXvfb, GreyedOutAndSaysWhy) {
    ASSERT_EQ(Start(), 1);
    CurrInfo &ci = *infoptr;
    Pump(200);
    Widget apply = Child(ci.toplevel, "*apply");
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(LabelText(apply), "Apply");
    EXPECT_FALSE(XtIsSensitive(apply));
    const std::string why =
        "Apply is not available here: the X server has one fixed mode (1280x1024) and cannot "
        "add another.";
    EXPECT_EQ(HelpOverApply(apply), std::vector<std::string>(2, why));
    // Between Save and Standard VGA.
    Widget left = nullptr;
    XtVaGetValues(apply, XmNleftWidget, &left, nullptr);
    EXPECT_EQ(left, Child(ci.toplevel, "*save"));
    XtVaGetValues(Child(ci.toplevel, "*restore"), XmNleftWidget, &left, nullptr);
    EXPECT_EQ(left, apply);
}

class ApplyOnXorg : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        server_ = std::make_unique<xorgtest::Xorg>(std::vector<std::string>{});
        if (!server_->ok()) GTEST_SKIP() << server_->why();
        setenv("DISPLAY", server_->display().c_str(), 1);
    }
    std::unique_ptr<xorgtest::Xorg> server_;
};

TEST_F(ApplyOnXorg, ViewOnlyGreysItOut) {
    ASSERT_EQ(Start(StartOptions().Priv("false")), 1);
    Pump(200);
    Widget apply = Child(infoptr->toplevel, "*apply");
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(XtIsSensitive(apply));
    EXPECT_EQ(HelpOverApply(apply), std::vector<std::string>(
                                        2, "Apply is not available here: the window is view-only."));
}

TEST_F(ApplyOnXorg, AvailableWhereTheServerCan) {
    ASSERT_EQ(Start(), 1);
    Pump(200);
    Widget apply = Child(infoptr->toplevel, "*apply");
    ASSERT_NE(apply, nullptr);
    EXPECT_TRUE(XtIsSensitive(apply));
}

std::vector<std::string> HelpOverApply(Widget apply) {
    std::vector<std::string> out;
    Display *dpy = XtDisplay(apply);
    Dimension w = 0, h = 0;
    XtVaGetValues(apply, XmNwidth, &w, XmNheight, &h, nullptr);
    int x, y;
    Window child;
    XTranslateCoordinates(dpy, XtWindow(apply), DefaultRootWindow(dpy), w / 2, h / 2, &x, &y,
                          &child);
    int corner_x = WidthOfScreen(XtScreen(apply)) - 1, corner_y = HeightOfScreen(XtScreen(apply)) - 1;
    for (int from_x : {corner_x, x - w / 2 - rsc_table.barHorizSp / 2}) {
        XmTextSetString(mini_help_widget, const_cast<char *>(""));
        XTestFakeMotionEvent(dpy, -1, from_x, from_x == corner_x ? corner_y : y, CurrentTime);
        testx::settle(app_context, dpy, 100);
        XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
        testx::settle(app_context, dpy, 300);
        char *text = XmTextGetString(mini_help_widget);
        out.push_back(text);
        XtFree(text);
    }
    return out;
}

}  // namespace
}  // namespace guitest
