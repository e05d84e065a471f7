// The saved configuration in the window: start-up, Reset and Standard VGA.
#include <Xm/ToggleB.h>

#include "outputs_part.h"
#include "vga.h"

const char *config_file_name = "defaults/Quorconfig";

int GetConfigInfo(void) {
    CurrInfo &ci = *infoptr;
    if (setup::read_configuration(config_file_name) != 1) return -1;
    const ScreenConfig *sc = pSIScreen->config;
    ci.size_choice = setup::size_choice_of(sc->monitor_width, sc->monitor_height);
    ci.mon_width = setup::configured_size(sc->monitor_width, ci.size_unit);
    ci.mon_height = setup::configured_size(sc->monitor_height, ci.size_unit);
    // No size stated ("0x0", or a value that is no size): the monitor's own.
    if (!(sc->monitor_width > 0 && sc->monitor_height > 0)) ProposeDetectedSize();
    return 1;
}

int MatchVendorEntry(VendorEntry **vendors, int count) {
    return setup::match_vendor_entry(vendors, count);
}

int ReadAndShowQuorconfig(void) {
    CurrInfo &ci = *infoptr;
    if (GetConfigInfo() != 1) neatexit(-1);
    ci.vendor_index = MatchVendorEntry(vendordata, ci.vendor_count);
    if (ci.vendor_index < 0) ci.vendor_index = 0;
    bool all = ci.view == VIEW_ALL;
    if (ci.view == VIEW_DETECTED) {
        ci.chip_list_pos = 0;
        int p = ChipListPosition(ci.vendor_index);
        if (p >= 0) {
            ci.chip_list_pos = p;
        } else {
            ci.view = VIEW_UNDECIDED;
            all = true;
        }
    }
    if (all) {
        ci.full_list_pos = 0;
        int p = FullListPosition(ci.vendor_index);
        if (p >= 0) ci.full_list_pos = p;
    }
    // An empty database still gets its (empty) window.
    if (ci.vendor_count == 0) return 1;
    R_MODEINFO(vendordata, ci.vendor_index, modedata, ci.mode_count);
    OutputsConfigurationRead();
    return ci.mode_count >= 1 ? 1 : 0;
}

void SetupWindow::ResetToPriorQuorconfig(Widget option_menu) {
    CurrInfo &ci = curr_info;
    ReadAndShowQuorconfig();
    if (ci.view == VIEW_UNDECIDED) SetViewAll(option_menu);

    GetModeResolutionChoices(ci.view == VIEW_ALL ? ci.full_list_pos : ci.chip_list_pos, true);

    int configured = MemInfoRow(pSIScreen->config->memory);
    int current = MemInfoRow(ci.mem_choice);
    if (configured >= 0) {
        XmToggleButtonSetState(mem_info[configured].toggle, True, True);
    } else if (current >= 0) {
        XmToggleButtonSetState(mem_info[current].toggle, False, False);
        ci.mem_choice = 0;
    }

    GetMonitorSize(ci.size_choice, true);
}

// The standard VGA file is read in place of the saved one; nothing on disk
// is moved, so neither a crash nor a missing file can lose the saved file.
void SetupWindow::RestoreStdVga(Widget option_menu) {
    setup::EditState before = curr_info.edit;
    const char *saved_name = config_file_name;
    config_file_name = "defaults/Quorconfig.ini";
    ResetToPriorQuorconfig(option_menu);
    config_file_name = saved_name;
    curr_info.edit.standard_vga();
    // Installed already (a restore of the text front end): nothing changed.
    if (!before.unsaved() && setup::standard_vga_installed()) curr_info.edit = before;
}

// ---- the trampolines ----

void ResetToPriorQuorconfig(Widget, XtPointer client, XtPointer) {
    const WindowValue &v = ValueOf(client);
    v.window->ResetToPriorQuorconfig(v.widget);
}

void RestoreStdVga(Widget, XtPointer client, XtPointer) {
    const WindowValue &v = ValueOf(client);
    v.window->RestoreStdVga(v.widget);
}
