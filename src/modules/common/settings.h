// Settings texts of the form "key=value,key=value" (the modules'
// info2vendorlib, the simulated console's settings) and lists joined by
// one character, such as "fill+line".
#ifndef DPY_SETTINGS_H
#define DPY_SETTINGS_H

#include <optional>
#include <string>

#include "numbers.h"

namespace settings {

// Calls f with each non-empty piece of text between the separators, in
// order; stops at the first non-empty answer of f (a reason) and returns
// it, or "" when every piece was taken.
template <typename F> std::string each(const std::string &text, char sep, F f)
{
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(sep, pos);
        if (end == std::string::npos)
            end = text.size();
        if (end > pos) {
            std::string why = f(text.substr(pos, end - pos));
            if (!why.empty())
                return why;
        }
        pos = end + 1;
    }
    return "";
}

struct Item {
    std::string key, value;
    bool has_value; // the item had a "="
};

inline Item item_of(const std::string &text)
{
    size_t eq = text.find('=');
    if (eq == std::string::npos)
        return Item{text, "", false};
    return Item{text.substr(0, eq), text.substr(eq + 1), true};
}

// Calls f with each key=value item of a comma-separated settings text.
template <typename F> std::string each_item(const char *text, F f)
{
    return each(text ? text : "", ',', [&](const std::string &piece) { return f(item_of(piece)); });
}

// The items of a block that say which output it is and where it sits
// (connector=, place=, rotate=, state=): a module of one picture takes
// them without acting on them.
inline bool is_layout_item(const std::string &key)
{
    return key == "connector" || key == "place" || key == "rotate" || key == "state";
}

// The module_version a module is asked to report ("version=N", C notation,
// 0 to 0x7fff): "" with the number stored, or the reason it is bad.
inline std::string version_of(const std::string &value, int *out)
{
    std::optional<long> n = dpy::parse_c_int(value, 0, 0x7fff);
    if (!n)
        return "bad version " + value;
    *out = static_cast<int>(*n);
    return "";
}

} // namespace settings

#endif
