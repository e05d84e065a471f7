// cardscan: probe the video hardware (or a simulated board) and print what
// was found.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Outputs.h"
#include "Pci.h"
#include "Trace.h"
#include "backend/backend.h"
#include "backend/sim/SimBackend.h"
#include "cardscan.h"
#include "guard.h"

namespace {

// Turns the command line into one probe run and prints the result as text or as a single JSON
// document. main picks the board, optionally snapshots its registers, runs the probe with its own
// messages diverted, lists the PCI devices if it succeeded, and then asks for the outputs. The
// JSON helpers build values that document() assembles, while the print helpers write the text
// lines. Both sides share the PCI list and its count, which main must fill before either reads
// them.
void usage(FILE *to)
{
    fprintf(to,
            "usage: cardscan [--board FILE] [--json] [--diff] [--explain]\n"
            "  --board FILE  probe the simulated board described in FILE\n"
            "                (the same as DPYTUNE_BOARD=FILE)\n"
            "  --json        print the result as one JSON document, and nothing\n"
            "                else on standard output\n"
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
            "vendor:device, class, the name from pci.ids), the \"monitor:\" line (the\n"
            "first connected output's) and one \"output:\" line per output of the\n"
            "DRM cards (its name, status, monitor and the modes the kernel lists).\n"
            "The JSON document also holds \"adapter\" and \"second_adapter\" (\"MDA\",\n"
            "\"Hercules\", \"CGA\", \"EGA\", \"VGA\", \"MCGA\" or null), \"pci\", the\n"
            "devices, \"outputs\" (name, status, monitor, modes) and, with --diff,\n"
            "\"changed\".\n");
}

using json = nlohmann::ordered_json;

// A name, or null.
json name_json(const char *s)
{
    // A null pointer cannot be turned into a JSON string, so it has to be caught here.
    return s ? json(s) : json(nullptr);
}

// A rate as people write it: at most two decimals, a whole number without.
json rate_json(double hz)
{
    // 59.954 becomes 59.95. 60.001 rounds to 60 and is then stored as an integer, so it prints as
    // 60 and not 60.0. The 1e9 limit keeps the cast in range even where long has 32 bits.
    double r = std::round(hz * 100) / 100;
    if (r == std::floor(r) && std::fabs(r) < 1e9)
        return json(long(r));
    return json(r);
}

// The PCI display devices (those the list has room for), when the probe
// ran; -1 = not walked.
const int PciMax = 32;
// Filled by main only after a successful probe. Until then the count of -1 makes the text loop run
// zero times and the JSON value null, which differs from the empty array of a walk that found
// nothing.
PciDisplayDevice pci[PciMax];
int pci_count = -1;

std::string pci_slot(const PciDisplayDevice &d)
{
    // Bus and device are hexadecimal, the function decimal: bus 0, device 2, function 0 gives
    // 00:02.0.
    char buf[16];
    snprintf(buf, sizeof buf, "%02x:%02x.%d", d.bus, d.device, d.function);
    return buf;
}

std::string hex(int v, int digits)
{
    // digits is a minimum width filled with zeros, so 0x30000 at six digits gives 030000. A larger
    // value is not cut to the width.
    char buf[16];
    snprintf(buf, sizeof buf, "%0*x", digits, unsigned(v));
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

const char *source_name(monitor::Source s)
{
    // There is no default, so a compiler that checks enum switches can point out a new source. The
    // empty string covers values outside the list.
    switch (s) {
    case monitor::Source::Detailed:
        return "detailed";
    case monitor::Source::Established:
        return "established";
    case monitor::Source::Standard:
        return "standard";
    case monitor::Source::Cvt:
        return "cvt";
    case monitor::Source::Vic:
        return "vic";
    }
    return "";
}

json mode_json(const monitor::Timing &t, bool with_source)
{
    // The source is added on request: the monitor's mode list carries it, the preferred mode does
    // not.
    json m = {{"width", t.width},
              {"height", t.height},
              {"refresh", rate_json(t.refresh)},
              {"interlaced", t.interlaced}};
    if (with_source)
        m["source"] = source_name(t.source);
    return m;
}

// The monitor's JSON object, or null.
json monitor_json(const monitor::Edid *m)
{
    if (m == nullptr)
        return nullptr;
    json out = {{"name", m->name.empty() ? json(nullptr) : json(m->name)},
                {"manufacturer", m->manufacturer},
                {"product", m->product}};
    // A width of 0 or less means the size is not known. The three keys are then written as null,
    // so a reader of the document finds them either way. The diagonal is rounded to a tenth: 24.04
    // becomes 24.
    if (m->width_cm > 0) {
        out["width_cm"] = m->width_cm;
        out["height_cm"] = m->height_cm;
        out["diagonal_in"] = std::round(monitor::diagonal_inches(*m) * 10) / 10;
    } else {
        for (const char *key : {"width_cm", "height_cm", "diagonal_in"})
            out[key] = nullptr;
    }
    out["preferred"] = m->has_preferred ? mode_json(m->preferred, false) : json(nullptr);
    json modes = json::array();
    for (const monitor::Timing &t : m->timings)
        modes.push_back(mode_json(t, true));
    out["modes"] = modes;
    if (m->has_range)
        out["range"] = {{"min_vrate", m->range.min_vrate},
                        {"max_vrate", m->range.max_vrate},
                        {"min_hrate_khz", m->range.min_hrate},
                        {"max_hrate_khz", m->range.max_hrate},
                        {"max_clock_mhz", m->range.max_clock_mhz}};
    else
        out["range"] = nullptr;
    return out;
}

json outputs_json(const std::vector<ProbeOutput> &outputs)
{
    json list = json::array();
    for (const ProbeOutput &o : outputs) {
        // A refresh of 0 or less stands for an unknown rate and becomes null, not a rate of 0.
        json modes = json::array();
        for (const OutputMode &m : o.modes)
            modes.push_back({{"width", m.width},
                             {"height", m.height},
                             {"refresh", m.refresh > 0 ? rate_json(m.refresh) : json(nullptr)},
                             {"interlaced", m.interlaced},
                             {"preferred", m.preferred}});
        // "monitor" and "no_monitor" exclude each other: the first is filled when a monitor was
        // read, the second gives the reason when none was.
        list.push_back({{"card", o.card},
                        {"name", o.name},
                        {"status", output_status_name(o.status)},
                        {"monitor", monitor_json(o.has_monitor ? &o.monitor : nullptr)},
                        {"no_monitor", o.has_monitor ? json(nullptr) : json(o.no_monitor)},
                        {"modes", modes}});
    }
    return list;
}

// The whole document: the probe's answer (all null when it could not run),
// the monitor, the adapters, the PCI devices, the outputs and, on request,
// the changed registers and the trail.
json document(int rc, const ProbeResult &r, const ProbeOutput *mon,
              const std::vector<ProbeOutput> &outputs, const std::vector<std::string> *changed,
              bool explain)
{
    // The ordered JSON type keeps keys in the order they are added here, so moving a line changes
    // the printed document. The four probe keys are present even on failure, whereas "changed" and
    // "explain" appear only when asked for. A null changed pointer means not asked for; an empty
    // list is still written, as an empty array.
    json doc = {{"result", rc}};
    if (rc == 1) {
        doc["chipset"] = name_json(r.chipset);
        doc["coproc"] = name_json(r.coproc);
        doc["memory"] = r.memory;
        doc["ramdac"] = name_json(r.ramdac);
    } else {
        for (const char *key : {"chipset", "coproc", "memory", "ramdac"})
            doc[key] = nullptr;
    }
    doc["monitor"] = monitor_json(mon ? &mon->monitor : nullptr);
    doc["adapter"] = name_json(cardscan_adapter());
    doc["second_adapter"] = name_json(cardscan_second_adapter());
    if (pci_count < 0) {
        doc["pci"] = nullptr;
    } else {
        json list = json::array();
        for (int i = 0; i < pci_count; i++)
            list.push_back({{"slot", pci_slot(pci[i])},
                            {"vendor", hex(pci[i].vendor_id, 4)},
                            {"device", hex(pci[i].device_id, 4)},
                            {"class", hex(pci[i].class_code, 6)},
                            {"name", pci[i].name}});
        doc["pci"] = list;
    }
    doc["outputs"] = outputs_json(outputs);
    if (changed)
        doc["changed"] = *changed;
    if (explain)
        doc["explain"] = Trace_Lines();
    return doc;
}

// While the probe runs for --json, the driver's own lines (the newline,
// "Generic VGA (or unknown SVGA)", "Second video: ...") go to standard
// error, so standard output carries the document alone.
class StdoutToStderr {
  public:
    // Works on the descriptor, so it diverts output for the whole process, not just for this
    // object's scope. When off, saved_ stays -1 and the destructor does nothing.
    explicit StdoutToStderr(bool on)
    {
        if (!on)
            return;
        // Text already buffered belongs to the real standard output and must leave before the
        // descriptor changes.
        fflush(stdout);
        // Above 2, so a closed standard error is not taken for it.
        saved_ = fcntl(1, F_DUPFD_CLOEXEC, 3);
        // If standard output could not be saved, nothing is diverted, since it could not be put
        // back. Otherwise standard error takes over if it is open, and the lines below are only
        // for when it is not.
        if (saved_ < 0 || (fcntl(2, F_GETFD) >= 0 && dup2(2, 1) >= 0))
            return;
        // No standard error to take them: they are dropped.
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0 && dup2(null, 1) < 0) {
        }
        if (null >= 0)
            close(null);
    }
    ~StdoutToStderr()
    {
        if (saved_ < 0)
            return;
        // The probe's buffered lines have to go out while the diversion still holds; flushed
        // later, they would land in front of the JSON document.
        fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    StdoutToStderr(const StdoutToStderr &) = delete;
    StdoutToStderr &operator=(const StdoutToStderr &) = delete;

  private:
    int saved_ = -1;
};

// Names are quoted so a trailing blank ("ATI ") stays visible.
void print_name(const char *label, const char *name)
{
    // A missing name prints none without quotes, so it cannot be confused with a chip whose name
    // is that word.
    if (name == nullptr)
        printf("%s none\n", label);
    else
        printf("%s \"%s\"\n", label, name);
}

// The monitor in a few words: the name, the size, the preferred mode and
// how many modes.
std::string monitor_words(const monitor::Edid &m)
{
    std::string line = m.name.empty() ? monitor::display_name(m) + " (no name)"
                                      : "\"" + m.name + "\"";
    // One buffer serves every part, so each piece must be appended to the line before the next is
    // formatted. Overlong text is cut at the buffer's size, not written past it.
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
    snprintf(buf, sizeof buf, ", %zu modes", m.timings.size());
    return line + buf;
}

void print_monitor(const ProbeOutput *mon, const std::string &why)
{
    // The three strings are either all filled or all empty, so the parentheses appear only with a
    // reason: none (no usable EDID: reason), or plain none.
    if (mon == nullptr)
        printf("monitor: none%s%s%s\n", why.empty() ? "" : " (no usable EDID: ", why.c_str(),
               why.empty() ? "" : ")");
    else
        printf("monitor: %s\n", monitor_words(mon->monitor).c_str());
}

// "output:  card0 HDMI-A-1 connected, "DELL U2412M", 12 kernel modes,
// preferred 1920x1200 at 59.95 Hz".
void print_output(const ProbeOutput &o)
{
    std::string line = "card" + std::to_string(o.card) + " " + o.name + " " +
                       output_status_name(o.status);
    // A disconnected output gets no remark about its monitor, as its status already explains the
    // absence.
    if (o.has_monitor)
        line += ", " + (o.monitor.name.empty() ? monitor::display_name(o.monitor)
                                               : "\"" + o.monitor.name + "\"");
    else if (o.status != OutputStatus::Disconnected)
        line += ", monitor none (" + o.no_monitor + ")";
    char buf[96];
    snprintf(buf, sizeof buf, ", %zu kernel mode%s", o.modes.size(),
             o.modes.size() == 1 ? "" : "s");
    line += buf;
    // Only the first mode is examined, so a preferred mode further down the list is not printed. A
    // refresh of 0 or less leaves out the rate.
    if (!o.modes.empty() && o.modes[0].preferred) {
        const OutputMode &m = o.modes[0];
        if (m.refresh > 0)
            snprintf(buf, sizeof buf, ", preferred %dx%d%s at %s Hz", m.width, m.height,
                     m.interlaced ? " interlaced" : "", monitor::rate_text(m.refresh).c_str());
        else
            snprintf(buf, sizeof buf, ", preferred %dx%d%s", m.width, m.height,
                     m.interlaced ? " interlaced" : "");
        line += buf;
    }
    printf("output:  %s\n", line.c_str());
}

}  // namespace

int main(int argc, char **argv)
{
    dpy::guard_program();
    bool json_out = false, show_diff = false, explain = false;
    // Arguments take effect from left to right: --help or --version ends the run before later ones
    // are looked at, and the last --board wins. The setting goes through the environment, where it
    // overrides an inherited DPYTUNE_BOARD. A --board with nothing after it fails the i + 1 test
    // and ends up as an unknown argument.
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--json") == 0) {
            json_out = true;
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
            // Asked for JSON, standard output still gets its one document.
            for (int j = 1; j < argc; j++)
                if (strcmp(argv[j], "--json") == 0) {
                    // The whole argument list is searched again because --json may stand after the
                    // bad argument, where the outer loop has not been. The break keeps a repeated
                    // --json from printing two documents.
                    json doc = {{"result", nullptr},
                                {"error", std::string("unknown argument \"") + argv[i] + "\""}};
                    printf("%s\n", doc.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
                    break;
                }
            return 2;
        }
    }

