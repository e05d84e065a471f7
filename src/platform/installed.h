// Where a program finds the files installed with it: by the relative paths
// of the installed layout (bin/, sbin/, share/dpytune/, lib/.../dpytune/)
// from the folder of the running program.  An installation therefore works
// in any prefix and straight from a staging DESTDIR, and the build tree,
// laid out the same way (build/bin, build/sbin, build/share/dpytune), too.
#ifndef DPY_INSTALLED_H
#define DPY_INSTALLED_H

#include <string>

extern "C" {
/* Relative to the folder of the programs (the build settings). */
extern const char dpy_rel_catalog_dir[];
extern const char dpy_rel_help_dir[];
extern const char dpy_rel_privcheck[];
}

namespace dpy {

// The folder of the running program (symbolic links resolved), "" when
// the system does not say.
const std::string &program_dir();
// program_dir() + "/" + relative, "" when program_dir() is "".
std::string installed_path(const char *relative);

} // namespace dpy

#endif
