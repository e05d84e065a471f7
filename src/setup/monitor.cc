// The monitor as its EDID describes it, and the detected board's line: the
// "Monitor Detected" text, the size proposed when the configuration states
// none, the warning about a mode the monitor does not list, and the name a
// generic VGA gets from its PCI display device.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <string>

#include "Outputs.h"
#include "cardscan.h"
#include "numbers.h"
#include "layout.h"
#include "setup.h"

namespace {

monitor::Edid detected;
bool have_monitor;

}  // namespace

namespace setup {

// The probe's connected outputs (a simulated board's too), as the layout
// takes them.
std::vector<ConnectedOutput> connected_outputs(const std::vector<ProbeOutput> &outputs) {
    std::vector<ConnectedOutput> out;
    for (const ProbeOutput &p : outputs) {
        if (p.status != OutputStatus::Connected) continue;
        ConnectedOutput c;
        c.name = p.name;
        if (p.has_monitor) {
            c.monitor_name = p.monitor.name;
            c.width_cm = p.monitor.width_cm;
            c.height_cm = p.monitor.height_cm;
        }
        for (const ::OutputMode &m : p.modes)
            if (!m.interlaced) c.modes.push_back({m.width, m.height, m.refresh});
        out.push_back(c);
    }
    return out;
}

// One read of every output serves the monitor line and the layout.
void probe_monitor_once(void) {
    const std::vector<ProbeOutput> outputs = probe_outputs();
    const ProbeOutput *first = first_monitor(outputs);
    have_monitor = first != nullptr;
    detected = first ? first->monitor : monitor::Edid();
    set_connected_outputs(connected_outputs(outputs));
}

bool monitor_detected(void) { return have_monitor; }

std::string monitor_detected_text(void) {
    if (!have_monitor) return text(TXT_NO_MONITOR);
    std::string line = monitor::display_name(detected);
    char buf[256];
    if (detected.width_cm > 0) {
        snprintf(buf, sizeof buf, checked_format(TXT_MON_SIZE_CM), detected.width_cm,
                 detected.height_cm, monitor::diagonal_inches(detected));
        line += std::string(", ") + buf;
    }
    if (detected.has_preferred) {
        const monitor::Timing &p = detected.preferred;
        snprintf(buf, sizeof buf, checked_format(TXT_MON_PREFERRED), p.width, p.height,
                 (int)std::lround(p.refresh));
        line += std::string(", ") + buf;
    }
    return line;
}

bool detected_monitor_size(int unit, MonitorSize *size) {
    if (!have_monitor || detected.width_cm <= 0) return false;
    // In whole inches, as the configuration file holds a size.
    int width = to_inches(detected.width_cm);
    int height = to_inches(detected.height_cm);
    size->choice = size_choice_of(width, height);
    size->unit = unit;
    size->width = unit == UNIT_INCH ? width : detected.width_cm;
    size->height = unit == UNIT_INCH ? height : detected.height_cm;
    return true;
}

std::string monitor_warning(const ModeEntry *m) {
    if (!have_monitor || !m) return "";
    double rate = dpy::mode_refresh(m->refresh_rate, m->monitor);
    if (monitor::lists_mode(detected, m->width, m->height, rate)) return "";
    char buf[1024];
    if (rate > 0)
        snprintf(buf, sizeof buf, checked_format(TXT_MON_CANNOT_RATE), m->width, m->height,
                 monitor::rate_text(rate).c_str());
    else
        snprintf(buf, sizeof buf, checked_format(TXT_MON_CANNOT_SIZE), m->width, m->height);
    return buf;
}

std::string recode(const std::string &utf8, const std::string &charset) {
    if (charset == "UTF-8") return utf8;
    iconv_t cd = iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8");
    if (cd == (iconv_t)-1) return utf8;
    std::string out;
    char buf[256];
    char *in = const_cast<char *>(utf8.data());
    size_t left = utf8.size();
    while (left > 0) {
        char *o = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &in, &left, &o, &room);
        out.append(buf, o - buf);
        if (r == (size_t)-1 && errno != E2BIG) {  // a byte it cannot take
            out += '?';
            in++;
            left--;
        }
    }
    iconv_close(cd);
    return out;
}

// A board made after the mid-1990s is only a generic VGA to the probe; when
// exactly one PCI display device is there, its name from the PCI ID database
// says which board that is.  Only the line shown changes: the chip name,
// which the detected choices and the chipset warning go by, stays the
// probe's.
std::string detected_chip_line(const char *chip, const std::string &charset) {
    const char *adapter = cardscan_adapter();
    PciDisplayDevice pci[2];
    if (!chip || *chip || !adapter || strcmp(adapter, "VGA") != 0 ||
        cardscan_pci(pci, 2) != 1 || !pci[0].name[0])
        return detected_chip(chip);
    return std::string("Generic VGA ") + (charset == "UTF-8" ? "—" : "-") + " " +
           recode(pci[0].name, charset);
}

}  // namespace setup