    // Load the board up front so its registers can be compared afterwards;
    // cardscan keeps a board that is already loaded.
    sim::Snapshot before;
    sim::Machine *machine = nullptr;
    // The tests run left to right, so the backend is selected before it is asked which one it is.
    // If it is not the simulated one, machine stays null and no comparison is made; with --diff
    // the JSON then holds an empty "changed" array.
    if (show_diff && select_io_backend() == 0 && io_backend_inner() == &sim::SimBackend) {
        machine = sim::current_machine();
        before = machine->snapshot();
    }

    ProbeResult r;
    // The trail has to be running before the probe. It is stopped after the PCI listing, so the
    // search for outputs adds nothing to it.
    if (explain)
        Trace_Start();
    int rc;
    std::vector<std::string> changed;
    {
        // Declared first and therefore destroyed last, so standard output stays diverted until
        // pci_run is gone. The closing brace restores it, which must happen before any result is
        // printed.
        StdoutToStderr quiet(json_out);
        PciRun pci_run;  // both probes read PCI the same way
        rc = cardscan(&r);
        // The second snapshot is taken before the PCI listing, so the differences cover the probe
        // alone.
        if (machine != nullptr)
            changed = sim::diff(before, machine->snapshot());
        // The count is capped at the array's size, so a return of 40 would become 32 and the loops
        // over pci stay within bounds.
        if (rc == 1)
            pci_count = std::min(cardscan_pci(pci, PciMax), PciMax);
    }
    Trace_Stop();
    // Asked for whatever the probe returned, so a run that could not probe the card can still
    // report a monitor and outputs.
    std::vector<ProbeOutput> outputs = probe_outputs();
    const ProbeOutput *mon = first_monitor(outputs);
    const std::string mon_why = mon ? std::string() : no_monitor_reason(outputs);
    if (json_out) {
        json doc = document(rc, r, mon, outputs, show_diff ? &changed : nullptr, explain);
        // Bytes that are not UTF-8 (a monitor's name, a board's path) are
        // replaced, so the document stays JSON.
        std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
        printf("%s\n", text.c_str());
        // Only a result of 1 counts as success for the exit status; bad arguments ended with 2
        // earlier.
        return rc == 1 ? 0 : 1;
    }
    // Empty unless --diff was given on a simulated board, so no flag has to be tested here.
    for (const std::string &line : changed)
        printf("changed: %s\n", line.c_str());
    if (rc == 1) {
        print_name("chipset:", r.chipset);
        print_name("coproc: ", r.coproc);
        // Families that cannot tell their size answer -1, which must not be printed as a number of
        // KB.
        if (r.memory < 0)
            printf("memory:  unknown\n");
        else
            printf("memory:  %d KB\n", r.memory);
        print_name("ramdac: ", r.ramdac);
        print_pci();
    }
    // Without a probe, only what is known: no "monitor: none".
    if (rc == 1 || mon != nullptr)
        print_monitor(mon, mon_why);
    for (const ProbeOutput &o : outputs)
        print_output(o);
    if (explain)
        print_explain(Trace_Lines());
    return rc == 1 ? 0 : 1;
}
