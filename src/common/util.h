// Small helpers shared by the readers and writers of this folder.
#ifndef DPY_COMMON_UTIL_H
#define DPY_COMMON_UTIL_H

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common.h"

namespace dpy {

struct FileCloser {
    void operator()(FILE *f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The X home; "/usr/X" while start-up has not set it.
inline const char *xhome() { return envp ? envp : "/usr/X"; }

// Replaces an owned string with a copy of value (null clears it).
inline void set_string(char *&field, const char *value)
{
    char *copy = value ? strdup(value) : nullptr;
    free(field);
    field = copy;
}

inline const char *or_empty(const char *s) { return s ? s : ""; }

} // namespace dpy

#endif
