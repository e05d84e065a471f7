// Numbered configurations for the kill loops: "generation N" and padding,
// large enough that a kill often lands in the middle of a copy.
#ifndef DPY_TESTS_COMMON_INSTALL_GENERATION_H
#define DPY_TESTS_COMMON_INSTALL_GENERATION_H

#include <cstdlib>
#include <string>

namespace dpytest {

constexpr size_t kGenerationSize = 256 * 1024;

inline std::string generation(long n)
{
    std::string head = "generation " + std::to_string(n) + "\n";
    std::string text = head;
    while (text.size() + head.size() <= kGenerationSize)
        text += head;
    text.append(kGenerationSize - text.size(), '.');
    return text;
}

// N when text is generation N byte for byte, else -1.
inline long generation_of(const std::string &text)
{
    if (text.compare(0, 11, "generation ") != 0)
        return -1;
    long n = strtol(text.c_str() + 11, nullptr, 10);
    return text == generation(n) ? n : -1;
}

} // namespace dpytest

#endif
