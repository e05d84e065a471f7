// Scratch X homes and files for the configuration-data tests.
#ifndef DPY_TESTS_COMMON_HELPERS_H
#define DPY_TESTS_COMMON_HELPERS_H

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "common.h"
#include "fontserver.h"
#include "vconfig.h"

namespace dpytest {

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it at the end.
class TempDir {
  public:
    TempDir()
    {
        char tmpl[] = "/tmp/dpytest-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path_); }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &rel) const
    {
        return path_ + "/" + rel;
    }

  private:
    std::string path_;
};

inline void write_file(const std::string &path, const std::string &text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An X home under a temporary directory; envp points at it while it lives.
class XHome : public TempDir {
  public:
    XHome()
    {
        fs::create_directories(*this / "lib/display");
        fs::create_directories(*this / "defaults");
        fs::create_directories(*this / "lib/fs");
        saved_ = envp;
        envp = const_cast<char *>(path().c_str());
    }
    ~XHome() { envp = saved_; }
    std::string display(const std::string &rel) const
    {
        return *this / ("lib/display/" + rel);
    }

  private:
    char *saved_;
};

// Writes past bytes fail from now on (EFBIG, no signal): how a test makes a
// full disk for this process alone.
inline void limit_file_size(rlim_t bytes)
{
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &lim);
}

struct Result {
    pid_t pid = -1;
    int status = -1; // exit status, or 128 + the signal that ended it
    int signal = 0;  // the signal that ended it
    bool hung = false; // killed after the time limit
    std::string out, err;
};

// Runs program with args and QUORHOME set to xhome (unset when empty),
// input on its standard input; one that is still running after timeout
// seconds is killed and counts as hung.
inline Result run_program(const std::string &program,
                          const std::vector<std::string> &args,
                          const std::string &xhome,
                          const std::string &input = "", int timeout = 60)
{
    TempDir io;
    write_file(io / "in", input);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open((io / "in").c_str(), O_RDONLY);
        int out = open((io / "out").c_str(), O_WRONLY | O_CREAT, 0600);
        int err = open((io / "err").c_str(), O_WRONLY | O_CREAT, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (xhome.empty())
            unsetenv("QUORHOME");
        else
            setenv("QUORHOME", xhome.c_str(), 1);
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    Result r;
    r.pid = pid;
    int st = 0;
    for (int waited_ms = 0;; waited_ms += 10) {
        if (waitpid(pid, &st, WNOHANG) == pid)
            break;
        if (waited_ms >= timeout * 1000) {
            r.hung = true;
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
        poll(nullptr, 0, 10);
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
    r.out = read_file(io / "out");
    r.err = read_file(io / "err");
    return r;
}

// A complete 13-key vendor entry.
inline std::string vendor_entry(const std::string &vendor,
                                const std::string &configfile = "m.modes",
                                const std::string &chipset = "ET4000")
{
    return "VENDOR = \"" + vendor + "\"\nMODEL = M\nCHIPSET = " + chipset +
           "\nCLASS = VGA256\nCLASS_LIB = libc.so\nVENDOR_LIB = libdpysoft.so\n"
           "CONFIGFILE = " + configfile + "\nDEVICE = /dev/console\n"
           "PREINSTALL_CMD = NONE\nPOSTINSTALL_CMD = NONE\nTEST_CMD = builtin\n"
           "INFO2VENDORLIB = \"png=/tmp/x.png\"\nDESCRIPTION = \"" + vendor +
           " board\"\n";
}

// Replaces every occurrence of from with to in text; true when there was one.
inline bool replace_all(std::string &text, const std::string &from, const std::string &to)
{
    bool changed = false;
    for (size_t p = text.find(from); p != std::string::npos;
         p = text.find(from, p + to.size())) {
        text.replace(p, from.size(), to);
        changed = true;
    }
    return changed;
}

// Replaces every occurrence of from with to in every regular file below dir.
inline void replace_in_tree(const std::string &dir, const std::string &from,
                            const std::string &to)
{
    for (auto &e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        std::string text = read_file(e.path());
        if (replace_all(text, from, to))
            write_file(e.path(), text);
    }
}

// Width and height of a PNG file, {0,0} when it is not one.
inline std::pair<unsigned, unsigned> png_size(const std::string &path)
{
    std::string d = read_file(path);
    if (d.size() < 24 || d.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {0, 0};
    auto be32 = [&](size_t o) {
        return (unsigned)(unsigned char)d[o] << 24 | (unsigned)(unsigned char)d[o + 1] << 16 |
               (unsigned)(unsigned char)d[o + 2] << 8 | (unsigned)(unsigned char)d[o + 3];
    };
    return {be32(16), be32(20)};
}

// One saved choice: the vendor entry by vendor and model, the mode's index
// in the sorted mode table, the memory and the monitor size in inches.
struct SavedChoice {
    std::string vendor, model;
    int mode_index;
    int memory_kb;
    int width_in, height_in;
};

// The configuration that make_configfile writes for the choice, made in a
// fresh copy (scratch) of the X home source whose picture path is png; the
// paths in it are turned into those of target, the X home the program
// under test wrote for.  *fs_config gets the font server's file it leaves.
// An explanation instead when the entry is not there.
inline std::string expected_config(const std::string &source, const std::string &scratch,
                                   const std::string &png, const std::string &target,
                                   const SavedChoice &c, std::string *fs_config = nullptr)
{
    fs::remove_all(scratch);
    fs::copy(source, scratch, fs::copy_options::recursive);
    replace_in_tree(scratch, "/tmp/dpysoft.png", png);
    // The generated file names the folders of the X home it was made for.
    setenv("QUORHOME", scratch.c_str(), 1);
    init_envp();
    int count = r_vendorinfo(vendordata, nullptr);
    int index = -1;
    for (int i = 0; i < count; i++)
        if (vendordata[i]->vendor && vendordata[i]->model &&
            c.vendor == vendordata[i]->vendor && c.model == vendordata[i]->model)
            index = i;
    if (index < 0)
        return "no such vendor entry";
    R_MODEINFO_forget();
    mode_count = 0;
    R_MODEINFO(vendordata, index, modedata, 0);
    char *path = make_configfile(vendordata, index, modedata, c.mode_index,
                                 c.width_in, c.height_in, c.memory_kb);
    if (!path)
        return "make_configfile failed";
    std::string text = read_file(path);
    unlink(path);
    // A save rewrites the font server's file with the order decided.
    WorkOn100dpiN75dpiForFontserver(dpy::font_preference());
    if (fs_config)
        *fs_config = read_file(scratch + "/lib/fs/config");
    replace_all(text, scratch, target);
    return text;
}

inline std::vector<std::string> vendor_names(int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; i++)
        out.push_back(vendordata[i] ? vendordata[i]->vendor : "<null>");
    return out;
}

// A single-quoted shell word, whatever bytes it holds.
inline std::string sh_word(const std::string &s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The standard output of a shell command; *status gets its exit status
// (-1 when it did not exit).
inline std::string output_of(const std::string &cmd, int *status = nullptr)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) {
        if (status)
            *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// Removes the configuration that the program with this pid generated and
// left in /tmp.
inline void remove_generated_by(pid_t pid)
{
    unlink(("/tmp/QUORCONFIG." + std::to_string(pid)).c_str());
}

// The names in a folder, sorted.
inline std::vector<std::string> entries(const std::string &dir)
{
    std::vector<std::string> out;
    for (auto &e : fs::directory_iterator(dir))
        out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace dpytest

#include <clocale>
#include <cstdlib>

namespace dpytest {

// LC_ALL=de_DE.UTF-8 for a program started after this (a child, or the
// window in this process, which takes its locale from the environment);
// the system's locale is made when it is missing.  This process itself
// stays in "C".  False when the machine cannot make the locale.
inline bool german_environment()
{
    const char *loc = "de_DE.UTF-8";
    if (!setlocale(LC_ALL, loc))
        (void)system("localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1");
    if (!setlocale(LC_ALL, loc))
        return false;
    setlocale(LC_ALL, "C");
    setenv("LC_ALL", loc, 1);
    return true;
}

// The characters of a UTF-8 text, one a column (as the German texts are).
inline std::u32string utf8_chars(const std::string &s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t v = n ? c & (0x3F >> n) : c;
        for (i++; n > 0 && i < s.size(); n--, i++)
            v = v << 6 | (static_cast<unsigned char>(s[i]) & 0x3F);
        out += v;
    }
    return out;
}

// "" when each title after the first starts in the header line at the
// column where a field starts in every row (a blank before it, text at
// it); else the title and the row that do not line up.
inline std::string misaligned(const std::string &header, const std::vector<std::string> &rows,
                              const std::vector<std::string> &titles)
{
    const std::u32string h = utf8_chars(header);
    for (size_t k = 1; k < titles.size(); k++) {
        size_t at = h.find(utf8_chars(titles[k]));
        if (at == std::u32string::npos || at == 0)
            return "no title \"" + titles[k] + "\" in \"" + header + "\"";
        for (const std::string &row : rows) {
            std::u32string r = utf8_chars(row);
            if (r.size() <= at || r[at - 1] != U' ' || r[at] == U' ')
                return "\"" + titles[k] + "\" of \"" + header + "\" over \"" + row + "\"";
        }
    }
    return "";
}

} // namespace dpytest

#endif
