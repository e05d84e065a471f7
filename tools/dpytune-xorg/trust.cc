// Whether anyone but root and the caller could have written the
// configuration dpytune-xorg reads, or replaced it on its way there.
#include "trust.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// The kernel's form of an access ACL (the "system.posix_acl_access"
// extended attribute): a version word, then one entry per line of getfacl.
constexpr uint32_t kAclVersion = 2;
enum : uint16_t {
    kUserObj = 0x01,
    kUser = 0x02,
    kGroupObj = 0x04,
    kGroup = 0x08,
    kMask = 0x10,
    kOther = 0x20,
};
constexpr uint16_t kWrite = 0x02;

struct AclEntry {
    uint16_t tag, perm;
    uint32_t id;
};

bool trusted_uid(uid_t uid) { return uid == 0 || uid == geteuid(); }

// The entries of path's access ACL (fd >= 0: of that open file); empty
// when it has none beyond its mode bits.
std::vector<AclEntry> access_acl(int fd, const std::string &path)
{
    char buf[4096];
    ssize_t n = fd >= 0 ? fgetxattr(fd, "system.posix_acl_access", buf, sizeof buf)
                        : getxattr(path.c_str(), "system.posix_acl_access", buf, sizeof buf);
    std::vector<AclEntry> out;
    if (n < 4)
        return out;
    uint32_t version;
    memcpy(&version, buf, 4);
    if (version != kAclVersion)
        return out;
    for (ssize_t at = 4; at + 8 <= n; at += 8) {
        AclEntry e;
        memcpy(&e.tag, buf + at, 2);
        memcpy(&e.perm, buf + at + 2, 2);
        memcpy(&e.id, buf + at + 4, 4);
        out.push_back(e);
    }
    return out;
}

// Who else may write the object with status st: "" when no one.
std::string other_writer(int fd, const std::string &path, const struct stat &st)
{
    if (!trusted_uid(st.st_uid))
        return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    if (st.st_mode & S_IWOTH)
        return "anyone may write it";
    std::vector<AclEntry> acl = access_acl(fd, path);
    if (acl.empty()) {
        if (st.st_mode & S_IWGRP)
            return "its group (gid " + std::to_string(st.st_gid) + ") may write it";
        return "";
    }
    // With an ACL the group bits are the mask; every named entry and the
    // owning group's entry count as far as the mask lets them.
    uint16_t mask = 0x7;
    for (const AclEntry &e : acl)
        if (e.tag == kMask)
            mask = e.perm;
    for (const AclEntry &e : acl) {
        if (!(e.perm & mask & kWrite))
            continue;
        if (e.tag == kUser && !trusted_uid(e.id))
            return "its ACL lets user " + std::to_string(e.id) + " write it";
        if (e.tag == kGroupObj)
            return "its ACL lets its group (gid " + std::to_string(st.st_gid) + ") write it";
        if (e.tag == kGroup)
            return "its ACL lets group " + std::to_string(e.id) + " write it";
    }
    return "";
}

} // namespace

std::string dpyxorg::untrusted(int fd, const std::string &path)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return std::string("cannot look at it: ") + strerror(errno);
    std::string why = other_writer(fd, path, st);
    if (!why.empty())
        return why;

    // The folders it lies in: someone who may write one of them may put
    // another file under the name.  A sticky folder (/tmp) lets no one but
    // its owner and root rename or remove what another user owns there.
    char *real = realpath(path.c_str(), nullptr);
    if (!real)
        return std::string("cannot follow its path: ") + strerror(errno);
    std::string resolved = real;
    free(real);
    struct stat again;
    if (stat(resolved.c_str(), &again) != 0 || again.st_dev != st.st_dev ||
        again.st_ino != st.st_ino)
        return "it was replaced while being read";
    std::string child = resolved;
    uid_t child_owner = st.st_uid;
    while (child != "/") {
        size_t slash = child.rfind('/');
        std::string dir = slash == 0 ? "/" : child.substr(0, slash);
        struct stat ds;
        if (stat(dir.c_str(), &ds) != 0)
            return "cannot look at the folder " + dir + ": " + strerror(errno);
        std::string w = other_writer(-1, dir, ds);
        if (!w.empty() && !(trusted_uid(ds.st_uid) && (ds.st_mode & S_ISVTX) &&
                            trusted_uid(child_owner)))
            return "the folder " + dir + " is not safe: " + w;
        child = dir;
        child_owner = ds.st_uid;
    }
    return "";
}

std::string dpyxorg::unusable_target(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "" : std::string(strerror(errno));
    if (S_ISREG(st.st_mode))
        return "";
    if (S_ISLNK(st.st_mode))
        return "it is a symbolic link, not a regular file";
    if (S_ISDIR(st.st_mode))
        return "it is a directory, not a regular file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "it is a device, not a regular file";
    if (S_ISFIFO(st.st_mode))
        return "it is a FIFO, not a regular file";
    return "it is not a regular file";
}
