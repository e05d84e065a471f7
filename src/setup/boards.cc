// The board lists both front ends show: every entry in list order, and the
// detected choices with the entry they stand on.
#include <algorithm>
#include <cstring>

#include "setup.h"
#include "util.h"

namespace setup {

std::vector<int> board_order(VendorEntry **vendors, int count) {
    std::vector<int> order(count > 0 ? count : 0);
    for (int i = 0; i < (int)order.size(); i++) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [vendors](int a, int b) {
        return strcmp(dpy::or_empty(vendors[a]->list_line),
                      dpy::or_empty(vendors[b]->list_line)) < 0;
    });
    return order;
}

std::vector<int> detected_boards(VendorEntry **vendors, int count, const char *chip) {
    std::vector<int> out;
    for (int i : board_order(vendors, count))
        if (suits_chip(vendors, i, chip)) out.push_back(i);
    return out;
}

DetectedPick pick_detected(VendorEntry **vendors, const std::vector<int> &detected,
                           int vendor_index) {
    if (detected.empty()) return {-1, -1, false};
    // By the line: two entries may read alike.
    const char *want = vendor_index >= 0 && vendors[vendor_index]
                           ? dpy::or_empty(vendors[vendor_index]->list_line)
                           : nullptr;
    int last_stdvga = -1;
    for (int i = 0; i < (int)detected.size(); i++) {
        VendorEntry *e = vendors[detected[i]];
        if (want && !strcmp(dpy::or_empty(e->list_line), want)) return {i, detected[i], true};
        if (is_stdvga(e)) last_stdvga = i;
    }
    int pos = last_stdvga >= 0 ? last_stdvga : 0;
    return {pos, detected[pos], false};
}

}  // namespace setup
