// Desktop initialisation and the help queue.  Without a desktop help
// service the request is served here: the section is read from the help
// file under the X home and shown in a help window of our own.
#include "desktop.h"
#include "fileio.h"
#include "installed.h"
#include "locale_names.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/Separator.h>
#include <Xm/Text.h>
#include <Xm/Protocols.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Serves a help request inside the program. DtEnqueueRequest filters the request, find_help_file
// turns it into a path, read_section takes the title and body out of that file, and show_help puts
// them into a window kept for the display. Dti_Initialize stores the path functions in init;
// canonical and show_help test those pointers, so requests also work before it is called. If the
// file or the section cannot be found, the window still opens with an explanation and the result
// is 0.
struct Init {
    Widget shell = nullptr;
    DtRealpathProc realpath_fn = nullptr;
    DtBasenameProc basename_fn = nullptr;
    DtDirnameProc dirname_fn = nullptr;
} init;

struct HelpWindow {
    Widget shell = nullptr;
    Widget text = nullptr;
};
// Filled by help_window on a display's first request and reused afterwards. A std::map keeps
// references to its entries valid when another display is added, so help_window can hand one out.
std::map<Display *, HelpWindow> windows;

std::string xhome()
{
    const char *q = getenv("QUORHOME");
    return q && *q ? q : DPYTUNE_DEFAULT_XHOME;
}

bool readable(const std::string &p) { return access(p.c_str(), R_OK) == 0; }

// Without a registered function, or when it returns null, the path stays as it was. The result is
// copied into a string before buf goes out of scope, since r may point into buf.
std::string canonical(const std::string &p)
{
    if (!init.realpath_fn)
        return p;
    char buf[PATH_MAX];
    const char *r = init.realpath_fn(p.c_str(), buf);
    return r ? r : p;
}

// <xhome>/lib/locale/<locale|language_territory|language|C>/help/<file>,
// then the help installed with the program:
// share/dpytune/help/<locale|...|C>/<file>.
std::string find_help_file(const DtHelpRequest &rq)
{
    // A null or empty file name ends the search with "", which show_help takes as "not available".
    std::string file = rq.help_file ? rq.help_file : "";
    if (file.empty())
        return "";
    // A directory in the request overrides the locale search. Readability is not tested here, so a
    // wrong directory only shows when read_section fails.
    if (rq.help_dir && *rq.help_dir)
        return canonical(std::string(rq.help_dir) + "/" + file);
    if (file[0] == '/')
        return canonical(file);
    // A null second argument only queries the locale. For "de_DE.UTF-8" the names become
    // "de_DE.UTF-8", "de_DE", "de" and then the added "C".
    const char *loc = setlocale(LC_MESSAGES, nullptr);
    std::vector<std::string> names = dpy::locale_names(loc ? loc : "C");
    if (std::find(names.begin(), names.end(), "C") == names.end())
        names.push_back("C");
    const std::string installed = dpy::installed_path(dpy_rel_help_dir);
    // The X home is tried with every name before the installed files are, so a "C" file there wins
    // over an installed "de" one.
    for (const std::string &l : names) {
        if (l == "POSIX")
            continue;
        std::string p = xhome() + "/lib/locale/" + l + "/help/" + file;
        if (readable(p))
            return canonical(p);
    }
    for (const std::string &l : names) {
        std::string p = installed + "/" + l + "/" + file;
        // installed is empty when the program's folder is unknown; p would then start at the root
        // directory, so such a path is not accepted.
        if (l != "POSIX" && !installed.empty() && readable(p))
            return canonical(p);
    }
    return "";
}

// Lines "@section <tag> <title>" open a section; its text runs to the
// next one.
bool read_section(const std::string &path, const std::string &tag, std::string *title, std::string *text)
{
    // When the file cannot be read, title and text stay untouched and show_help fills both with
    // its own message.
    std::string all;
    if (!dpy::read_regular(path.c_str(), &all, nullptr, 1 << 20))
        return false;
    std::istringstream in(all);
    std::string line;
    bool inside = false, found = false;
    std::ostringstream body;
    while (std::getline(in, line)) {
        if (line.rfind("@section", 0) == 0) {
            // The next header ends the section, whatever its tag, so the first section with a
            // matching tag is the one used.
            if (inside)
                break;
            // substr(8) drops "@section" itself. From "@section 12 Saving files" the tag is "12",
            // and after std::ws has skipped the blank, the title is "Saving files".
            std::istringstream ls(line.substr(8));
            std::string t;
            ls >> t;
            if (t == tag) {
                inside = found = true;
                std::getline(ls >> std::ws, *title);
            }
            continue;
        }
        if (inside)
            body << line << "\n";
    }
    // Blank lines around the body are trimmed, those inside it stay. A section without text still
    // counts as found.
    std::string s = body.str();
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    while (!s.empty() && s.front() == '\n')
        s.erase(0, 1);
    *text = s;
    return found;
}

void CloseCB(Widget, XtPointer client, XtPointer)
{
    // The shell is only popped down, not destroyed, because windows keeps it for the next request.
    XtPopdown((Widget)client);
}

