/*
 * Runs the setup window inside the test process and reads back what it shows. SetUp makes a
 * scratch copy of the sample X home, a test may then edit the configuration in it, and Start
 * points the environment there and calls StartUp. The readers and input helpers work on the window
 * through the program's globals, such as infoptr and vendordata, so they need a Start first. An
 * exit handler removes the scratch copy.
 */
#include "window_support.h"

#include <cstring>

#include <X11/extensions/XTest.h>
#include <Xm/TextF.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include <Xm/List.h>

namespace fs = std::filesystem;

namespace guitest {

namespace {
// Set by Start, not by SetUp, so a test that skips Start does not use up the process's one start.
bool started;
// Owns the characters that argv_store points into; both outlive Start, so the argument pointers
// stay valid while the window runs.
std::vector<std::string> arg_store;
std::vector<char *> argv_store;

// Most tests end inside the window's own exit(), past any TearDown, so the
// copied X home goes when the process does (not a death test's child,
// whose exit would take it from under the parent).
std::string scratch_xhome;
pid_t scratch_owner;
// The scratch X home and what a test or save of the window generated.
void RemoveScratchXHome() {
    // With an error code remove_all reports failure without throwing; an exception leaving an exit
    // handler would terminate the process.
    std::error_code ec;
    if (getpid() != scratch_owner) return;
    if (!scratch_xhome.empty()) fs::remove_all(scratch_xhome, ec);
    if (unique_quorconfig[0]) unlink(unique_quorconfig);
}
}  // namespace

std::string Board(const std::string &name) {
    return std::string(DPYTEST_BOARDS_DIR) + "/" + name + ".board";
}

void WindowTest::SetUp() {
    if (started) GTEST_SKIP() << "the window starts once per process; run one test per process (ctest does)";
    char tmpl[] = "/tmp/dpytune-gui-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    xhome_ = tmpl;
    // Must come before the assignment below: the name is still empty only on the first SetUp,
    // which keeps the handler from being registered twice.
    if (scratch_xhome.empty()) std::atexit(RemoveScratchXHome);
    scratch_xhome = xhome_;
    scratch_owner = getpid();
    // The target directory already exists, so the contents of the source land directly in it,
    // giving xhome_/defaults/Quorconfig.
    fs::copy(DPYTEST_SOURCE_XHOME, xhome_, fs::copy_options::recursive);
}

int WindowTest::Start(const StartOptions &opt) {
    started = true;
    setenv("QUORHOME", xhome_.c_str(), 1);
    setenv("XAPPLRESDIR", DPYTEST_APP_DEFAULTS_DIR "/", 1);
    if (opt.board.empty())
        setenv("DPYTUNE_BOARD", (xhome_ + "/no-such.board").c_str(), 1);
    else
        setenv("DPYTUNE_BOARD", Board(opt.board).c_str(), 1);
    // Static because priv_command keeps a bare pointer into it, while opt may be a temporary that
    // is gone after the call.
    static std::string priv;
    priv = opt.priv;
    priv_command = priv.c_str();

    arg_store = {"dpytune"};
    if (opt.window_manager_geometry) {
        arg_store.push_back("-geometry");
        arg_store.push_back("+20+20");
    }
    for (const std::string &r : opt.resources) {
        arg_store.push_back("-xrm");
        arg_store.push_back(r);
    }
    // Pointers are taken only once arg_store is complete, since a push_back could move the
    // strings. The default options give argc 3 and four pointers, the last one null.
    argv_store.clear();
    for (std::string &s : arg_store) argv_store.push_back(s.data());
    argv_store.push_back(nullptr);
    int argc = (int)arg_store.size();
    int r = StartUp(&argc, argv_store.data());
    Pump(200);
    return r;
}

void WindowTest::Pump(int ms) {
    // Without an application context there may be no toplevel to read, so Start can call this
    // whatever StartUp returned.
    if (!app_context) return;
    testx::settle(app_context, XtDisplay(infoptr->toplevel), ms);
}

std::string WindowTest::XHomeFile(const std::string &rel) const {
    return xhome_ + "/" + rel;
}

// Edits only the file, so it takes effect at the next Start or Reset. Both swaps must succeed
// before anything is written; a failed assertion leaves the file as it was.
void WindowTest::ConfigureVendor(const std::string &vendor, const std::string &modes) const {
    std::string path = XHomeFile("defaults/Quorconfig");
    std::string q = ReadFile(path);
    const std::pair<std::string, std::string> swaps[] = {
        {"\"Kestrel Imaging\"", "\"" + vendor + "\""}, {"modes/kestrel864.modes", modes}};
    for (const auto &[from, to] : swaps) {
        size_t p = q.find(from);
        ASSERT_NE(p, std::string::npos) << from;
        q.replace(p, from.size(), to);
    }
    WriteFile(path, q);
}

// Walks the string's components: text is appended, a separator becomes a line break, and other
// kinds are dropped. A null string gives "".
std::string Text(XmString s) {
    std::string r;
    XmStringContext ctx;
    if (!s || !XmStringInitContext(&ctx, s)) return r;
    unsigned int len;
    XtPointer val;
    XmStringComponentType type;
    while ((type = XmStringGetNextTriple(ctx, &len, &val)) != XmSTRING_COMPONENT_END) {
        if (type == XmSTRING_COMPONENT_TEXT || type == XmSTRING_COMPONENT_LOCALE_TEXT ||
            type == XmSTRING_COMPONENT_WIDECHAR_TEXT)
            r.append((const char *)val, len);
        else if (type == XmSTRING_COMPONENT_SEPARATOR)
            r += '\n';
        // Each value handed out belongs to the caller, also for the components skipped above;
        // XtFree accepts null.
        XtFree((char *)val);
    }
    XmStringFreeContext(ctx);
    return r;
}

namespace {
// A compound-string resource as text (the getter hands out a copy).
std::string StringResource(Widget w, const char *name) {
    XmString s = nullptr;
    XtVaGetValues(w, name, &s, nullptr);
    std::string r = Text(s);
    XmStringFree(s);
    return r;
}
}  // namespace

std::string LabelText(Widget w) { return StringResource(w, XmNlabelString); }

std::string MessageText(Widget dialog) { return StringResource(dialog, XmNmessageString); }

std::vector<std::string> ListItems(Widget combo) {
    Widget list = XtNameToWidget(combo, "*List");
    XmStringTable items = nullptr;
    int count = 0;
    // The item table is the widget's own, not a copy, so it must not be freed here.
    XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
    std::vector<std::string> out;
    for (int i = 0; i < count; i++) out.push_back(Text(items[i]));
    return out;
}

int SelectedPosition(Widget combo) {
    int pos = -1;
    XtVaGetValues(combo, DtNselectedPosition, &pos, nullptr);
    return pos;
}

void Pick(Widget combo, int position) {
    XtVaSetValues(combo, DtNselectedPosition, position, nullptr);   // as a click does
    DtComboBoxCallbackStruct cbs{};
    // The callbacks run synchronously, so a test can check their effects as soon as Pick returns.
    cbs.reason = XmCR_SELECT;
    cbs.item_position = position;
    XtCallCallbacks(combo, DtNselectionCallback, &cbs);
}

Widget Child(Widget w, const char *name) { return XtNameToWidget(w, name); }

// ---- helpers of the window tests ----

int VendorIndexOf(const char *vendor, const char *chipset) {
    for (int i = 0; i < infoptr->vendor_count; i++)
        if (!strcmp(vendordata[i]->vendor, vendor) &&
            !strcmp(vendordata[i]->chipset, chipset))
            return i;
    return -1;
}

// Needs a real index, not the -1 that VendorIndexOf gives for no match.
std::string Line(int vendor_index) { return vendordata[vendor_index]->list_line; }

// Null counts as not managed, so a dialog slot that was never filled can be passed.
bool Managed(Widget w) { return w && XtIsManaged(w); }

// Alt held, a short pause, the key, then Alt released: Motif needs the gap.
void AltKey(Display *dpy, KeySym key, XtAppContext app) {
    KeyCode alt = XKeysymToKeycode(dpy, XK_Alt_L);
    KeyCode k = XKeysymToKeycode(dpy, key);
    XTestFakeKeyEvent(dpy, alt, True, 0);
    // Sends the Alt press to the server now, so that the pump below can deliver it before the key
    // follows.
    XSync(dpy, False);
    testx::pump(app, 60);
    XTestFakeKeyEvent(dpy, k, True, 0);
    XTestFakeKeyEvent(dpy, k, False, 0);
    XTestFakeKeyEvent(dpy, alt, False, 0);
    XSync(dpy, False);
    testx::pump(app, 150);
}

// Simulated keys go to the window with the focus, so call this before AltKey.
void FocusWindow() {
    Display *dpy = XtDisplay(infoptr->toplevel);
    XSetInputFocus(dpy, XtWindow(infoptr->toplevel), RevertToParent, CurrentTime);
    XSync(dpy, False);
    testx::pump(app_context, 100);
}

// The configuration's monitor_size set to size.
void ConfigureMonitorSize(const std::string &path, const std::string &size) {
    std::string q = ReadFile(path);
    size_t at = q.find("monitor_size = ");
    ASSERT_NE(at, std::string::npos);
    at += strlen("monitor_size = ");
    // Replaces up to the next blank, tab or line end: "monitor_size = 13x10" with size "14x9"
    // becomes "monitor_size = 14x9", and the rest of the line stays.
    q.replace(at, q.find_first_of(" \t\n", at) - at, size);
    WriteFile(path, q);
}

// The rows of the window (the children of rc1), top to bottom.
std::vector<Widget> Rows() {
    WidgetList kids;
    Cardinal n;
    XtVaGetValues(Child(infoptr->toplevel, "rc1"), XmNchildren, &kids, XmNnumChildren, &n,
                  nullptr);
    // Copies the list, because the array returned is the widget's own.
    return std::vector<Widget>(kids, kids + n);
}

// Caption and text of each detected line, top to bottom.
std::vector<std::pair<std::string, std::string>> DetectedLines() {
    std::vector<std::pair<std::string, std::string>> lines;
    for (Widget row : Rows()) {
        // A name without "*" matches direct children only; rows lacking either child are passed
        // over.
        Widget cap = XtNameToWidget(row, "cap"), msg = XtNameToWidget(row, "msg");
        if (cap && msg) lines.push_back({LabelText(cap), LabelText(msg)});
    }
    return lines;
}

// The texts of the detected lines (chip, memory, monitor), top to bottom.
std::vector<std::string> DetectedTexts() {
    std::vector<std::string> texts;
    for (const auto &line : DetectedLines()) texts.push_back(line.second);
    return texts;
}

std::string FieldText(Widget text) {
    char *s = XmTextFieldGetString(text);
    std::string v = s ? s : "";
    XtFree(s);
    return v;
}

XKeyEvent KeyEventFor(Widget w, KeySym sym) {
    // Zeroed, so no modifier is set. The event is only built, not sent, and w must be realized to
    // have a window.
    XKeyEvent ev{};
    ev.type = KeyPress;
    ev.display = XtDisplay(w);
    ev.window = XtWindow(w);
    ev.keycode = XKeysymToKeycode(ev.display, sym);
    return ev;
}

}  // namespace guitest

// InitGoogleTest takes its own flags out of argv first. The framework owns and deletes the
// environment, whose set-up runs before the first test.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new testx::XvfbEnvironment(true));
    return RUN_ALL_TESTS();
}
