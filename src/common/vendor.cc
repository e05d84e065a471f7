// The vendor database: VendorInfo and the files it includes.
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "common.h"
#include "util.h"

namespace {

// Includes nest at most this deep (the root file is level 0).
constexpr int kMaxIncludeDepth = 16;
constexpr int kKeysPerEntry = 13;

void free_entry(VendorEntry *e)
{
    if (!e)
        return;
    char **fields = reinterpret_cast<char **>(e);
    for (size_t i = 0; i < sizeof(VendorEntry) / sizeof(char *); i++)
        free(fields[i]);
    free(e);
}

struct EntryDeleter {
    void operator()(VendorEntry *e) const { free_entry(e); }
};
using Entry = std::unique_ptr<VendorEntry, EntryDeleter>;

enum class Counts { Always, WithValue };

struct Key {
    std::string_view name;
    char *VendorEntry::*field;
    Counts counts;
};

const Key kKeys[] = {
    {"MODEL", &VendorEntry::model, Counts::WithValue},
    {"CHIPSET", &VendorEntry::chipset, Counts::Always},
    {"CLASS", &VendorEntry::c_class, Counts::Always},
    {"CLASS_LIB", &VendorEntry::class_lib, Counts::WithValue},
    {"VENDOR_LIB", &VendorEntry::vendor_lib, Counts::WithValue},
    {"CONFIGFILE", &VendorEntry::configfile, Counts::WithValue},
    {"DEVICE", &VendorEntry::device, Counts::Always},
    {"PREINSTALL_CMD", &VendorEntry::preinstall_cmd, Counts::Always},
    {"POSTINSTALL_CMD", &VendorEntry::postinstall_cmd, Counts::Always},
    {"TEST_CMD", &VendorEntry::test_cmd, Counts::Always},
    {"INFO2VENDORLIB", &VendorEntry::info2vendorlib, Counts::Always},
    {"DESCRIPTION", &VendorEntry::description, Counts::Always},
};

const Key *find_key(std::string_view word)
{
    for (const Key &k : kKeys)
        if (k.name == word) // compares the lengths first
            return &k;
    return nullptr;
}

[[noreturn]] void table_full()
{
    fprintf(stderr, "Number of vendors exceed max vendors supported \n");
    cleanexit1(-1);
}

// The files being read, outermost first, to recognise an include loop.
struct FileId {
    bool known;
    dev_t dev;
    ino_t ino;
};
using IncludeStack = std::vector<FileId>;

// Reads one file into base[offset...]; base has MAX_VENDORS + 1 slots.
int read_vendor_file(VendorEntry **base, int offset, const char *name,
                     IncludeStack &open_files)
{
    base[offset] = nullptr;
    const std::string display_dir = std::string(dpy::xhome()) +
                                    "/lib/display/";
    std::string path = name ? std::string(name) : display_dir + "VendorInfo";
    std::string why;
    dpy::File fp(dpy::open_regular(path.c_str(), &why));
    const int err = errno;
    // A name without its ending is also looked for with ".vinfo" in the
    // display directory (an include's name has been put there already).
    if (!fp && name && !path.ends_with(".vinfo")) {
        std::string vinfo = path.find(display_dir) == std::string::npos
                                ? display_dir + path + ".vinfo"
                                : path + ".vinfo";
        fp.reset(dpy::open_regular(vinfo.c_str()));
    }
    if (!fp) {
        printf("Cannot open Vendor database file : %s%s\n", path.c_str(),
               dpy::open_reason(err, why).c_str());
        return 0;
    }
    // A file that includes itself, directly or through others, would be
    // read again and again; what it includes of itself is skipped.
    struct stat st {};
    const bool known = fstat(fileno(fp.get()), &st) == 0;
    if (known) {
        for (const FileId &f : open_files)
            if (f.known && f.dev == st.st_dev && f.ino == st.st_ino) {
                fprintf(stderr,
                        "Vendor database includes itself, skipping: %s\n",
                        path.c_str());
                return 0;
            }
    }
    open_files.push_back({known, st.st_dev, st.st_ino});
    struct Pop {
        IncludeStack &s;
        ~Pop() { s.pop_back(); }
    } pop{open_files};

    char block[16 * 1024]; // includes nest only a few levels deep
    dpy::LineReader lines(fp.get(), block, sizeof block);
    char buf[CONFIG_LINE_SIZE] = {};
    char *tok[CONFIG_MAX_TOKENS];
    Entry entry;
    int keys = 0;
    int stored = 0;
    while (lines.next(buf, sizeof buf)) {
        bool hash_line = buf[0] == '#';
        int n = dpy::line_parse_lengths(buf, sizeof buf, tok, nullptr,
                                        CONFIG_MAX_TOKENS);
        if (n == 0)
            continue;
        const std::string_view word(tok[0]);
        bool include = word == "#include";
        if (!include && hash_line)
            continue;
        if (include) {
            if (n != 2)
                continue;
            if (offset + stored >= MAX_VENDORS)
                table_full();
            std::string inc = strstr(tok[1], display_dir.c_str())
                                  ? std::string(tok[1])
                                  : display_dir + tok[1];
            if (static_cast<int>(open_files.size()) > kMaxIncludeDepth) {
                fprintf(stderr,
                        "Vendor database includes nested too deep, "
                        "skipping: %s\n",
                        inc.c_str());
                continue;
            }
            stored += read_vendor_file(base, offset + stored, inc.c_str(),
                                       open_files);
            continue;
        }
        if (word == "VENDOR" && keys == 0) {
            // Without a value the entry would have no name: not an entry.
            if (n >= 3 && tok[1][0] == '=') {
                entry.reset(static_cast<VendorEntry *>(
                    calloc(1, sizeof(VendorEntry))));
                entry->vendor = strdup(tok[2]);
                keys = 1;
            }
            continue;
        }
        if (!entry)
            continue;
        if (const Key *k = find_key(word)) {
            char *&field = entry.get()->*k->field;
            if (k->field == &VendorEntry::info2vendorlib) {
                dpy::set_string(field, n == 3 ? tok[2] : nullptr);
                keys++;
            } else if (n >= 3) {
                dpy::set_string(field, tok[2]);
                keys++;
            } else if (k->counts == Counts::Always) {
                keys++;
            }
        }
        if (keys >= kKeysPerEntry) {
            keys = 0;
            if (offset + stored >= MAX_VENDORS)
                table_full();
            base[offset + stored] = entry.release();
            base[offset + stored + 1] = nullptr;
            stored++;
        }
    }
    return stored; // an entry still open here is dropped with `entry`
}

} // namespace

extern "C" void free_vendorinfo(VendorEntry **table)
{
    for (VendorEntry **slot = table; slot && *slot; slot++) {
        free_entry(*slot);
        *slot = nullptr;
    }
}

extern "C" int r_vendorinfo(VendorEntry **table, const char *name)
{
    if (!table)
        return 0;
    // The limit holds for vendordata as a whole; a table of the caller's
    // own counts from its first slot.
    IncludeStack open_files;
    if (table >= vendordata && table <= vendordata + MAX_VENDORS)
        return read_vendor_file(vendordata,
                                static_cast<int>(table - vendordata), name,
                                open_files);
    return read_vendor_file(table, 0, name, open_files);
}
