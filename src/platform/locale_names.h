// The names a locale's files are looked up under, most specific first:
// "de_DE.UTF-8@euro" -> "de_DE.UTF-8@euro", "de_DE", "de" (no repeats).
#ifndef DPY_LOCALE_NAMES_H
#define DPY_LOCALE_NAMES_H

#include <algorithm>
#include <string>
#include <vector>

namespace dpy {

inline std::vector<std::string> locale_names(const std::string &full)
{
    std::string lt = full.substr(0, full.find_first_of(".@"));
    std::vector<std::string> names;
    for (const std::string &n : {full, lt, lt.substr(0, lt.find('_'))})
        if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(n);
    return names;
}

} // namespace dpy

#endif
