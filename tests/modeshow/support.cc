/*
 * Prepares input for the modeshow program, runs it in a child process under controlled conditions,
 * and turns what it leaves behind into values a test can compare. A Screen becomes a configuration
 * file, and a Launch becomes a forked child whose output goes to files in a temporary directory.
 * The parent polls that child, acts on it once when a watched file holds a given text, kills it at
 * the timeout, and reaps it before reading the output. Text and PNG results are then read into
 * plain vectors, and true_rgb gives the colour to expect for a pixel.
 */
#include "support.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>

#include "util.h"

namespace mstest {

// The path comes back even when the file can't be opened, so the return value doesn't tell whether
// anything was written.
std::string write_config(const std::string &path, const Screen &s)
{
    FILE *f = fopen(path.c_str(), "w");
    if (!f)
        return path;
    fprintf(f, "KEYBOARD = us\n");
    fprintf(f, "FONTPATH = lib/fonts/misc/,lib/fonts/75dpi/,lib/fonts/100dpi/\n");
    fprintf(f, "#\n#   Primary Screen definition\n#\n");
    fprintf(f, "DEFINE SCREEN 0\n");
    fprintf(f, "        chipset = %s\t\t%s\n", s.chipset.c_str(), "# video chipset");
    fprintf(f, "         memory = %d\t\t%s\n", 4096, "# video memory");
    fprintf(f, "          class = %s\t\t%s\n", s.cls.c_str(), "# class of this DisplayModule");
    fprintf(f, "          model = %s\t%s\n", "TESTMODEL", "# the core drawing lib for this class");
    if (s.with_vendor_lib)
        fprintf(f, "     vendor_lib = %s\t\t%s\n", s.vendor_lib.c_str(), "# chip specific drawing lib");
    else
        fprintf(f, "     vendor_lib =\n");
    fprintf(f, "   virtual_size = %dx%d\t\t%s\n", s.width, s.height, "# actual Frame Buffer size");
    fprintf(f, "   display_size = %dx%d\t\t%s\n", s.width, s.height, "# display (viewing) size within the FB");
    fprintf(f, "         visual = %s\t\t%s\n", s.visual.c_str(), "# visual for this class");
    fprintf(f, "       fb_depth = %d\t\t\t%s\n", s.depth, "# number of colors");
    fprintf(f, "         device = %s\t\t%s\n", "/dev/console", "# device used");
    fprintf(f, "        monitor = %s\t\t\t%s\n", s.monitor.c_str(), "# type of monitor");
    fprintf(f, "   monitor_size = %dx%d\t\t\t%s\n", 13, 10, "# size of the monitor");
    fprintf(f, "   refresh_rate = %g\t\t\t%s\n", s.refresh, "# vertical refresh rate");
    fprintf(f, "  monitor_specs = %s\t\t\t%s\n", "NONE", "# info passed to vendor lib - optional");
    fprintf(f, "  info2classlib = %s\t\t%s\n", "#", "# info passed to class lib - optional");
    fprintf(f, " info2vendorlib = %c%s%c\t\t%s\n", '"', s.info2vendorlib.c_str(), '"',
            "# info passed to vendor lib - optional");
    fprintf(f, "         vendor = \"%s\"\t\t%s\n", "Test Vendor", "# vendor name ");
    fprintf(f, "     configfile = %s\t\t%s\n", "test.vinfo", "# modes supported by this library ");
    fprintf(f, "END\n#\n#   Primary Screen definition\n#\n");
    fclose(f);
    return path;
}

// Newlines are stripped, a last line without one still counts, and a file that can't be opened
// gives an empty vector.
std::vector<std::string> read_lines(const std::string &path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// A line shorter than the prefix compares unequal and isn't counted; an empty prefix matches every
// line.
int count_prefix(const std::vector<std::string> &lines, const std::string &prefix)
{
    int n = 0;
    for (const auto &l : lines)
        n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// Only differences between two calls mean anything; changes to the wall clock don't disturb them.
double seconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Result run_modeshow(const std::vector<std::string> &args,
                    const std::map<std::string, std::string> &env, int kill_signal,
                    const std::string &kill_when, const std::string &kill_text, double timeout)
{
    // The values are matched to Launch's fields by position, so a field added or moved there has
    // to be followed here.
    return run_modeshow(Launch{args, env, kill_signal, kill_when, kill_text, timeout, false, -1, -1, {}, {}});
}

namespace {

// The storm program on pid: kill_signal once, then the storm's signals.
pid_t start_storm(pid_t pid, const Launch &how)
{
    std::vector<std::string> args = {STORM_BIN, std::to_string(pid), std::to_string(how.timeout)};
    if (how.kill_signal)
        args.push_back("+" + std::to_string(how.kill_signal));
    for (int sig : how.storm)
        args.push_back(std::to_string(sig));
    // Filled only once args is complete: a later push_back on args could move the strings these
    // pointers refer to.
    std::vector<const char *> argv;
    for (auto &a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return dpy::spawn(argv[0], argv.data());
}

} // namespace

Result run_modeshow(const Launch &how)
{
    TempDir tmp;
    std::string out = tmp.file("out"), err = tmp.file("err");
    int pipe_fds[2] = {-1, -1};
    // A failed setup returns the default Result, status -1 with signal 0, which neither an exit
    // nor a death by signal produces.
    if (how.stdout_to_closed_pipe && pipe(pipe_fds) != 0)
        return Result{};
    int pty = -1;
    std::string pty_name;
    if (!how.type_on_terminal.empty()) {
        // O_NOCTTY keeps the terminal from becoming the test runner's own, and O_CLOEXEC keeps
        // modeshow from inheriting the master side.
        pty = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (pty < 0 || grantpt(pty) != 0 || unlockpt(pty) != 0 || !ptsname(pty))
            return Result{};
        pty_name = ptsname(pty);
    }
    pid_t pid = fork();
    if (pid == 0) {
        int o = how.stdout_to_closed_pipe ? pipe_fds[1] : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        if (how.stdout_to_closed_pipe) {
            // Descriptor 1 still holds the write end after dup2; a read end left open here would
            // count as a reader.
            close(pipe_fds[0]);
            close(pipe_fds[1]);
        }
        if (pty >= 0) {
            // The first terminal a session leader opens becomes its own.
            setsid();
            int t = open(pty_name.c_str(), O_RDWR);
            ioctl(t, TIOCSCTTY, 0);
            dup2(t, 0);
        } else {
            int nul = open("/dev/null", O_RDONLY);
            dup2(nul, 0);
        }
        if (how.umask_value >= 0)
            umask(static_cast<mode_t>(how.umask_value));
        // Whatever the test runner ignores or blocks, modeshow starts plain.
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP)
                signal(sig, SIG_DFL);
        // Both the signal mask and ignored signals survive exec, so they have to be reset before
        // it.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        // The limit passes through exec and also covers the files that capture standard output and
        // error.
        if (how.file_size_limit >= 0) {
            struct rlimit fsize = {static_cast<rlim_t>(how.file_size_limit),
                                   static_cast<rlim_t>(how.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &fsize);
        }
        // Changed in the child only, so the test runner's environment stays as it was.
        for (const auto &kv : how.env) {
            if (kv.second.empty())
                unsetenv(kv.first.c_str());
            else
                setenv(kv.first.c_str(), kv.second.c_str(), 1);
        }
        std::vector<char *> argv;
        std::string bin = MODESHOW_BIN;
        argv.push_back(bin.data());
        std::vector<std::string> copy = how.args;
        for (auto &a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the parent, and the caller sees status 127.
        _exit(127);
    }
    // Nobody reads the pipe: the first write to it fails.
    if (how.stdout_to_closed_pipe) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
    }
    Result r;
    double start = seconds();
    bool sent = false;
    int st = 0;
    pid_t storm = -1;
    for (;;) {
        // Checked before anything is sent, because once the child is reaped its pid may belong to
        // another process.
        pid_t w = waitpid(pid, &st, WNOHANG);
        if (w == pid)
            break;
        double t = seconds() - start;
        // Looked at about every 20 ms, and sent limits the action to one time. An empty kill_text
        // matches at the first look.
        if (!how.kill_when.empty() && !sent &&
            dpytest::read_file(how.kill_when).find(how.kill_text) != std::string::npos) {
            // Typed text goes before a storm, and a storm before a plain signal; the storm program
            // delivers kill_signal itself.
            if (pty >= 0) {
                ssize_t n = write(pty, how.type_on_terminal.data(), how.type_on_terminal.size());
                (void)n;
            } else if (!how.storm.empty()) {
                storm = start_storm(pid, how);
            } else {
                kill(pid, how.kill_signal);
            }
            sent = true;
        }
        if (t > how.timeout) {
            // A run cut off here normally shows as signal SIGKILL with status -1.
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
        usleep(20000);
    }
    // Kept open until the child has ended, since closing the master hangs up its terminal.
    if (pty >= 0)
        close(pty);
    if (storm > 0) {
        // It ends by itself once modeshow has been reaped.
        int ignored;
        waitpid(storm, &ignored, 0);
    }
    if (WIFEXITED(st))
        r.status = WEXITSTATUS(st);
    else if (WIFSIGNALED(st))
        r.signal = WTERMSIG(st);
    // Read before returning, because tmp removes the directory when it goes out of scope.
    r.out = dpytest::read_file(out);
    r.err = dpytest::read_file(err);
    return r;
}

// On failure it returns false and leaves *out untouched, since the fields are set only after
// decoding.
bool read_png(const std::string &path, Picture *out)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this has to be set before the reading calls
    // below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    // No transformation is asked for, so the loop below relies on rows of 8-bit samples: one index
    // per pixel for a palette, otherwise three bytes of RGB.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    int w = static_cast<int>(png_get_image_width(png, info));
    int h = static_cast<int>(png_get_image_height(png, info));
    int type = png_get_color_type(png, info);
    png_bytepp rows = png_get_rows(png, info);
    out->width = w;
    out->height = h;
    out->indexed = type == PNG_COLOR_TYPE_PALETTE;
    out->px.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const png_byte *p = rows[y] + (out->indexed ? x : 3 * x);
            out->px[static_cast<size_t>(y) * w + x] =
                out->indexed ? p[0] : (uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
        }
    // This also frees rows, so the pixels have to be copied out first.
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return true;
}

// Blue sits in the lowest bits, then green, then red; higher bits are ignored. With 5-6-5, 0x8000
// has red 16 and gives 0x840000. Each width must be at least 1, or scale divides by zero.
uint32_t true_rgb(uint32_t pixel, int rb, int gb, int bb)
{
    // Stretches 0..n to 0..255, rounding to nearest by adding n / 2: for 5 bits, 16 gives (4080 +
    // 15) / 31 = 132, and 31 gives 255.
    auto scale = [](uint32_t c, int bits) {
        uint32_t n = (1u << bits) - 1;
        return (c * 255 + n / 2) / n;
    };
    uint32_t b = pixel & ((1u << bb) - 1);
    uint32_t g = (pixel >> bb) & ((1u << gb) - 1);
    uint32_t r = (pixel >> (bb + gb)) & ((1u << rb) - 1);
    return scale(r, rb) << 16 | scale(g, gb) << 8 | scale(b, bb);
}

} // namespace mstest
