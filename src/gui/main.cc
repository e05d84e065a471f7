// dpytune: the display setup window.
#include <clocale>
#include <cstdio>
#include <cstring>

#include "guard.h"
#include "vga.h"

int main(int argc, char **argv) {
    // Answered before the toolkit starts, which would need a display.
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
            setlocale(LC_ALL, "");
            printf(setup::checked_format(TXT_USAGE), "dpytune", "dpytune",
                   DPYTUNE_DEFAULT_XHOME);
            return 0;
        }
        if (!strcmp(argv[i], "--version")) {
            printf("dpytune %s\n", DPYTUNE_VERSION);
            return 0;
        }
    }
    dpy::guard_program();
    return DpytuneMain(argc, argv);
}
