// What both front ends decide at start-up and track while the user edits:
// the probe, the privilege, the memory shown and the edit state.
#include <algorithm>
#include <cstring>
#include <libgen.h>
#include <string>

#include "cardscan.h"
#include "setup.h"

namespace setup {

void EditState::loaded(bool readable) {
    if (!editable) readable = true;
    changed = 0;
    tested = saved = readable ? 1 : 0;
}

void EditState::view_only() {
    editable = false;
    changed = 0;
    tested = saved = 1;
}

void EditState::edited() {
    if (!editable) return;
    changed = 1;
    saved = 0;
}

void EditState::new_choice() {
    if (!editable) return;
    edited();
    tested = 0;
}

void EditState::standard_vga() {
    if (editable) tested = 1;
}

void EditState::test_ended(bool counts) { tested = counts ? 1 : 0; }

void EditState::saved_now() { saved = 1; }

const char *probe_hardware(void) {
    memsize = -1;
    const char *chip = nullptr;
    ProbeResult probe{};
    if (cardscan(&probe) == 1) {
        chip = probe.coproc ? probe.coproc : probe.chipset;
        memsize = probe.memory;
    }
    probe_monitor_once();
    return chip;
}

bool may_edit(bool privileged, bool ignore_priv_check, bool local, bool remote_edit) {
    return (privileged || ignore_priv_check) && (local || remote_edit);
}

bool asks_memory(const VendorEntry *v) {
    if (!v || !v->vendor_lib) return true;
    std::string lib = v->vendor_lib;
    return basename(lib.data()) != std::string("libdpykms.so");
}

std::vector<int> memory_sizes(int detected_kb, int configured_kb) {
    std::vector<int> sizes(mem_kilobytes, mem_kilobytes + MEM_OPTIONS);
    // Today's boards have more than the listed sizes; less than the
    // smallest is no size one states.
    for (int kb : {detected_kb, configured_kb})
        if (kb > mem_kilobytes[MEM_OPTIONS - 1] && std::find(sizes.begin(), sizes.end(), kb) == sizes.end())
            sizes.push_back(kb);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

std::string memory_label(int kb) {
    int row = mem_row(kb);
    if (row >= 0) return text(mem_labels[row]);
    if (kb >= 1024 && kb % 1024 == 0) return std::to_string(kb / 1024);
    return std::to_string(kb) + " KB";
}

int start_memory(const std::vector<int> &sizes, int configured_kb, int detected_kb,
                 bool *changed) {
    auto offered = [&sizes](int kb) {
        return kb > 0 && std::find(sizes.begin(), sizes.end(), kb) != sizes.end();
    };
    // The probe's size is proposed; a failed probe proposes nothing.
    if (detected_kb <= 0) {
        *changed = false;
        return offered(configured_kb) ? configured_kb : 0;
    }
    int shown = offered(detected_kb) ? detected_kb : 0;
    // Only a size the user could have stated is a choice the proposal
    // changes; the standard VGA's 256 KB, say, is none.
    *changed = offered(configured_kb) && shown != configured_kb;
    return shown;
}

}  // namespace setup
