// cardscan: probe the video hardware (or a simulated board) and print what
// was found.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Monitor.h"
#include "Trace.h"
#include "backend/backend.h"
#include "backend/sim/SimBackend.h"
#include "cardscan.h"
#include "guard.h"

namespace {

void usage(FILE *to)
{
    fprintf(to,
            "usage: cardscan [--board FILE] [--json] [--diff] [--explain]\n"
            "  --board FILE  probe the simulated board described in FILE\n"
            "                (the same as DPYTUNE_BOARD=FILE)\n"
            "  --json        print the result as one JSON document\n"
            "  --diff        on a simulated board, list the registers the probe\n"
            "                left changed\n"
            "  --explain     after the result, the trail of the run, one line per\n"
            "                step: the BIOS candidates, the adapter tests, each\n"
            "                chipset family's register tests and verdict, the\n"
            "                coprocessor, RAMDAC and memory steps, the PCI walk\n"
            "                (in JSON: \"explain\", an array of the lines)\n"
            "  --help, --version\n"
            "The result lines name the chipset, coprocessor, memory and RAMDAC,\n"
            "then one \"pci:\" line per PCI display device (bus:device.function,\n"
            "vendor:device, class, the name from pci.ids).  The JSON document\n"
            "also holds \"adapter\" and \"second_adapter\" (\"MDA\", \"Hercules\",\n"
            "\"CGA\", \"EGA\", \"VGA\", \"MCGA\" or null) and \"pci\", the devices.\n");
}

std::string json_string(const char *s)
{
    if (s == nullptr)
        return "null";
    std::string out = "\"";
    for (const char *p = s; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

// The PCI display devices (those the list has room for), when the probe
// ran; -1 = not walked.
const int PciMax = 32;
PciDisplayDevice pci[PciMax];
int pci_count = -1;

std::string pci_slot(const PciDisplayDevice &d)
{
    char buf[16];
    snprintf(buf, sizeof buf, "%02x:%02x.%d", d.bus, d.device, d.function);
    return buf;
}

void print_pci()
{
    for (int i = 0; i < pci_count; i++)
        printf("pci:     %s %04x:%04x class %06x \"%s\"\n", pci_slot(pci[i]).c_str(),
               pci[i].vendor_id, pci[i].device_id, pci[i].class_code, pci[i].name);
}

void print_explain(const std::vector<std::string> &lines)
{
    printf("explain:\n");
    for (const std::string &l : lines)
        printf("  %s\n", l.c_str());
}

// The JSON members of the probe's answer, up to "ramdac"; all null when it
// could not run.
std::string json_result(int rc, const ProbeResult &r)
{
    if (rc != 1)
        return "\"result\": " + std::to_string(rc) +
               ", \"chipset\": null, \"coproc\": null, \"memory\": null, \"ramdac\": null";
    return "\"result\": 1, \"chipset\": " + json_string(r.chipset) +
           ", \"coproc\": " + json_string(r.coproc) + ", \"memory\": " + std::to_string(r.memory) +
           ", \"ramdac\": " + json_string(r.ramdac);
}

// The JSON members after "monitor": the adapters (null after a run that
// failed), the PCI devices and, with --explain, the trail.
std::string json_more(bool explain)
{
    std::string out = ", \"adapter\": " + json_string(cardscan_adapter()) +
                      ", \"second_adapter\": " + json_string(cardscan_second_adapter()) +
                      ", \"pci\": ";
    if (pci_count < 0) {
        out += "null";
    } else {
        out += "[";
        for (int i = 0; i < pci_count; i++) {
            char ids[96];
            snprintf(ids, sizeof ids,
                     "{\"slot\": \"%s\", \"vendor\": \"%04x\", \"device\": \"%04x\", "
                     "\"class\": \"%06x\", \"name\": ",
                     pci_slot(pci[i]).c_str(), pci[i].vendor_id, pci[i].device_id,
                     pci[i].class_code);
            out += std::string(i ? ", " : "") + ids + json_string(pci[i].name) + "}";
        }
        out += "]";
    }
    if (explain) {
        out += ", \"explain\": [";
        const std::vector<std::string> &lines = Trace_Lines();
        for (size_t i = 0; i < lines.size(); i++)
            out += (i ? ", " : "") + json_string(lines[i].c_str());
        out += "]";
    }
    return out;
}

// Names are quoted so a trailing blank ("ATI ") stays visible.
void print_name(const char *label, const char *name)
{
    if (name == nullptr)
        printf("%s none\n", label);
    else
        printf("%s \"%s\"\n", label, name);
}

const char *source_name(monitor::Source s)
{
    switch (s) {
    case monitor::Source::Detailed:
        return "detailed";
    case monitor::Source::Established:
        return "established";
    case monitor::Source::Standard:
        return "standard";
    case monitor::Source::Cvt:
        return "cvt";
    }
    return "";
}

std::string json_mode(const monitor::Timing &t, bool with_source)
{
    char buf[160];
    snprintf(buf, sizeof buf, "{\"width\": %d, \"height\": %d, \"refresh\": %s, \"interlaced\": %s",
             t.width, t.height, monitor::rate_text(t.refresh).c_str(),
             t.interlaced ? "true" : "false");
    std::string out = buf;
    if (with_source)
        out += std::string(", \"source\": \"") + source_name(t.source) + "\"";
    return out + "}";
}

// The monitor's JSON object, or null.
std::string json_monitor(bool found, const monitor::Edid &m)
{
    if (!found)
        return "null";
    char buf[256];
    std::string out = "{\"name\": " + (m.name.empty() ? "null" : json_string(m.name.c_str())) +
                      ", \"manufacturer\": " + json_string(m.manufacturer.c_str());
    snprintf(buf, sizeof buf, ", \"product\": %u", m.product);
    out += buf;
    if (m.width_cm > 0)
        snprintf(buf, sizeof buf, ", \"width_cm\": %d, \"height_cm\": %d, \"diagonal_in\": %.1f",
                 m.width_cm, m.height_cm, monitor::diagonal_inches(m));
    else
        snprintf(buf, sizeof buf,
                 ", \"width_cm\": null, \"height_cm\": null, \"diagonal_in\": null");
    out += buf;
    out += ", \"preferred\": " + (m.has_preferred ? json_mode(m.preferred, false) : "null");
    out += ", \"modes\": [";
    for (size_t i = 0; i < m.timings.size(); i++)
        out += (i ? ", " : "") + json_mode(m.timings[i], true);
    out += "], \"range\": ";
    if (m.has_range) {
        snprintf(buf, sizeof buf,
                 "{\"min_vrate\": %d, \"max_vrate\": %d, \"min_hrate_khz\": %d, "
                 "\"max_hrate_khz\": %d, \"max_clock_mhz\": %d}",
                 m.range.min_vrate, m.range.max_vrate, m.range.min_hrate, m.range.max_hrate,
                 m.range.max_clock_mhz);
        out += buf;
    } else {
        out += "null";
    }
    return out + "}";
}

// One line: the name, the size, the preferred mode and how many modes.
void print_monitor(bool found, const monitor::Edid &m, const std::string &why)
{
    if (!found) {
        printf("monitor: none%s%s%s\n", why.empty() ? "" : " (no usable EDID: ", why.c_str(),
               why.empty() ? "" : ")");
        return;
    }
    std::string line = m.name.empty() ? monitor::display_name(m) + " (no name)"
                                      : "\"" + m.name + "\"";
    char buf[128];
    if (m.width_cm > 0)
        snprintf(buf, sizeof buf, ", %d x %d cm (%.1f in)", m.width_cm, m.height_cm,
                 monitor::diagonal_inches(m));
    else
        snprintf(buf, sizeof buf, ", size not stated");
    line += buf;
    if (m.has_preferred)
        snprintf(buf, sizeof buf, ", preferred %dx%d%s at %ld Hz", m.preferred.width,
                 m.preferred.height, m.preferred.interlaced ? " interlaced" : "",
                 lround(m.preferred.refresh));
    else
        snprintf(buf, sizeof buf, ", no preferred mode");
    line += buf;
    printf("monitor: %s, %zu modes\n", line.c_str(), m.timings.size());
}

}  // namespace

int main(int argc, char **argv)
{
    dpy::guard_program();
    bool json = false, show_diff = false, explain = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--json") == 0) {
            json = true;
        } else if (strcmp(argv[i], "--diff") == 0) {
            show_diff = true;
        } else if (strcmp(argv[i], "--explain") == 0) {
            explain = true;
        } else if (strcmp(argv[i], "--board") == 0 && i + 1 < argc) {
            setenv("DPYTUNE_BOARD", argv[++i], 1);
        } else if (strncmp(argv[i], "--board=", 8) == 0) {
            setenv("DPYTUNE_BOARD", argv[i] + 8, 1);
        } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        } else if (strcmp(argv[i], "--version") == 0) {
            printf("cardscan %s\n", DPYTUNE_VERSION);
            return 0;
        } else {
            fprintf(stderr, "cardscan: unknown argument \"%s\"\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }

    // Load the board up front so its registers can be compared afterwards;
    // cardscan keeps a board that is already loaded.
    sim::Snapshot before;
    sim::Machine *machine = nullptr;
    if (show_diff && select_io_backend() == 0 && io_backend_inner() == &sim::SimBackend) {
        machine = sim::current_machine();
        before = machine->snapshot();
    }

    ProbeResult r;
    if (explain)
        Trace_Start();
    int rc = cardscan(&r);
    monitor::Edid mon;
    std::string mon_why;
    bool have_monitor = probe_monitor(&mon, nullptr, &mon_why);
    if (machine != nullptr) {
        for (const std::string &line : sim::diff(before, machine->snapshot()))
            printf("changed: %s\n", line.c_str());
    }
    if (rc == 1)
        pci_count = std::min(cardscan_pci(pci, PciMax), PciMax);
    Trace_Stop();
    if (json) {
        printf("{%s, \"monitor\": %s%s}\n", json_result(rc, r).c_str(),
               json_monitor(have_monitor, mon).c_str(), json_more(explain).c_str());
    } else if (rc == 1) {
        print_name("chipset:", r.chipset);
        print_name("coproc: ", r.coproc);
        if (r.memory < 0)
            printf("memory:  unknown\n");
        else
            printf("memory:  %d KB\n", r.memory);
        print_name("ramdac: ", r.ramdac);
        print_pci();
    }
    if (!json)
        print_monitor(have_monitor, mon, mon_why);
    if (explain && !json)
        print_explain(Trace_Lines());
    return rc == 1 ? 0 : 1;
}
