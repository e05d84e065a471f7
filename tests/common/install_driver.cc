// Saves again and again with the window's own install step, for the kill
// loop: each round generates the next numbered configuration in a scratch
// folder and installs it over CONFIG with its backup.
//
//   install_driver CONFIG SCRATCH
//
// A generation is "generation N\n" padded to a fixed size, so a file cut
// short or mixed from two generations is easy to tell.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fileio.h"
#include "install_generation.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: install_driver CONFIG SCRATCH\n");
        return 2;
    }
    const std::string config = argv[1];
    const std::string generated = std::string(argv[2]) + "/generated";
    std::string text, why;
    if (!dpy::read_regular(config.c_str(), &text, &why, 1 << 24)) {
        fprintf(stderr, "install_driver: %s: %s\n", config.c_str(), why.c_str());
        return 1;
    }
    long n = dpytest::generation_of(text);
    if (n < 0) {
        fprintf(stderr, "install_driver: %s is no whole generation\n", config.c_str());
        return 1;
    }
    for (;;) {
        std::string error;
        FILE *f = fopen(generated.c_str(), "w");
        if (!f)
            return 1;
        const std::string next = dpytest::generation(++n);
        fwrite(next.data(), 1, next.size(), f);
        fclose(f);
        if (!dpy::install_with_backup(generated, config, &error)) {
            fprintf(stderr, "install_driver: %s\n", error.c_str());
            return 1;
        }
    }
}
