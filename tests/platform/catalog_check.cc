// Checking shown texts against the catalog (see catalog_check.h).
#include "catalog_check.h"

#include "catalog_table.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <regex>

namespace catalogtest {

std::map<std::string, std::string> catalog_source(const std::string &path)
{
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        size_t sp = line.find(' ');
        if (line.empty() || line[0] == '$' || sp == std::string::npos ||
            line.find_first_not_of("0123456789") != sp)
            continue;
        std::string raw = line.substr(sp + 1), text;
        if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"')
            continue;
        for (size_t i = 1; i + 1 < raw.size(); i++) {
            char c = raw[i];
            if (c == '\\' && i + 2 < raw.size()) {
                char e = raw[++i];
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
            text += c;
        }
        out[line.substr(0, sp)] = text;
    }
    return out;
}

const std::map<std::string, std::string> &german()
{
    static const std::map<std::string, std::string> de =
        catalog_source(DPYTEST_CATALOG_SOURCES "/de/dpytune.msg");
    return de;
}

namespace {

std::string trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t*<>:"), b = s.find_last_not_of(" \t*<>:.");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

int letters(const std::string &s)
{
    int n = 0;
    for (unsigned char c : s)
        n += isalpha(c) != 0;
    return n;
}

std::string regex_escape(const std::string &s)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(s, special, R"(\$&)");
}

} // namespace

std::vector<std::string> english_left(const std::string &shown)
{
    static const std::regex conv("%[-+ #0']*[0-9*]*(\\.[0-9*]+)?(hh|h|ll|l|L|z)?[diouxXeEfgGcsp]");
    std::vector<std::string> found;
    // A piece that German uses as well ("Test") tells nothing.
    static const std::string all_german = [] {
        std::string a;
        for (auto &[id, text] : german())
            a += text + "\n";
        return a;
    }();
    for (const CatalogText &t : catalog_texts()) {
        std::string en = t.id + strlen(t.id) + 1;
        auto de = german().find(t.id);
        if (de != german().end() && de->second == en)
            continue;
        std::string plain = std::regex_replace(en, conv, "\n");
        size_t start = 0;
        while (start <= plain.size()) {
            size_t end = plain.find('\n', start);
            if (end == std::string::npos)
                end = plain.size();
            std::string piece = trim(plain.substr(start, end - start));
            start = end + 1;
            if (letters(piece) < 4)
                continue;
            std::regex word("(^|[^A-Za-z])" + regex_escape(piece) + "($|[^A-Za-z])");
            if (std::regex_search(shown, word) && !std::regex_search(all_german, word))
                found.push_back(std::string(t.id) + ": " + piece);
        }
    }
    return found;
}

} // namespace catalogtest
