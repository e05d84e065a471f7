// Xorg with the dummy driver for tests (see xorg_server.h).
#include "xorg_server.h"

#include "helpers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace xorgtest {
namespace {

const char kXorg[] = "/usr/lib/xorg/Xorg";
const char kDummy[] = "/usr/lib/xorg/modules/drivers/dummy_drv.so";
// Run as root, the server would take a virtual terminal; as an ordinary
// user with a shared one it takes none.
constexpr uid_t kNobody = 65534;

// The device the snippet leaves to the machine, here the dummy driver with
// room for 1280x1024 at 32 bits per pixel; no input devices.
const char kDeviceConf[] =
    "Section \"Device\"\n"
    "\tIdentifier\t\"dummy\"\n"
    "\tDriver\t\t\"dummy\"\n"
    "\tVideoRam\t65536\n"
    "EndSection\n"
    "Section \"ServerFlags\"\n"
    "\tOption\t\"AutoAddDevices\" \"false\"\n"
    "\tOption\t\"AutoEnableDevices\" \"false\"\n"
    "EndSection\n";

// Steps back one newline per count, and the newline that ends the text counts too: "a\nb\nc\n"
// with 2 gives "\nc\n". The cut keeps the newline it stops at, which is why the caller's message
// needs none of its own.
std::string tail(const std::string &text, size_t lines)
{
    size_t pos = text.size();
    while (lines-- && pos > 0)
        pos = text.rfind('\n', pos - 1);
    return pos == std::string::npos ? text : text.substr(pos);
}

} // namespace

// A failed check or start is reported through why_ and a plain return, with display_ not set. The
// constructor has then still completed, so the destructor runs and removes a scratch folder
// already made.
Xorg::Xorg(const std::vector<std::string> &snippets)
{
    if (access(kXorg, X_OK) != 0 || access(kDummy, R_OK) != 0) {
        why_ = "Xorg or its dummy driver is not installed (xserver-xorg-core, "
               "xserver-xorg-video-dummy)";
        return;
    }
    char tmpl[] = "/tmp/dpytest-xorg-XXXXXX";
    if (!mkdtemp(tmpl)) {
        why_ = std::string("no scratch folder: ") + strerror(errno);
        return;
    }
    dir_ = tmpl;
    const bool root = geteuid() == 0;
    fs::create_directories(dir_ + "/conf.d");
    std::ofstream(dir_ + "/device.conf") << kDeviceConf;
    // Snippets are stored under their bare file names, so of two with the same name the later one
    // replaces the earlier.
    for (const std::string &s : snippets)
        fs::copy_file(s, dir_ + "/conf.d/" + fs::path(s).filename().string(),
                      fs::copy_options::overwrite_existing);
    // mkdtemp makes the folder with mode 0700; other users need to get in as well.
    chmod(dir_.c_str(), 0755);
    // Only the folder itself changes owner, which is enough for the server, as nobody, to create
    // its log there.
    if (root && chown(dir_.c_str(), kNobody, kNobody) != 0) {
        why_ = std::string("cannot hand the scratch folder to nobody: ") + strerror(errno);
        return;
    }

    int fds[2];
    if (pipe(fds) != 0) {
        why_ = "no pipe";
        return;
    }
    const std::string fd_arg = std::to_string(fds[1]);
    const std::string log = dir_ + "/Xorg.log", out = dir_ + "/output";
    fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(o, 1);
        dup2(o, 2);
        // The groups go first: after setuid the process no longer has the right to change them.
        if (root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(126);
        std::string config = dir_ + "/device.conf", confd = dir_ + "/conf.d";
        // With -displayfd the server picks a free display and writes its number and a newline to
        // the pipe once it is ready. That descriptor must therefore stay open across the exec.
        execl(kXorg, "Xorg", "-displayfd", fd_arg.c_str(), "-config", config.c_str(),
              "-configdir", confd.c_str(), "-logfile", log.c_str(), "-noreset", "-nolisten",
              "tcp", "-novtswitch", "-sharevts", (char *)nullptr);
        _exit(127);
    }
    // The parent's copy of the write end has to go, or read would never report end of file when
    // the server dies.
    close(fds[1]);
    std::string number;
    struct pollfd pfd = {fds[0], POLLIN, 0};
    // Each turn counts as 250 ms even if poll returns sooner, so this is at most 120 turns and
    // about 30 seconds.
    for (int waited = 0; waited < 30000 && number.find('\n') == std::string::npos;) {
        if (poll(&pfd, 1, 250) > 0) {
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, static_cast<size_t>(n));
        }
        waited += 250;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            // The child has been reaped here, so stop() must not signal a number the system may
            // reuse.
            pid_ = -1;
            break;
        }
    }
    close(fds[0]);
    // The newline marks a complete number; digits alone could be the first part of a longer one.
    if (number.find('\n') == std::string::npos) {
        // Both files must be read before stop(), which deletes their folder.
        why_ = "Xorg with the dummy driver did not start here:" +
               tail(dpytest::read_file(out) + dpytest::read_file(log), 12);
        stop();
        return;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
}

void Xorg::stop()
{
    // The guard matters: kill with -1 would signal every process this user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        bool gone = false;
        // Waits up to 100 times 100 ms, about 10 seconds, for a normal exit before SIGKILL.
        for (int i = 0; i < 100 && !gone; i++) {
            gone = waitpid(pid_, &status, WNOHANG) == pid_;
            if (!gone)
                usleep(100 * 1000);
        }
        if (!gone) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    // A server that had to be killed leaves its lock and socket.
    if (!display_.empty()) {
        // Display ":3" gives "3", hence /tmp/.X3-lock and /tmp/.X11-unix/X3.
        std::string n = display_.substr(1);
        unlink(("/tmp/.X" + n + "-lock").c_str());
        unlink(("/tmp/.X11-unix/X" + n).c_str());
    }
    if (!dir_.empty()) {
        std::error_code ec;
        // The error code form keeps a failed removal from throwing out of the destructor.
        fs::remove_all(dir_, ec);
        dir_.clear();
    }
}

Xorg::~Xorg() { stop(); }

// Reads the facts from the printed output of xdpyinfo and xset; a label that is not found leaves
// its field as Facts initialised it.
Facts query(const std::string &display)
{
    Facts f;
    std::string info = dpytest::output_of("xdpyinfo -display " + display + " 2>/dev/null");
    size_t at = info.find("dimensions:");
    if (at != std::string::npos)
        sscanf(info.c_str() + at, "dimensions: %dx%d", &f.width, &f.height);
    at = info.find("depth of root window:");
    if (at != std::string::npos)
        sscanf(info.c_str() + at, "depth of root window: %d", &f.depth);
    std::string q = dpytest::output_of("xset -display " + display + " q 2>/dev/null");
    at = q.find("Font Path:\n");
    if (at != std::string::npos) {
        // The label and its newline are 11 characters, so this takes the line after it. "  /a,/b"
        // then loses its indent and becomes the entries "/a" and "/b".
        std::string line = q.substr(at + 11, q.find('\n', at + 11) - (at + 11));
        line.erase(0, line.find_first_not_of(" \t"));
        std::stringstream ss(line);
        for (std::string e; std::getline(ss, e, ',');)
            f.font_path.push_back(e);
    }
    return f;
}

} // namespace xorgtest
