/*
 * Runs the setup window inside the test process and gives tests plain values to compare. SetUp
 * copies the sample X home to a fresh temporary directory, which a test may edit before Start
 * points the environment at it, builds a command line and calls StartUp. The started flag limits a
 * process to one window, and an exit handler removes the copy. The remaining functions turn widget
 * resources into strings or positions and imitate a pick in a combo box.
 */
#include "window_support.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include <Xm/List.h>

namespace fs = std::filesystem;

namespace guitest {

namespace {
bool started;
std::vector<std::string> arg_store;
// Points into the strings of arg_store, so that vector must stay unchanged while these pointers
// are in use.
std::vector<char *> argv_store;

// Most tests end inside the window's own exit(), past any TearDown, so the
// copied X home goes when the process does (not a death test's child,
// whose exit would take it from under the parent).
std::string scratch_xhome;
pid_t scratch_owner;
// The scratch X home and what a test or save of the window generated.
void RemoveScratchXHome() {
    // The error_code overload keeps a failed removal from throwing during exit.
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
    // Must precede the assignment below: the path is empty only the first time, so the handler is
    // registered once.
    if (scratch_xhome.empty()) std::atexit(RemoveScratchXHome);
    scratch_xhome = xhome_;
    scratch_owner = getpid();
    fs::copy(DPYTEST_SOURCE_XHOME, xhome_, fs::copy_options::recursive);
}

int WindowTest::Start(const StartOptions &opt) {
    started = true;
    setenv("QUORHOME", xhome_.c_str(), 1);
    setenv("XAPPLRESDIR", DPYTEST_APP_DEFAULTS_DIR "/", 1);
    // An empty name still sets the variable, overriding any value inherited from the caller's
    // environment.
    if (opt.board.empty())
        setenv("DPYTUNE_BOARD", (xhome_ + "/no-such.board").c_str(), 1);
    else
        setenv("DPYTUNE_BOARD", Board(opt.board).c_str(), 1);
    // Static because priv_command keeps a bare pointer to its characters after Start returns.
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
    argv_store.clear();
    // Taken only once arg_store is complete, since a push_back could reallocate it and move the
    // strings.
    for (std::string &s : arg_store) argv_store.push_back(s.data());
    // The terminating null is not counted in argc: default options plus one resource give argc 5
    // and six pointers.
    argv_store.push_back(nullptr);
    int argc = (int)arg_store.size();
    int r = StartUp(&argc, argv_store.data());
    Pump(200);
    return r;
}

void WindowTest::Pump(int ms) {
    // Lets Start pump even when StartUp left no application context.
    if (!app_context) return;
    testx::settle(app_context, XtDisplay(infoptr->toplevel), ms);
}

std::string WindowTest::XHomeFile(const std::string &rel) const {
    return xhome_ + "/" + rel;
}

// Edits the copied configuration, so it takes effect at the next read: call it before Start or
// before a Reset. A missing original text fails the test and returns before anything is written.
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

// Joins the text segments and turns separators into newlines, so "A", separator, "B" gives "A\nB";
// other components are dropped. Null gives an empty string.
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
        // Each triple's value is allocated for the caller.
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
    // The table still belongs to the list widget, so unlike a label string it is not freed.
    XmStringTable items = nullptr;
    int count = 0;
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
    cbs.reason = XmCR_SELECT;
    cbs.item_position = position;
    // Setting the resource alone does not stand for a user's choice; the callbacks are run by
    // hand, with just reason and position filled in.
    XtCallCallbacks(combo, DtNselectionCallback, &cbs);
}

// A plain name finds a direct child, a leading "*" one at any depth; no match gives null.
Widget Child(Widget w, const char *name) { return XtNameToWidget(w, name); }

}  // namespace guitest

// Google Test takes ownership of the environment and sets it up before the first test, so a
// display exists by then.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new testx::XvfbEnvironment(true));
    return RUN_ALL_TESTS();
}
