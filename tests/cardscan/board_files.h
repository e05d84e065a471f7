// The board files of a folder, by name, sorted: what the board-wide test
// and the benchmark walk.
#ifndef DPY_TESTS_BOARD_FILES_H
#define DPY_TESTS_BOARD_FILES_H

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

inline std::vector<std::string> board_files(const char *dir)
{
    std::vector<std::string> out;
    if (DIR *d = opendir(dir)) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 6 && n.compare(n.size() - 6, 6, ".board") == 0)
                out.push_back(n);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

#endif
