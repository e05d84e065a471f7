/*
 * Feeds screen configuration text to r_configfile() and checks three things: how many blocks it
 * says it completed, what stands in the slot that pSIScreen->config points to, and what was copied
 * to gstate. One well-formed block serves as the base, and most cases change a line or two of it.
 * Reader and gstate are shared by the whole process, so the fixture clears both before each of its
 * tests. The last tests leave the fixture aside and check get_current_data() on a file in a home
 * of their own, and the table of visual names.
 */
#include <gtest/gtest.h>

#include "helpers.h"

using namespace dpytest;

namespace {

// A screen block as the writer lays it out.
std::string block(const std::string &chipset = "ET4000",
                  const std::string &extra = "")
{
    // After DEFINE SCREEN come 18 settings, with vendor as the 17th and configfile as the 18th;
    // the block counting tests depend on that order. Keys are right-aligned to column 15, which
    // the line removal further down relies on. The extra text goes in after the fifth setting.
    return "KEYBOARD = us\nFONTPATH = a,b\n#\n#   Primary Screen definition\n#\n"
           "DEFINE SCREEN 0\n"
           "        chipset = " + chipset + "\t\t# video chipset\n"
           "         memory = 1024\t\t# video memory\n"
           "          class = VGA256\t\t# class\n"
           "          model = ET4K\t# lib\n"
           "     vendor_lib = libdpysoft.so\t\t# lib\n" + extra +
           "   virtual_size = 1024x768\t\t# fb\n"
           "   display_size = 800x600\t\t# view\n"
           "         visual = TrueColor\t\t# visual\n"
           "       fb_depth = 16\t\t\t# colors\n"
           "         device = /dev/console\t\t# device\n"
           "        monitor = MULTISYNC_70\t\t\t# monitor\n"
           "   monitor_size = 13.5x10.25\t\t\t# size\n"
           "   refresh_rate = 70\t\t\t# rate\n"
           "  monitor_specs = NONE\t\t\t# specs\n"
           "  info2classlib = \t\t# info passed to class lib - optional\n"
           " info2vendorlib = \"\"\t\t# info\n"
           "         vendor = \"Marlowe Systems\"\t\t# vendor name \n"
           "     configfile = modes/m.modes\t\t# modes \n"
           "END\n#\n#   Primary Screen definition\n#\n";
}

class ConfigRead : public testing::Test {
  protected:
    // The strings in gstate are freed here, so a test that sets one must give it memory from
    // malloc(), as strdup() does. Clearing gstate afterwards lets a null or 0 in a test mean that
    // the reader did not write the field.
    void SetUp() override
    {
        r_configfile_reset();
        // What an earlier test left there would leak once dropped.
        for (char *s : {gstate.vendor, gstate.monitor, gstate.configfile,
                        gstate.model})
            free(s);
        gstate = CurrConfig{};
    }
    // Reads the text as a stream in memory. The cast only satisfies fmemopen(), which takes a
    // plain pointer; opened with "r" the text is not written. In mode 1 a completed block also
    // reaches gstate, in mode 0 it does not.
    int read(const std::string &text, int mode)
    {
        FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        int n = r_configfile(f, pSIScreen, mode);
        fclose(f);
        return n;
    }
    // Follows the current pointer at each call, so it belongs after a read that completed a block.
    const ScreenConfig &slot0() { return *pSIScreen->config; }
};

TEST_F(ConfigRead, WrittenLayoutCompletesOneBlock)
{
    ASSERT_EQ(read(block(), 1), 1);
    const ScreenConfig &c = slot0();
    EXPECT_STREQ(c.type_name, "display");
    EXPECT_STREQ(c.c_class, "VGA256");
    // TrueColor is entry 4 of display_defaults.
    EXPECT_EQ(c.visual, 4);
    // Nothing but a comment follows the equals sign, which gives null; the quoted empty value of
    // info2vendorlib gives an empty string instead.
    EXPECT_EQ(c.info2classlib, nullptr);
    EXPECT_EQ(c.display_name, nullptr);
    EXPECT_EQ(c.display_number, 0);
    EXPECT_EQ(c.screen_number, 0);
    EXPECT_STREQ(c.device, "/dev/console");
    EXPECT_STREQ(c.chipset, "ET4000");
    EXPECT_EQ(c.memory, 1024);
    EXPECT_STREQ(c.model, "ET4K");
    EXPECT_STREQ(c.vendor_lib, "libdpysoft.so");
    EXPECT_EQ(c.virtual_width, 1024);
    EXPECT_EQ(c.virtual_height, 768);
    EXPECT_EQ(c.display_width, 800);
    EXPECT_EQ(c.display_height, 600);
    EXPECT_EQ(c.fb_depth, 16);
    EXPECT_STREQ(c.monitor, "MULTISYNC_70");
    EXPECT_DOUBLE_EQ(c.monitor_width, 13.5);
    EXPECT_DOUBLE_EQ(c.monitor_height, 10.25);
    EXPECT_DOUBLE_EQ(c.refresh_rate, 70.0);
    EXPECT_STREQ(c.info2vendorlib, "");
    // The vendor line does not go into the slot; its value is looked for in gstate below.
    EXPECT_EQ(c.vendor_string, nullptr);
    ASSERT_NE(pSIScreen->flags, nullptr);
    ASSERT_NE(pSIScreen->funcs, nullptr);
    // Looks at the last byte, so the flags area must be there to its full SI_FLAGS_SIZE and be
    // zero at its end.
    EXPECT_EQ(static_cast<char *>(pSIScreen->flags)[SI_FLAGS_SIZE - 1], 0);

    EXPECT_STREQ(gstate.vendor, "Marlowe Systems");
    EXPECT_STREQ(gstate.monitor, "MULTISYNC_70");
    EXPECT_STREQ(gstate.configfile, "modes/m.modes");
    EXPECT_STREQ(gstate.model, "ET4K");
    // The size in gstate is display_size, 800x600, and not the virtual 1024x768.
    EXPECT_EQ(gstate.width, 800);
    EXPECT_EQ(gstate.height, 600);
    EXPECT_EQ(gstate.fb_depth, 16);
}

TEST_F(ConfigRead, TestModeLeavesGstateAlone)
{
    ASSERT_EQ(read(block(), 0), 1);
    EXPECT_EQ(gstate.vendor, nullptr);
    EXPECT_EQ(gstate.model, nullptr);
    EXPECT_EQ(gstate.width, 0);
}

TEST_F(ConfigRead, StandardVgaCompletesAtTheVendorLine)
{
    // With STDVGA the block is complete after 17 settings, one before configfile, so the value set
    // here must survive. It is a heap copy because SetUp() frees it.
    gstate.configfile = strdup("before");
    ASSERT_EQ(read(block("STDVGA"), 1), 1);
    EXPECT_STREQ(gstate.vendor, "Marlowe Systems");
    EXPECT_STREQ(gstate.configfile, "before");
}

struct BlockCase {
    const char *what;
    std::string text;
    int blocks;
};

TEST_F(ConfigRead, WhatCountsTowardTheBlock)
{
    std::string b = block();
    // Searching for the line break and the padding along with the key keeps "vendor" from matching
    // vendor_lib or info2vendorlib. The line goes with the break before it, so no blank line is
    // left behind.
    auto without = [&](const std::string &key) {
        std::string t = b;
        size_t at = t.find("\n" + std::string(15 - key.size(), ' ') + key);
        size_t end = t.find('\n', at + 1);
        return t.erase(at, end - at);
    };
    // Cuts the trailing comment along with the value, leaving "memory =" at the end of its line.
    auto with_value_removed = [&](const std::string &key) {
        std::string t = b;
        size_t at = t.find(key + " = ");
        size_t end = t.find('\n', at);
        return t.replace(at, end - at, key + " =");
    };
    // A block needs its 18 settings: one taken out leaves 17, which completes nothing, except with
    // STDVGA, where 17 are enough. A second DEFINE SCREEN does no harm early on but spoils the
    // block when it stands where the 18th setting is due.
    const BlockCase cases[] = {
        {"as written", b, 1},
        {"no DEFINE SCREEN", b.substr(b.find("chipset")), 0},
        {"missing memory", without("memory"), 0},
        {"missing vendor", without("vendor"), 0},
        {"memory without value", with_value_removed("memory"), 0},
        {"info2classlib without value counts", with_value_removed("info2classlib"), 1},
        {"vendor without value counts", with_value_removed("vendor"), 1},
        {"blank lines and END inside", block("ET4000", "\n\nEND\nbogus = 1\n"), 1},
        {"comment lines inside", block("ET4000", "# vendor = x\n"), 1},
        {"second DEFINE SCREEN early", block("ET4000", "DEFINE SCREEN 1\n"), 1},
        {"DEFINE SCREEN as the 18th line", [&] {
             std::string t = b;
             return t.insert(t.find("     configfile"), "DEFINE SCREEN 1\n");
         }(), 0},
        {"one missing, STDVGA", [&] {
             std::string t = block("STDVGA");
             size_t at = t.find("         device");
             return t.erase(at, t.find('\n', at) - at + 1);
         }(), 1},
        {"two blocks", b + b, 2},
        {"three blocks", b + b + b, 3},
        {"eight blocks, one per output", [&] {
             std::string t;
             for (int i = 0; i < 8; i++) t += b;
             return t;
         }(), 8},
        {"nine blocks keep eight", [&] {
             std::string t;
             for (int i = 0; i < 9; i++) t += b;
             return t;
         }(), 8},
    };
    for (const BlockCase &c : cases) {
        // Without this, what one case left in the reader could change the count of the next.
        r_configfile_reset();
        EXPECT_EQ(read(c.text, 1), c.blocks) << c.what;
    }
}

TEST_F(ConfigRead, ValuesThatDoNotConvertLeaveFieldsAlone)
{
    // The first read supplies good values; the second goes over them without a reset, so a field
    // whose text does not convert can be seen to keep its old value. In "14xbig" the width
    // converts and changes to 14, while the height stays 10.25.
    ASSERT_EQ(read(block(), 0), 1);
    std::string t = block();
    t.replace(t.find("TrueColor"), 9, "truecolor");
    t.replace(t.find("1024x768"), 8, "wide");
    t.replace(t.find("13.5x10.25"), 10, "14xbig");
    t.replace(t.find("DEFINE SCREEN 0"), 15, "DEFINE SCREEN");
    ASSERT_EQ(read(t, 0), 1);
    const ScreenConfig &c = slot0();
    EXPECT_EQ(c.visual, 4);
    EXPECT_EQ(c.virtual_width, 1024);
    EXPECT_DOUBLE_EQ(c.monitor_width, 14.0);
    EXPECT_DOUBLE_EQ(c.monitor_height, 10.25);
    EXPECT_EQ(c.screen_number, 0);
}

TEST_F(ConfigRead, SlotsKeepTheirOwnStrings)
{
    ASSERT_EQ(read(block(), 0), 1);
    ScreenConfig *first = pSIScreen->config;
    std::string t = block();
    t.replace(t.find("ET4K"), 4, "NEXT");
    // An incomplete block changes the working record, not the slot.
    ASSERT_EQ(read(t.substr(0, t.find("   virtual")), 0), 0);
    EXPECT_EQ(pSIScreen->config, first);
    EXPECT_STREQ(first->model, "ET4K");
    ASSERT_EQ(read(t, 0), 1);
    EXPECT_STREQ(pSIScreen->config->model, "NEXT");
}

TEST_F(ConfigRead, NullStreamReadsNothing)
{
    // Called directly, since the fixture's read() opens a stream of its own and could not pass
    // null.
    EXPECT_EQ(r_configfile(nullptr, pSIScreen, 1), 0);
}

TEST(CurrentData, KeyboardAndFontpath)
{
    XHome home;
    // The buffers start with "x" to show that they are emptied even when no file is found and the
    // result is 0.
    char kb[256] = "x", fp[256] = "x";
    EXPECT_EQ(get_current_data(kb, fp), 0);
    EXPECT_STREQ(kb, "");
    EXPECT_STREQ(fp, "");

    // The last line with a value wins: the commented-out one and those without a value are passed
    // over, so the empty FONTPATH does not wipe out a,b,c. The value ends at the first blank, and
    // the result keeps the key in front.
    write_file(home / "defaults/Quorconfig",
               "KEYBOARD = de\n#KEYBOARD = fr\nKEYBOARD\nKEYBOARD = uk extra\n"
               "FONTPATH = a,b,c\nFONTPATH =\n");
    EXPECT_EQ(get_current_data(kb, fp), 1);
    EXPECT_STREQ(kb, "KEYBOARD = uk");
    EXPECT_STREQ(fp, "FONTPATH = a,b,c");

    // A file that sets neither still counts as found, so the result is 1, but the values of the
    // previous call must not remain.
    write_file(home / "defaults/Quorconfig", "# nothing\n");
    EXPECT_EQ(get_current_data(kb, fp), 1);
    EXPECT_STREQ(kb, "");
    EXPECT_STREQ(fp, "");

    // The longest value a line can hold fits the buffer with its prefix.
    write_file(home / "defaults/Quorconfig",
               "FONTPATH = " + std::string(240, 'p') + "\n");
    EXPECT_EQ(get_current_data(kb, fp), 1);
    // The prefix "FONTPATH = " is 11 characters; with 240 more and the closing null that makes 252
    // of the buffer's 256 bytes.
    EXPECT_EQ(strlen(fp), 11u + 240u);
}

TEST(DisplayDefaults, ProtocolOrder)
{
    // The position is the X visual class, StaticGray 0 to DirectColor 5, so the order must not
    // change; an empty name follows the last one.
    const char *names[] = {"StaticGray", "GrayScale", "StaticColor",
                           "PseudoColor", "TrueColor", "DirectColor", ""};
    for (int i = 0; i < 7; i++)
        EXPECT_STREQ(display_defaults[i], names[i]);
}

} // namespace
