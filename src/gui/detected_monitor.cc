// The monitor as its EDID describes it, in the window: the "Monitor
// Detected:" line, the size proposed when the configuration states none,
// and the warning about a mode the monitor does not list.  The rules are
// the shared layer's.
#include <string>

#include "numbers.h"
#include "vga.h"

bool MonitorDetected(void) { return setup::monitor_detected(); }

std::string MonitorDetectedText(void) { return setup::monitor_detected_text(); }

Widget CreateMonitorDetectedMsg(Widget parent) {
    return CreateDetectedRow(parent, ggt(TXT_MON_DETECTED), MonitorDetectedText().c_str());
}

bool ProposeDetectedSize(void) {
    CurrInfo &ci = *infoptr;
    setup::MonitorSize size;
    if (!setup::detected_monitor_size(ci.size_unit, &size)) return false;
    ci.size_choice = size.choice;
    ci.mon_width = size.width;
    ci.mon_height = size.height;
    // The saved configuration lacks what the window now shows.
    ci.edit.edited();
    return true;
}

double ModeRefresh(const ModeEntry *m) { return dpy::mode_refresh(m->refresh_rate, m->monitor); }

std::string MonitorWarning(int mode_index) {
    if (mode_index < 0 || mode_index >= infoptr->mode_count) return "";
    return setup::monitor_warning(modedata[mode_index]);
}
