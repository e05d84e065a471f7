/*
 * Tests whether a configured chipset name suits the chip name that a probe reports. The helper
 * check() wraps one chipset in a table with a single vendor entry and asks is_valid_chip about
 * entry 0, so the cases are plain pairs of strings with an expected answer. A further test walks
 * the alias table itself for duplicates, gaps and size.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "alias.h"

namespace {

struct ChipCase {
    const char *chipset;
    const char *chip;
    int valid;
};

int check(const char *chipset, const char *chip)
{
    VendorEntry entry{};
    // A null chipset passes through unchanged, which the test of bad arguments relies on. The cast
    // is needed because the field is a plain char pointer.
    entry.chipset = const_cast<char *>(chipset);
    VendorEntry *table[2] = {&entry, nullptr};
    return is_valid_chip(table, 0, chip);
}

TEST(IsValidChip, Cases)
{
    // Names must match whole and in case, so "mach64" and "ET4000/W3" fail. A name can suit
    // several chips: Mach8 goes with Mach-8 and Mach-32, and ETW32 with W32 and W32i, while ET4000
    // suits an ET3000 but not a W32i.
    const ChipCase cases[] = {
        {"S3801", "S3 86C928, G-step", 1},
        {"S3928", "S3 86C928, G-step", 1},
        {"S3928/801", "S3 86C805, D-step", 1},
        {"S3928", "S3 86C805, D-step", 0},
        {"Vision864", "S3 Vision964", 0},
        {"Vision964", "S3 Vision964", 1},
        {"MACH64", "ATI Mach-64", 1},
        {"mach64", "ATI Mach-64", 0},
        {"Mach32", "ATI Mach-32", 1},
        {"Mach8", "ATI Mach-32", 1},
        {"Mach8", "ATI Mach-8", 1},
        {"STDVGA", "Tseng ET4000", 0},
        {"STDVGA", "", 0},
        {"ET4000", "Tseng ET3000", 1},
        {"ETW32", "Tseng ET4000/W32i", 1},
        {"ETW32p", "Tseng ET4000/W32i", 0},
        {"ET4000", "Tseng ET4000/W32i", 0},
        {"ETW32", "Tseng ET4000/W32", 1},
        {"ETW32", "tseng et4000/w32", 0},
        {"ETW32", "Tseng ET4000/W3", 0},
        {"ETW3", "Tseng ET4000/W32", 0},
        {"GD54xx", "Cirrus CL-GD5434", 1},
        {"WD90C11", "WD/Paradise 90C11", 1},
        {"WD90C1x", "WD/Paradise 90C11", 1},
        {"WD90C3x", "WD/Paradise 90C11", 0},
        {"T8900C", "Trident 8900C", 1},
        {"T8900C", "Trident 8900B", 0},
        {"77C22E", "NCR 77C22E+", 1},
        {"TITAN", "Matrox MGA - TITAN", 1},
        {"BlackBird", "Number Nine - IMAGINE 128", 1},
        {"UNKNOWN", "Tseng ET4000", 0},
        {"ET4000", "", 0},
    };
    for (const ChipCase &c : cases)
        EXPECT_EQ(check(c.chipset, c.chip), c.valid)
            << c.chipset << " / " << c.chip;
}

TEST(IsValidChip, NullAndBadArgumentsSuitNothing)
{
    EXPECT_EQ(check("MACH64", nullptr), 0);
    EXPECT_EQ(check(nullptr, "ATI Mach-64"), 0);
    VendorEntry entry{};
    entry.chipset = const_cast<char *>("MACH64");
    VendorEntry *table[2] = {&entry, nullptr};
    // Index 1 is the null that ends the table and -1 lies before its start. Both must give 0, as
    // must a missing table.
    EXPECT_EQ(is_valid_chip(table, 1, "ATI Mach-64"), 0);
    EXPECT_EQ(is_valid_chip(table, -1, "ATI Mach-64"), 0);
    EXPECT_EQ(is_valid_chip(nullptr, 0, "ATI Mach-64"), 0);
}

TEST(Aliases, TableIsWellFormed)
{
    std::set<std::string> seen;
    int rows = 0;
    for (const ChipAlias *row = aliases; row->chipset; row++, rows++) {
        EXPECT_TRUE(seen.insert(row->chipset).second) << row->chipset;
        int names = 0;
        bool ended = false;
        for (const char *n : row->probe_names) {
            if (!n)
                ended = true;
            else {
                // A name behind a null, as in A, null, B, would be lost to a search that stops at
                // the first null.
                EXPECT_FALSE(ended) << row->chipset << ": gap in names";
                names++;
            }
        }
        EXPECT_GE(names, 1) << row->chipset;
        EXPECT_LE(names, 10) << row->chipset;
    }
    EXPECT_EQ(rows, 24);
    // Row 24 ends the table. The comparison below picks rows 4 and 5 by position, so a row
    // inserted ahead of them would make it compare other chips.
    EXPECT_EQ(aliases[24].chipset, nullptr);
    // Every S3 801/805/928 step is covered by both combined names alike.
    for (int i = 0; i < 20; i++)
        EXPECT_STREQ(aliases[4].probe_names[i], aliases[5].probe_names[i]);
}

} // namespace
