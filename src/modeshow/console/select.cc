/*
 * Picks the console backend from DPYTUNE_CONSOLE and remembers it, so current_console keeps
 * returning the same object until select_console is called again.
 */
#include <stdlib.h>
#include <string.h>

#include "console.h"

namespace dpy {

static Console *g_console;

Console &select_console()
{
    const char *which = getenv("DPYTUNE_CONSOLE");
    g_console = which && strcmp(which, "sim") == 0 ? static_cast<Console *>(&sim_console())
                                                   : &linux_console();
    return *g_console;
}

Console &current_console()
{
    return g_console ? *g_console : select_console();
}

} // namespace dpy
