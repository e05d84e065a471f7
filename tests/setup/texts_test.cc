// The texts: the system's own keep their words exactly, slips included;
// ours (the text front end's, this layer's, and their German translations)
// have none of those slips and no stray double blanks between sentences.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "outputsmsg.h"
#include "outputswinmsg.h"
#include "setup.h"
#include "textmsg.h"

namespace {

// A message macro is one literal holding the id, a NUL and the default text, so the text starts
// one past the id's end: for "ab\0Text" that is id + 3. An argument without that second part would
// be read beyond its end.
const char *Default(const char *id) { return id + strlen(id) + 1; }

TEST(Texts, TheSystemsOwnStayAsTheyAre) {
    // The whole text is compared here, while the next check looks for one sentence only and leaves
    // the rest of that message open.
    EXPECT_STREQ(Default(TXT_LOGOUT), "Your changes will not take effect until you logout.");
    EXPECT_NE(std::string(Default(TXT_MEM_WARN_SHORT))
                  .find("Select an entry with a lower resoultion or few colors."),
              std::string::npos);
}

// Words that are slips in the system's texts, and must not be in ours.
const char *const kSlips[] = {"resoultion", "does exist", "logout", "few colors", ".  ", "?  ",
                              ":  ", ";  ", " ,", " ."};

TEST(Texts, OursHaveNoSlips) {
    // This list drives both the English and the German check, so a text added here needs a line in
    // the German catalog too.
    const char *ours[] = {
        TXT_NO_BACKUP, TXT_LAY_NONE_ON, TXT_LAY_NO_PRIMARY, TXT_LAY_PRIMARIES,
        TXT_LAY_PRIMARY_OFF, TXT_LAY_NO_MODE, TXT_LAY_MODE_UNLISTED, TXT_LAY_UNKNOWN_REF,
        TXT_LAY_OFF_REF, TXT_LAY_SELF_REF, TXT_LAY_CYCLE, TXT_LAY_NEGATIVE, TXT_LAY_TOO_BIG,
        TXT_LAY_TOO_MANY, TXT_LAY_TWICE, TXT_LAY_CHAIN, TXT_LAY_BAD_ITEM,
        TXT_T_TITLE, TXT_T_CURRENT, TXT_T_UNREADABLE, TXT_T_NOT_LISTED, TXT_T_CHOICE_UNSAVED,
        TXT_T_VIEW_ONLY, TXT_T_NOT_NOW, TXT_T_ASK_VGA, TXT_T_DONE_VGA, TXT_T_ASK_BACKUP,
        TXT_T_DONE_BACKUP, TXT_T_UNCHANGED, TXT_T_DROPPED, TXT_T_ASK_BOARD, TXT_T_NO_VENDOR,
        TXT_T_SEVERAL, TXT_T_NO_MODES, TXT_T_ASK_MODE, TXT_T_SIZE_LISTED, TXT_T_ASK_SIZE,
        TXT_T_BAD_SIZE, TXT_T_ASK_MEMORY, TXT_T_BAD_MEMORY, TXT_T_TEST_HOWTO, TXT_T_CONFIRMED,
        TXT_T_NOT_CONFIRMED, TXT_T_INCOMPLETE, TXT_T_WHY_SETUP, TXT_T_WHY_LOAD, TXT_T_OWN_TEST,
        TXT_T_ASK_SAVE, TXT_T_ASK_UNTESTED, TXT_T_SAVED, TXT_T_NOTHING_NEW, TXT_T_EOF,
        TXT_T_EOF_WROTE, TXT_T_YES_NO, TXT_T_BAD_OPTION, TXT_T_REFUSED, TXT_T_TOO_LONG,
        TXT_T_PAGE, TXT_T_LAST_PAGE, TXT_T_FIRST_PAGE, TXT_T_MORE_HITS, TXT_T_NO_MODE_MATCH,
        TXT_T_SEVERAL_MODES, TXT_T_KEEP_MEMORY,
        TXT_O_TITLE, TXT_O_CONNECTED, TXT_O_OUTPUT, TXT_O_OUTPUT_MONITOR, TXT_O_ASK_ON,
        TXT_O_ASK_MODE, TXT_O_ASK_PLACE, TXT_O_BAD_PLACE, TXT_O_ASK_PRIMARY, TXT_O_BAD_PRIMARY,
        TXT_O_NOT_YET, TXT_O_AGAIN, TXT_O_KEPT, TXT_O_PRIMARY, TXT_O_OFF, TXT_O_RIGHT_OF,
        TXT_O_LEFT_OF, TXT_O_ABOVE, TXT_O_BELOW, TXT_O_SAME_AS, TXT_O_AT, TXT_O_TURNED_LEFT,
        TXT_O_TURNED_RIGHT, TXT_O_INVERTED, TXT_O_SCREEN, TXT_O_LAYOUT,
        TXT_OUT_CAPTION, TXT_OUT_OUTPUT, TXT_OUT_OUTPUT_MNE, TXT_OUT_ENABLED, TXT_OUT_ENABLED_MNE,
        TXT_OUT_PRIMARY, TXT_OUT_PRIMARY_MNE, TXT_OUT_PLACED, TXT_OUT_PLACED_MNE, TXT_OUT_ANGLE,
        TXT_OUT_ANGLE_MNE, TXT_OUT_RIGHT_OF, TXT_OUT_LEFT_OF, TXT_OUT_ABOVE, TXT_OUT_BELOW,
        TXT_OUT_SAME_AS, TXT_OUT_AT, TXT_OUT_NORMAL, TXT_OUT_LEFT, TXT_OUT_RIGHT,
        TXT_OUT_INVERTED, TXT_OUT_PRIMARY_MARK, TXT_OUT_OFF_LIST, TXT_HELP_OUTPUTS,
        TXT_OUT_TITLE, TXT_OUT_PROBLEMS, TXT_OUT_ONE_SCREEN, TXT_OUT_SCREEN};
    // Only the default text is searched. Printing id in the failure message stops at the NUL and
    // so gives the bare id.
    for (const char *id : ours)
        for (const char *slip : kSlips)
            EXPECT_EQ(std::string(Default(id)).find(slip), std::string::npos)
                << id << ": \"" << slip << "\" in: " << Default(id);

    // Their German translations (the catalog's lines of the same ids).
    std::ifstream in(DE_CATALOG);
    // Without the catalog the loop below would read nothing and blame every translation, so the
    // test stops here and names the file.
    ASSERT_TRUE(in) << DE_CATALOG;
    std::vector<std::string> ids;
    // The blank and the opening quote close the id off. Otherwise an id "ab" would also match the
    // line of "abc".
    for (const char *id : ours) ids.push_back(std::string(id) + " \"");
    int seen = 0;
    for (std::string line; std::getline(in, line);)
        for (const std::string &id : ids)
            if (line.rfind(id, 0) == 0) {
                // One is added for each catalog line that begins with an id of the list; lines of
                // other ids pass unchecked.
                seen++;
                // The raw line is searched, id and quotes included, so the slips are barred from
                // the entry's layout as well.
                for (const char *slip : kSlips)
                    EXPECT_EQ(line.find(slip), std::string::npos) << "\"" << slip << "\" in: " << line;
            }
    // A missing translation makes the count too small, and a line given twice makes it too large.
    EXPECT_EQ(seen, (int)ids.size()) << "a text of ours has no German translation";
}

}  // namespace
