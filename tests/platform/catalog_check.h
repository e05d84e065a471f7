// Checking shown texts against the catalog: which English defaults are
// still there where a German translation exists.
#ifndef DPY_TESTS_CATALOG_CHECK_H
#define DPY_TESTS_CATALOG_CHECK_H

#include <map>
#include <string>
#include <vector>

namespace catalogtest {

// The messages of a gencat source (set 1), by id, escapes resolved.
std::map<std::string, std::string> catalog_source(const std::string &path);
// The printf conversions of a text in argument order, as (position,
// conversion) ("%-6s" is "s", "%lu" "lu", a "*" width its own "*"), and
// the text with each conversion cut out (a line break in its place).
struct Conversion {
    int position;
    std::string conversion;
};
std::vector<Conversion> printf_conversions(const std::string &text, std::string *plain = nullptr);
// The German catalog of the source tree.
const std::map<std::string, std::string> &german();
// Pieces of English defaults found in shown: for every catalog text whose
// German differs, each of its lines (between printf conversions) of four
// letters or more, as whole words, unless German uses it too; "id: piece"
// each.
std::vector<std::string> english_left(const std::string &shown);
// Whether word occurs in text with no letter right before or after it.
bool has_word(const std::string &text, const std::string &word);

} // namespace catalogtest

#endif
