// The monitor as its EDID describes it: the "Monitor Detected:" line, the
// size proposed when the configuration states none, and the warning about a
// mode the monitor does not list.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Monitor.h"
#include "vga.h"

namespace {

monitor::Edid detected;
bool have_monitor;

}  // namespace

void ProbeMonitor(void) { have_monitor = probe_monitor(&detected); }

bool MonitorDetected(void) { return have_monitor; }

std::string MonitorDetectedText(void) {
    if (!have_monitor) return ggt(TXT_NO_MONITOR);
    std::string text = monitor::display_name(detected);
    char buf[256];
    if (detected.width_cm > 0) {
        snprintf(buf, sizeof buf, setup::checked_format(TXT_MON_SIZE_CM), detected.width_cm,
                 detected.height_cm, monitor::diagonal_inches(detected));
        text += std::string(", ") + buf;
    }
    if (detected.has_preferred) {
        const monitor::Timing &p = detected.preferred;
        snprintf(buf, sizeof buf, setup::checked_format(TXT_MON_PREFERRED), p.width, p.height,
                 (int)std::lround(p.refresh));
        text += std::string(", ") + buf;
    }
    return text;
}

Widget CreateMonitorDetectedMsg(Widget parent) {
    return CreateDetectedRow(parent, ggt(TXT_MON_DETECTED), MonitorDetectedText().c_str());
}

bool ProposeDetectedSize(void) {
    if (!have_monitor || detected.width_cm <= 0) return false;
    CurrInfo &ci = *infoptr;
    // In whole inches, as the configuration file holds a size.
    int width = setup::to_inches(detected.width_cm);
    int height = setup::to_inches(detected.height_cm);
    ci.size_choice = setup::size_choice_of(width, height);
    if (ci.size_unit == UNIT_INCH) {
        ci.mon_width = width;
        ci.mon_height = height;
    } else {
        ci.mon_width = detected.width_cm;
        ci.mon_height = detected.height_cm;
    }
    // The saved configuration lacks what the window now shows.
    if (can_edit) {
        ci.changed = 1;
        ci.saved = 0;
    }
    return true;
}

double ModeRefresh(const ModeEntry *m) {
    // The files write "59.94" whatever the user's locale.
    double rate = 0;
    if (m->refresh_rate)
        std::from_chars(m->refresh_rate, m->refresh_rate + strlen(m->refresh_rate), rate);
    if (rate > 0) return rate;
    const char *under = m->monitor ? strrchr(m->monitor, '_') : nullptr;
    return under ? atoi(under + 1) : 0.0;
}

std::string MonitorWarning(int mode_index) {
    if (!have_monitor || mode_index < 0 || mode_index >= infoptr->mode_count ||
        !modedata[mode_index])
        return "";
    const ModeEntry *m = modedata[mode_index];
    double rate = ModeRefresh(m);
    if (monitor::lists_mode(detected, m->width, m->height, rate)) return "";
    char buf[1024];
    if (rate > 0)
        snprintf(buf, sizeof buf, setup::checked_format(TXT_MON_CANNOT_RATE), m->width,
                 m->height, monitor::rate_text(rate).c_str());
    else
        snprintf(buf, sizeof buf, setup::checked_format(TXT_MON_CANNOT_SIZE), m->width,
                 m->height);
    return buf;
}
