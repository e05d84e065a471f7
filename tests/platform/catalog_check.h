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
// The German catalog of the source tree.
const std::map<std::string, std::string> &german();
// Pieces of English defaults found in shown: for every catalog text whose
// German differs, each of its lines (between printf conversions) of four
// letters or more, as whole words, unless German uses it too; "id: piece"
// each.
std::vector<std::string> english_left(const std::string &shown);

} // namespace catalogtest

#endif
