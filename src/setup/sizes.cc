// The monitor sizes and the video-memory sizes: tables and arithmetic.
#include <cstdio>
#include <cstring>

#include "setup.h"

// Converts between a position in the size list, a width and height in either unit, and whole
// inches. The size tables run in parallel: one position selects the inch label, the centimetre
// label, the diagonal and the WxH string. The last label has no diagonal, so SIZE_OTHER must be
// caught before the arithmetic. Memory rows pair kilobytes with labels in the same way.
const char *const monitor_size_inch[SIZE_COUNT] = {
    TXT_IN_12, TXT_IN_13, TXT_IN_14, TXT_IN_15, TXT_IN_16,
    TXT_IN_17, TXT_IN_19, TXT_IN_20, TXT_IN_21, TXT_OTHER};
const char *const monitor_size_cm[SIZE_COUNT] = {
    TXT_CM_30, TXT_CM_33, TXT_CM_36, TXT_CM_38, TXT_CM_41,
    TXT_CM_43, TXT_CM_46, TXT_CM_50, TXT_CM_53, TXT_OTHER};
// Each string in conversions is the truncated listed_width() and listed_height() of the diagonal
// here: 17 gives 13.8 and 10.4, hence "13x10". If the tables drift apart, size_choice_of() no
// longer recognises a size that file_size() returns.
const int inch_choices[SIZE_COUNT - 1] = {12, 13, 14, 15, 16, 17, 19, 20, 21};
const char *const conversions[SIZE_COUNT - 1] = {
    "9x7", "10x7", "11x8", "12x9", "13x9", "13x10", "15x11", "16x12", "17x12"};

const int mem_kilobytes[MEM_OPTIONS] = {512, 1024, 2048, 3072, 4096};
const char *const mem_labels[MEM_OPTIONS] = {TXT_MEM_HALF, TXT_MEM_1, TXT_MEM_2,
                                             TXT_MEM_3, TXT_MEM_4};

namespace setup {

// A diagonal makes a 4:3 screen: width = d / 1.23, height = d / 1.64.
int listed_width(int pos) { return (int)(inch_choices[pos] / 1.23); }
int listed_height(int pos) { return (int)(inch_choices[pos] / 1.64); }

// The added 0.5 rounds positive values to the nearest whole number: 13 inches are 33.02, so 33,
// and back again 12.99, so 13.
int to_cm(int inches) { return (int)(inches * 2.54 + 0.5); }
int to_inches(int cm) { return (int)(cm * 0.3937 + 0.5); }

int size_min(int unit) { return unit == UNIT_INCH ? 4 : 10; }
int size_max(int unit) { return unit == UNIT_INCH ? 118 : 300; }

int clamp_size(int unit, int value) {
    if (value < size_min(unit)) return size_min(unit);
    if (value > size_max(unit)) return size_max(unit);
    return value;
}

int size_choice_of(double width_in, double height_in) {
    char size[64];
    snprintf(size, sizeof size, "%.0fx%.0f", width_in, height_in);
    for (int i = 0; i < SIZE_COUNT - 1; i++)
        if (!strcmp(size, conversions[i])) return i;
    // A 14-inch screen recorded a little taller than the table has it.
    if (!strcmp(size, "10x8")) return 2;
    return SIZE_OTHER;
}

int configured_size(double inches, int unit) {
    return unit == UNIT_INCH ? (int)inches : (int)(inches / 0.3937);
}

// For a listed size the stored width and height are ignored and the inches come from the table, so
// rounding to centimetres and back cannot alter them.
void file_size(const MonitorSize &s, int *width_in, int *height_in) {
    if (s.choice >= 0 && s.choice < SIZE_OTHER) {
        *width_in = listed_width(s.choice);
        *height_in = listed_height(s.choice);
    } else if (s.unit == UNIT_CM) {
        *width_in = to_inches(s.width);
        *height_in = to_inches(s.height);
    } else {
        *width_in = s.width;
        *height_in = s.height;
    }
}

MonitorSize listed_size(int pos, int unit) {
    MonitorSize s{pos, unit, listed_width(pos), listed_height(pos)};
    if (unit == UNIT_CM) {
        s.width = to_cm(s.width);
        s.height = to_cm(s.height);
    }
    return s;
}

const char *size_label(int pos, int unit) {
    return text(unit == UNIT_CM ? monitor_size_cm[pos] : monitor_size_inch[pos]);
}

int mem_row(int kb) {
    for (int i = 0; i < MEM_OPTIONS; i++)
        if (mem_kilobytes[i] == kb) return i;
    return -1;
}

}  // namespace setup