HelpWindow &help_window(Display *dpy)
{
    HelpWindow &hw = windows[dpy];
    if (hw.shell)
        return hw;
    // XmUNMAP makes the window manager's close action hide the shell instead of destroying it, so
    // the stored widgets stay valid.
    hw.shell = XtVaAppCreateShell("dtHelp", "DtHelp", topLevelShellWidgetClass, dpy,
                                  XmNdeleteResponse, XmUNMAP, XmNallowShellResize, True, NULL);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, hw.shell,
                                          XmNmarginWidth, 8, XmNmarginHeight, 8, NULL);
    XmString close = XmStringCreateLocalized((char *)"Close");
    Widget button = XtVaCreateManagedWidget("close", xmPushButtonWidgetClass, form,
                                            XmNlabelString, close,
                                            XmNbottomAttachment, XmATTACH_FORM,
                                            XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 40,
                                            XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 60,
                                            NULL);
    XmStringFree(close);
    XtAddCallback(button, XmNactivateCallback, CloseCB, hw.shell);
    // The form is laid out from the bottom up: button on the form, separator on the button, text
    // on the separator. Extra height therefore goes to the text.
    Widget sep = XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, form,
                                         XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                         XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, button,
                                         XmNbottomOffset, 6, NULL);
    Arg a[12];
    Cardinal n = 0;
    XtSetArg(a[n], XmNeditMode, XmMULTI_LINE_EDIT); n++;
    XtSetArg(a[n], XmNeditable, False); n++;
    XtSetArg(a[n], XmNcursorPositionVisible, False); n++;
    XtSetArg(a[n], XmNwordWrap, True); n++;
    XtSetArg(a[n], XmNscrollHorizontal, False); n++;
    XtSetArg(a[n], XmNrows, 24); n++;
    XtSetArg(a[n], XmNcolumns, 72); n++;
    hw.text = XmCreateScrolledText(form, (char *)"helpText", a, n);
    // XmCreateScrolledText returns the text widget, but the form's child is the scrolled window
    // around it, so the attachments must be set on the parent.
    XtVaSetValues(XtParent(hw.text), XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                  XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_WIDGET,
                  XmNbottomWidget, sep, XmNbottomOffset, 6, NULL);
    XtManageChild(hw.text);
    XtVaSetValues(form, XmNdefaultButton, button, XmNcancelButton, button, NULL);
    return hw;
}

int show_help(Display *dpy, const DtHelpRequest &rq)
{
    std::string section = rq.section ? rq.section : "";
    std::string path = find_help_file(rq);
    std::string title, text;
    bool ok = !path.empty() && read_section(path, section, &title, &text);
    if (!ok) {
        title = "Help";
        text = "Help section " + section + " of \"" + std::string(rq.help_file ? rq.help_file : "") +
               "\" is not available.\n\nThe help files are looked up in " + xhome() +
               "/lib/locale/<locale>/help/ and " + dpy::installed_path(dpy_rel_help_dir) +
               "/<locale>/.";
    }
    HelpWindow &hw = help_window(dpy);
    std::string wtitle = "Help: " + title;
    std::string icon = rq.icon_title && *rq.icon_title ? rq.icon_title : "";
    // The icon name is the request's own, else the base name of the help file, else the window
    // title. The function gets a writable copy because a basename function may change its
    // argument.
    if (icon.empty() && rq.help_file && init.basename_fn) {
        std::string copy = rq.help_file;
        icon = init.basename_fn(copy.data());
    }
    if (icon.empty())
        icon = wtitle;
    XtVaSetValues(hw.shell, XmNtitle, wtitle.c_str(), XmNiconName, icon.c_str(), NULL);
    XmTextSetString(hw.text, (char *)text.c_str());
    // The window may still be scrolled down from the previous section, so the view goes back to
    // the start.
    XmTextShowPosition(hw.text, 0);
    XmTextSetTopCharacter(hw.text, 0);
    // XtPopup realizes the shell on first use, so XtWindow has a window to raise only after this
    // call.
    XtPopup(hw.shell, XtGrabNone);
    XRaiseWindow(dpy, XtWindow(hw.shell));
    return ok ? 1 : 0;
}

} // namespace

extern "C" int Dti_Initialize(Widget shell, DtRealpathProc realpath_fn, DtBasenameProc basename_fn,
                              DtDirnameProc dirname_fn)
{
    init.shell = shell;
    init.realpath_fn = realpath_fn;
    init.basename_fn = basename_fn;
    init.dirname_fn = dirname_fn;
    return 1;
}

extern "C" int DtEnqueueRequest(Screen *screen, Atom queue, Atom dt_queue, Window window, DtRequest *request)
{
    (void)queue;
    (void)dt_queue;
    (void)window;
    // Anything but a section help request is turned down with 0 and no window. A 0 from show_help
    // differs: its window is up, with the explanation in it.
    if (!screen || !request || request->rqtype != DT_HELP_REQUEST)
        return 0;
    const DtHelpRequest &rq = request->help;
    if (rq.help_type != DT_HELP_SECTION)
        return 0;
    return show_help(DisplayOfScreen(screen), rq);
}
