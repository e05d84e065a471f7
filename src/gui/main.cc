// dpytune: the display setup window.
#include "vga.h"

int main(int argc, char **argv) { return DpytuneMain(argc, argv); }
