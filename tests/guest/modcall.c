/* modcall: drives a display module directly, without the mode test, to see
 * what its restore entry does on its own while the program lives on.
 *
 *   modcall MODULE WIDTH HEIGHT DEPTH SETTINGS STAGE-COMMAND
 *
 * Initialises the module for WIDTHxHEIGHT at 60 Hz in DEPTH bits with the
 * info2vendorlib SETTINGS, fills the screen with its red, and runs
 * "STAGE-COMMAND set"; then calls DM_RestoreScreen twice from a signal
 * handler and runs "STAGE-COMMAND restored"; then end_screen and the
 * restore once more, and "STAGE-COMMAND ended".  A second round sets the
 * mode again ("set2") and ends it with end_screen alone ("ended2").
 * Output: "key value" lines. */
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dm_interface.h"

static DM_RestoreFunc restore;

static void on_signal(int sig)
{
    (void)sig;
    restore();
    restore();
}

static void stage(const char *command, const char *name)
{
    char line[512];
    snprintf(line, sizeof line, "%s %s", command, name);
    fflush(stdout);
    printf("stage %s %d\n", name, system(line));
}

/* Initialises the module and fills its screen with red. */
static int start(DM_InitFunc init, SIScreen *slot, const char *round, const char *command, const char *name)
{
    SIFlags *flags = slot->flags;
    SIFunctions *funcs = slot->funcs;
    int ok = init(-1, slot);
    printf("init%s %d\nvendor%s %s\n", round, ok, round,
           slot->config->vendor_string ? slot->config->vendor_string : "");
    if (!ok)
        return 0;
    SIAttrs attrs;
    memset(&attrs, 0, sizeof attrs);
    attrs.attr[SI_ATTR_FG] = flags->visual->red_mask;
    funcs->set_state(0, 1u << SI_ATTR_FG, &attrs);
    funcs->select_state(0);
    SIRect all = {0, 0, (int16_t)flags->width, (int16_t)flags->height};
    printf("fill%s %d\n", round, ((SIFillRectsFunc)funcs->fill_rects)(0, 0, 1, &all));
    stage(command, name);
    return 1;
}

int main(int argc, char **argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (argc != 7) {
        fprintf(stderr, "usage: modcall MODULE WIDTH HEIGHT DEPTH SETTINGS STAGE-COMMAND\n");
        return 2;
    }
    void *h = dlopen(argv[1], RTLD_NOW);
    if (!h) {
        fprintf(stderr, "modcall: %s\n", dlerror());
        return 1;
    }
    DM_InitFunc init = (DM_InitFunc)dlsym(h, "DM_InitFunction");
    restore = (DM_RestoreFunc)dlsym(h, DM_RESTORE_SYMBOL);
    if (!init || !restore) {
        fprintf(stderr, "modcall: %s lacks an entry point\n", argv[1]);
        return 1;
    }

    static ScreenConfig cfg;
    static SIFlags flags;
    static SIFunctions funcs;
    SIScreen slot = {&cfg, &flags, &funcs, {0}};
    cfg.display_width = cfg.virtual_width = atoi(argv[2]);
    cfg.display_height = cfg.virtual_height = atoi(argv[3]);
    cfg.fb_depth = atoi(argv[4]);
    cfg.refresh_rate = 60;
    cfg.monitor = "MULTISYNC_60";
    cfg.info2vendorlib = argv[5];
    if (!start(init, &slot, "", argv[6], "set"))
        return 1;
    signal(SIGUSR1, on_signal);
    raise(SIGUSR1);
    stage(argv[6], "restored");
    printf("end %d\n", funcs.end_screen());
    restore();
    stage(argv[6], "ended");

    if (!start(init, &slot, "2", argv[6], "set2"))
        return 1;
    printf("end2 %d\n", funcs.end_screen());
    stage(argv[6], "ended2");
    dlclose(h);
    return 0;
}
