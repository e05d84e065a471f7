// What the window tests share: a fresh X home, the start of the window in
// this process, and readers of widget state.  Each test is its own process
// (ctest runs them one by one), because the window starts once per process.
#ifndef DPY_GUI_WINDOW_SUPPORT_H
#define DPY_GUI_WINDOW_SUPPORT_H

#include "testx.h"   // gtest and X, in the order they need

#include <string>
#include <vector>

#include <Xm/Xm.h>

#include "dt_widgets.h"
#include "helpers.h"
#include "vga.h"

namespace guitest {

// Board files of the simulated PC.
std::string Board(const std::string &name);

struct StartOptions {
    std::string board = "s3-vision864";    // "" : no board (probe fails)
    std::string priv = "true";             // the privilege command
    std::vector<std::string> resources;    // -xrm lines
    bool window_manager_geometry = true;   // -geometry +20+20
    StartOptions &Board(const std::string &b) { board = b; return *this; }
    StartOptions &Priv(const std::string &p) { priv = p; return *this; }
    StartOptions &Resource(const std::string &r) { resources.push_back(r); return *this; }
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Copies the sample X home, sets the environment and runs start-up.
    // Returns StartUp's result.
    int Start(const StartOptions &opt = {});
    void Pump(int ms = 50);
    std::string XHomeFile(const std::string &rel) const;
    // The saved configuration names this vendor and mode file in place of
    // the sample's Kestrel board.
    void ConfigureVendor(const std::string &vendor, const std::string &modes) const;
    std::string xhome_;
};

// Whole files, read and written as the configuration tests do.
inline constexpr auto &ReadFile = dpytest::read_file;
inline constexpr auto &WriteFile = dpytest::write_file;

std::string Text(XmString s);               // compound string as text
std::string LabelText(Widget w);            // XmNlabelString
std::string MessageText(Widget dialog);     // XmNmessageString
std::vector<std::string> ListItems(Widget combo);
int SelectedPosition(Widget combo);
// A user's pick in a combo box: its selection callbacks with the position.
void Pick(Widget combo, int position);
Widget Child(Widget w, const char *name);

// The index of the entry with this vendor and chipset; -1.
int VendorIndexOf(const char *vendor, const char *chipset);
// The list line of an entry.
std::string Line(int vendor_index);
bool Managed(Widget w);
// Alt held, a short pause, the key, then Alt released: Motif needs the gap.
void AltKey(Display *dpy, KeySym key, XtAppContext app);
// The keyboard focus onto the window.
void FocusWindow();
// The configuration's monitor_size set to size.
void ConfigureMonitorSize(const std::string &path, const std::string &size);
// The rows of the window (the children of rc1), top to bottom.
std::vector<Widget> Rows();
// Caption and text of each detected line, top to bottom.
std::vector<std::pair<std::string, std::string>> DetectedLines();
// The texts of the detected lines (chip, memory, monitor), top to bottom.
std::vector<std::string> DetectedTexts();
std::string FieldText(Widget text);
XKeyEvent KeyEventFor(Widget w, KeySym sym);

}  // namespace guitest

#endif
