// Names of PCI devices from the system's PCI ID database (Debian's pci.ids,
// read by libpci), in the form lspci shows them.
#include "PciNames.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <pci/pci.h>
}

namespace {

// Without pci_init libpci has no reporters of its own.  A damaged database
// is worth a line; an allocation failure ends the program as libpci expects.
void warn(char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    fprintf(stderr, "cardscan: pci.ids: ");
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
}

// libpci declares the handler noreturn in its type: the GNU attribute says
// so in ours too (the standard one does not reach the type).
__attribute__((noreturn)) void fail(char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    fprintf(stderr, "cardscan: libpci: ");
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
    exit(1);
}

void quiet(char *, ...) {}

}  // namespace

void PCI_Names(PciDisplayDevice *list, int n)
{
    if (n <= 0)
        return;
    // Only the name list is used: no access method, so nothing but the
    // database file is read.
    pci_access *pacc = pci_alloc();
    pacc->error = fail;
    pacc->warning = warn;
    pacc->debug = quiet;
    pacc->id_lookup_mode = 0;  // no cache file, no network
    for (int i = 0; i < n; i++) {
        PciDisplayDevice &d = list[i];
        // The database alone decides (not udev's hwdb), so every machine with
        // the same pci.ids gives the same names.
        const char *name = pci_lookup_name(pacc, d.name, sizeof d.name,
                                           PCI_LOOKUP_VENDOR | PCI_LOOKUP_DEVICE |
                                               PCI_LOOKUP_NO_HWDB,
                                           d.vendor_id, d.device_id);
        if (name != d.name)
            snprintf(d.name, sizeof d.name, "%s", name ? name : "");
    }
    pci_cleanup(pacc);
}
