// The shared tables and globals of the configuration-data layer.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "alias.h"
#include "common.h"
#include "vconfig.h"

extern "C" {

char *envp = nullptr;
char envpath[256];
int memsize = -1;

// r_modeinfo refuses an index of MAX_VENDORS or more, so it never reads the extra last slot.
VendorEntry *vendordata[MAX_VENDORS + 1];
ModeEntry *modedata[MAX_MODES];
int mode_count = 0;
// R_MODEINFO stores the new count through this pointer, and falls back to mode_count itself when
// it is null.
int *mode_count_ptr = &mode_count;
// Called by R_MODEINFO with the vendor index when a load yields no modes; null means no call.
void (*missing_modefile_hook)(int) = nullptr;

SIScreen siscreens[SI_MAX_SCREENS];
SIScreen *pSIScreen = &siscreens[0];
CurrConfig gstate;
CurrConfig *gptr = &gstate;

char unique_quorconfig[25];
char *fontserver_config_file = nullptr;

void (*cleanexit1_hook)(int) = nullptr;

char *init_envp(void)
{
    // The result points into the environment itself, not at a copy; envpath is filled only when
    // the variable is unset, so an empty value is kept.
    envp = getenv("QUORHOME");
    if (envp == nullptr) {
        strcpy(envpath, DPYTUNE_DEFAULT_XHOME);
        envp = envpath;
    }
    return envp;
}

void cleanexit1(int status)
{
    // A hook that returns does not stop the exit; a status of -1 reaches the parent as 255.
    if (cleanexit1_hook)
        cleanexit1_hook(status);
    exit(status);
}

} // extern "C"

// What display modules and C code rely on: the natural x86-64 layout.
static_assert(sizeof(void *) == 8, "x86-64 layout");
static_assert(offsetof(ScreenConfig, visual) == 16);
static_assert(offsetof(ScreenConfig, info2classlib) == 24);
static_assert(offsetof(ScreenConfig, screen_number) == 44);
static_assert(offsetof(ScreenConfig, memory) == 64);
static_assert(offsetof(ScreenConfig, virtual_width) == 88);
static_assert(offsetof(ScreenConfig, fb_depth) == 104);
static_assert(offsetof(ScreenConfig, monitor) == 112);
static_assert(offsetof(ScreenConfig, refresh_rate) == 144);
static_assert(offsetof(ScreenConfig, info2vendorlib) == 160);
static_assert(offsetof(ScreenConfig, vendor_string) == 168);
static_assert(sizeof(ScreenConfig) == 184);
static_assert(sizeof(SIScreen) == 12 * sizeof(void *));
// Fourteen 8-byte pointers, 112 bytes in all.
static_assert(sizeof(VendorEntry) == 14 * sizeof(char *));
