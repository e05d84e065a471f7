// Checking shown texts against the catalog (see catalog_check.h).
#include "catalog_check.h"

#include "catalog_table.h"

#include <cctype>
#include <cstring>
#include <fstream>

namespace catalogtest {

// Finds English defaults that still show where the German catalog has a different text or none.
// The German source is parsed once into a map from id to text, which later calls share. Each
// English default loses its printf conversions, is cut at the line breaks left in their place, and
// is trimmed. A piece is reported when it stands as whole words in the shown text but nowhere in
// the German texts.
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
            // The bound leaves out the closing quote, so a backslash right before it stays a plain
            // character.
            if (c == '\\' && i + 2 < raw.size()) {
                char e = raw[++i];
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
            text += c;
        }
        // A repeated id keeps its last text.
        out[line.substr(0, sp)] = text;
    }
    return out;
}

const std::map<std::string, std::string> &german()
{
    // Read on the first call only; a file that cannot be opened gives an empty map.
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

} // namespace

std::vector<Conversion> printf_conversions(const std::string &text, std::string *plain)
{
    std::vector<Conversion> out;
    if (plain)
        plain->clear();
    int next = 1;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '%') {
            if (plain)
                *plain += text[i];
            continue;
        }
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            if (plain)
                *plain += '%';
            i = j;
            continue;
        }
        // %[n$][flags][width][.precision][length]conversion
        size_t digits = j;
        // Digits are only looked at ahead: in "%2$s" they are the position 2, but in "%2d" no '$'
        // follows, so j stays put and width() reads them.
        while (digits < text.size() && isdigit((unsigned char)text[digits]))
            digits++;
        int pos = next;
        if (digits > j && digits < text.size() && text[digits] == '$') {
            pos = std::stoi(text.substr(j, digits - j));
            j = digits + 1;
        }
        while (j < text.size() && strchr("-+ #0'", text[j]))
            j++;
        auto width = [&] {
            if (j < text.size() && text[j] == '*') {
                // A "*" takes an argument of its own before the value: "%.*s" gives (1, "*") and
                // (2, "s").
                out.push_back({pos++, "*"});
                j++;
            }
            while (j < text.size() && isdigit((unsigned char)text[j]))
                j++;
        };
        width();
        if (j < text.size() && text[j] == '.') {
            j++;
            width();
        }
        size_t len = j;
        while (j < text.size() && strchr("hlLzjt", text[j]))
            j++;
        if (j < text.size() && strchr("diouxXeEfgGaAcsp", text[j])) {
            out.push_back({pos, text.substr(len, j + 1 - len)});
            next = pos + 1;
            if (plain)
                *plain += '\n';
            i = j;
        } else if (plain) {
            *plain += '%';
        }
    }
    return out;
}

bool has_word(const std::string &text, const std::string &word)
{
    if (word.empty())
        return false;
    // Goes on after a rejected hit: in "Testen Test" the first "Test" has a letter behind it, the
    // second one counts.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        bool before = at > 0 && isalpha((unsigned char)text[at - 1]);
        size_t end = at + word.size();
        bool after = end < text.size() && isalpha((unsigned char)text[end]);
        if (!before && !after)
            return true;
    }
    return false;
}

std::vector<std::string> english_left(const std::string &shown)
{
    std::vector<std::string> found;
    // A piece that German uses as well ("Test") tells nothing.
    static const std::string all_german = [] {
        std::string a;
        // The line break keeps the last word of one text from running into the first of the next,
        // which would hide both from has_word.
        for (auto &[id, text] : german())
            a += text + "\n";
        return a;
    }();
    for (const CatalogText &t : catalog_texts()) {
        // The default starts after the id's terminating null, in the same array.
        std::string en = t.id + strlen(t.id) + 1;
        auto de = german().find(t.id);
        if (de != german().end() && de->second == en)
            continue;
        std::string plain;
        printf_conversions(en, &plain);
        size_t start = 0;
        while (start <= plain.size()) {
            size_t end = plain.find('\n', start);
            // The last piece ends at the text's end; start then becomes size + 1, which ends the
            // loop.
            if (end == std::string::npos)
                end = plain.size();
            std::string piece = trim(plain.substr(start, end - start));
            start = end + 1;
            if (letters(piece) < 4)
                continue;
            if (has_word(shown, piece) && !has_word(all_german, piece))
                found.push_back(std::string(t.id) + ": " + piece);
        }
    }
    return found;
}

} // namespace catalogtest
