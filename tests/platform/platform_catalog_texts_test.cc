// The message catalog's texts as the three message headers define them
// (the window's, the shared layer's and the text front end's) against each
// other and against the German catalog's source: one text per id, no
// translation of an id the programs do not have, and every translated
// format with the conversions of its English one, so that it takes the
// same arguments.
#include "catalog_check.h"
#include "catalog_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Text {
    std::string id, text, where;
};

std::vector<Text> header_texts()
{
    std::vector<Text> out;
    for (const CatalogText &t : catalog_texts())
        out.push_back({t.id, t.id + strlen(t.id) + 1, std::string(t.header) + " " + t.name});
    return out;
}

// The conversions of a text in argument order ("%-6s" is "s").
std::vector<std::string> conversions(const std::string &text)
{
    std::map<int, std::string> by_position;
    for (const catalogtest::Conversion &c : catalogtest::printf_conversions(text))
        by_position[c.position] = c.conversion;
    std::vector<std::string> out;
    for (auto &[pos, c] : by_position)
        out.push_back(c);
    return out;
}

TEST(CatalogTexts, EachIdNamesOneTextInAllHeaders)
{
    std::map<std::string, Text> first;
    for (const Text &t : header_texts()) {
        auto [it, fresh] = first.emplace(t.id, t);
        if (!fresh) {
            EXPECT_EQ(t.text, it->second.text)
                << "id " << t.id << " is " << it->second.where << " and " << t.where;
        }
    }
    EXPECT_GT(first.size(), 100u);
}

TEST(CatalogTexts, ConversionsAreReadAsPrintfDoes)
{
    EXPECT_EQ(conversions("%s: %2d. %-6s 100%% %lu"),
              (std::vector<std::string>{"s", "d", "s", "lu"}));
    EXPECT_EQ(conversions("%2$s %1$d"), (std::vector<std::string>{"d", "s"}));
    EXPECT_EQ(conversions("%.*s"), (std::vector<std::string>{"*", "s"}));
}

TEST(CatalogTexts, GermanHasOnlyKnownIdsAndTheEnglishConversions)
{
    std::map<std::string, std::string> english;
    for (const Text &t : header_texts())
        english[t.id] = t.text;
    for (auto &[id, german] : catalogtest::german()) {
        SCOPED_TRACE("id " + id);
        auto en = english.find(id);
        if (en == english.end()) {
            ADD_FAILURE() << "no program text has this id: " << german;
            continue;
        }
        EXPECT_EQ(conversions(german), conversions(en->second))
            << "English: " << en->second << "\nGerman: " << german;
    }
}

// Every text with a word in it is in German too: labels, column titles,
// help lines, dialogs, the text front end's lines.  Texts that read the
// same in German (a name, "OK", "Monitor") are in the catalog all the same,
// so that a missing translation is told from a deliberate one.
TEST(CatalogTexts, GermanHasEveryTextWithAWord)
{
    const std::map<std::string, std::string> &german = catalogtest::german();
    for (const Text &t : header_texts()) {
        if (std::none_of(t.text.begin(), t.text.end(), [](char c) { return isalpha((unsigned char)c); }))
            continue;
        EXPECT_EQ(german.count(t.id), 1u) << t.where << " (" << t.id << "): " << t.text;
    }
}

} // namespace
