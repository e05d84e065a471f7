// cardscan: probe the video hardware (or a simulated board) and print what
// was found.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend/backend.h"
#include "backend/sim/SimBackend.h"
#include "cardscan.h"
#include "guard.h"

namespace {

void usage(FILE *to)
{
    fprintf(to,
            "usage: cardscan [--board FILE] [--json] [--diff]\n"
            "  --board FILE  probe the simulated board described in FILE\n"
            "                (the same as DPYTUNE_BOARD=FILE)\n"
            "  --json        print the result as one JSON document\n"
            "  --diff        on a simulated board, list the registers the probe\n"
            "                left changed\n");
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

// Names are quoted so a trailing blank ("ATI ") stays visible.
void print_name(const char *label, const char *name)
{
    if (name == nullptr)
        printf("%s none\n", label);
    else
        printf("%s \"%s\"\n", label, name);
}

}  // namespace

int main(int argc, char **argv)
{
    dpy::guard_program();
    bool json = false, show_diff = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--json") == 0) {
            json = true;
        } else if (strcmp(argv[i], "--diff") == 0) {
            show_diff = true;
        } else if (strcmp(argv[i], "--board") == 0 && i + 1 < argc) {
            setenv("DPYTUNE_BOARD", argv[++i], 1);
        } else if (strncmp(argv[i], "--board=", 8) == 0) {
            setenv("DPYTUNE_BOARD", argv[i] + 8, 1);
        } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            usage(stdout);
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
    if (show_diff && select_io_backend() == 0 && io_backend() == &sim::SimBackend) {
        machine = sim::current_machine();
        before = machine->snapshot();
    }

    ProbeResult r;
    int rc = cardscan(&r);
    if (machine != nullptr) {
        for (const std::string &line : sim::diff(before, machine->snapshot()))
            printf("changed: %s\n", line.c_str());
    }
    if (json) {
        if (rc == 1)
            printf("{\"result\": 1, \"chipset\": %s, \"coproc\": %s, \"memory\": %d, "
                   "\"ramdac\": %s}\n",
                   json_string(r.chipset).c_str(), json_string(r.coproc).c_str(), r.memory,
                   json_string(r.ramdac).c_str());
        else
            printf("{\"result\": %d, \"chipset\": null, \"coproc\": null, \"memory\": null, "
                   "\"ramdac\": null}\n", rc);
    } else if (rc == 1) {
        print_name("chipset:", r.chipset);
        print_name("coproc: ", r.coproc);
        if (r.memory < 0)
            printf("memory:  unknown\n");
        else
            printf("memory:  %d KB\n", r.memory);
        print_name("ramdac: ", r.ramdac);
    }
    return rc == 1 ? 0 : 1;
}
