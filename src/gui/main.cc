// dpytune: the display setup window.
#include "guard.h"
#include "vga.h"

int main(int argc, char **argv) {
    dpy::guard_program();
    return DpytuneMain(argc, argv);
}
