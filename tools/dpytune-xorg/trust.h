// What dpytune-xorg, run as root, may read and replace.
#ifndef DPYTUNE_XORG_TRUST_H
#define DPYTUNE_XORG_TRUST_H

#include <string>

namespace dpyxorg {

// Why the configuration open on fd (named path) may have been written by
// someone other than root and the caller: its owner, its mode bits, its
// ACL, or a folder on its path.  "" when it is safe to use.
std::string untrusted(int fd, const std::string &path);

// Why path must not be replaced by the snippet: "" for a regular file or
// nothing there yet; devices, FIFOs, directories and links are refused.
std::string unusable_target(const std::string &path);

} // namespace dpyxorg

#endif
