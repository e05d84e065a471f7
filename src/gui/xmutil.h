// Small conveniences over Xt and Motif for the window's files.
#ifndef DPYTUNE_XMUTIL_H
#define DPYTUNE_XMUTIL_H

#include <initializer_list>

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

namespace gui {

// Rows a drop-down list of count items shows: all of them when they fit in
// half the screen (the list then opens below or above its box without
// covering the rows on the other side, the button bar among them), else
// as many as fit there.
inline int ListRows(Widget combo, XmFontList font, int count) {
    XmString probe = XmStringCreateLocalized(const_cast<char *>("Xg"));
    int row = (font ? XmStringHeight(font, probe) : 13) + 4;   // highlight and spacing
    XmStringFree(probe);
    int fit = (HeightOfScreen(XtScreen(combo)) / 2 - 2 * row) / (row > 0 ? row : 1);
    if (fit < 4) fit = 4;
    return count < 1 ? 1 : count < fit ? count : fit;
}

// One resource setting; any integral, enum or pointer value.
struct Res {
    template <class T>
    Res(const char *n, T v) : name(n), value((XtArgVal)v) {}
    const char *name;
    XtArgVal value;
};

// An argument list built in place: Args{{XmNwidth, 10}, {XmNheight, 5}}.
class Args {
public:
    Args() = default;
    Args(std::initializer_list<Res> list) {
        for (const Res &r : list) add(r.name, r.value);
    }
    template <class T>
    Args &add(const char *name, T value) {
        XtSetArg(args_[n_], const_cast<char *>(name), (XtArgVal)value);
        ++n_;
        return *this;
    }
    Arg *get() { return args_; }
    Cardinal count() const { return n_; }
    void apply(Widget w) { XtSetValues(w, args_, n_); }

private:
    Arg args_[24];
    Cardinal n_ = 0;
};

// A compound string freed when it goes out of scope.
class XmStr {
public:
    explicit XmStr(const char *text)
        : s_(XmStringCreateLocalized(const_cast<char *>(text))) {}
    explicit XmStr(XmString s) : s_(s) {}
    ~XmStr() { if (s_) XmStringFree(s_); }
    XmStr(const XmStr &) = delete;
    XmStr &operator=(const XmStr &) = delete;
    operator XmString() const { return s_; }

private:
    XmString s_;
};

inline Widget Create(WidgetClass cls, const char *name, Widget parent,
                     Args args = {}) {
    return XtCreateWidget(name, cls, parent, args.get(), args.count());
}
inline Widget CreateManaged(WidgetClass cls, const char *name, Widget parent,
                            Args args = {}) {
    return XtCreateManagedWidget(name, cls, parent, args.get(), args.count());
}

template <class T>
T GetValue(Widget w, const char *name) {
    T v{};
    XtVaGetValues(w, name, &v, nullptr);
    return v;
}

}  // namespace gui

#endif
