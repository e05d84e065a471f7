// Starting and telling the guardian (see guard_client.h).
#include "guard_client.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace randr {
namespace {

// The monotonic clock does not jump when the time of day is set, so the deadlines in start and
// wait_end keep their length.
long long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace

GuardClient::~GuardClient() {
    // Without a word the guardian restores: closing is the revert of a
    // window that goes away.
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    // WNOHANG: the guardian may still be busy restoring, and closing a window must not wait for
    // that.
    if (pid_ > 0) waitpid(pid_, nullptr, WNOHANG);
}

bool GuardClient::start(const std::string &program, const std::string &display, double seconds,
                        std::string *error) {
    int to_guard[2], from_guard[2];
    // Close-on-exec keeps these ends out of other programs this process starts. A stray copy of
    // the write end would hide the end of file that tells the guardian to restore.
    if (pipe2(to_guard, O_CLOEXEC) != 0) {
        *error = std::string("no pipe for the guardian: ") + strerror(errno);
        return false;
    }
    if (pipe2(from_guard, O_CLOEXEC) != 0) {
        *error = std::string("no pipe for the guardian: ") + strerror(errno);
        close(to_guard[0]);
        close(to_guard[1]);
        return false;
    }
    // Whole milliseconds with a point: the guardian reads them whatever
    // either side's LC_NUMERIC says.
    long ms = seconds > 0 ? (seconds < 1e9 ? lround(seconds * 1000) : 1000000000000L) : 0;
    // For example 1.5 s becomes 1500 ms and then "1.500"; zero, negative and NaN seconds become
    // "0.000".
    char secs[32];
    snprintf(secs, sizeof secs, "%ld.%03ld", ms / 1000, ms % 1000);
    std::vector<std::string> args = {program, "--display", display, "--seconds", secs};
    std::vector<char *> argv;
    // The pointers lead into the strings of args, which must stay unchanged until execv. Both
    // vectors are filled before the fork, so the child need not allocate memory.
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("cannot start the guardian: ") + strerror(errno);
        for (int f : {to_guard[0], to_guard[1], from_guard[0], from_guard[1]}) close(f);
        return false;
    }
    if (pid == 0) {
        // A session of its own: the window's process group, terminal and
        // its signals do not reach it.
        setsid();
        dup2(to_guard[0], 0);
        dup2(from_guard[1], 1);
        // Closes all other inherited descriptors, among them the window's X connection, if it has
        // one open.
        close_range(3, ~0U, 0);
        // An ignored signal stays ignored across exec, so the default is set again here.
        signal(SIGPIPE, SIG_DFL);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent. The parent sees
        // a failed exec as the end of the pipe.
        _exit(127);
    }
    // The parent must drop the child's ends: with its own copy of from_guard[1] open, out_ would
    // never report end of file when the guardian ends.
    close(to_guard[0]);
    close(from_guard[1]);
    in_ = to_guard[1];
    out_ = from_guard[0];
    pid_ = pid;
    // Nothing may change before the record is taken.
    long long end = now_ms() + 5000;
    while (out_ >= 0 && last_ != "recorded") {
        int left = (int)(end - now_ms());
        struct pollfd p = {out_, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        poll_alive();
    }
    if (last_ != "recorded") {
        *error = last_.empty() ? "the guardian did not start (" + program + ")"
                               : "the guardian did not start: " + last_;
        // The input goes first: its end tells the guardian to finish, and closed() then waits
        // briefly for the exit.
        if (in_ >= 0) close(in_);
        in_ = -1;
        if (out_ >= 0) closed();
        return false;
    }
    return true;
}

// One word per guardian: the pipe is closed after it, so a second call returns false. True means
// that the whole line went into the pipe; what came of it shows in last() after wait_end.
bool GuardClient::send(const char *word) {
    if (in_ < 0) return false;
    std::string line = std::string(word) + "\n";
    // A guardian that is gone must not kill the sender with SIGPIPE.
    struct sigaction ign = {}, old;
    ign.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ign, &old);
    ssize_t n = write(in_, line.data(), line.size());
    sigaction(SIGPIPE, &old, nullptr);
    close(in_);
    in_ = -1;
    return n == (ssize_t)line.size() && running();
}

void GuardClient::closed() {
    close(out_);
    out_ = -1;
    if (pid_ > 0) {
        // It ends right after closing its output.
        int st = 0;
        // At most 100 rounds of 10 ms, about a second, so a guardian that hangs cannot block the
        // front end for long.
        for (int i = 0; i < 100; i++) {
            pid_t r = waitpid(pid_, &st, WNOHANG);
            // Death by a signal is told the way a shell does it: signal 9 gives 137.
            if (r == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            if (r != 0) break;
            usleep(10000);
        }
    }
}

bool GuardClient::poll_alive() {
    // Reads until nothing is waiting and never blocks, as poll has a timeout of 0. End of file or
    // a read error goes to closed(), which sets out_ to -1 and ends the loop.
    while (out_ >= 0) {
        struct pollfd p = {out_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return true;
        char buf[256];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closed();
            return false;
        }
        buffer_.append(buf, (size_t)n);
        // A read may stop inside a line: "reco" stays in buffer_ until "rded" and the newline
        // arrive. Of several complete lines the last one wins.
        for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
            last_ = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
        }
    }
    return false;
}

bool GuardClient::wait_end(int timeout_ms) {
    long long end = now_ms() + timeout_ms;
    while (poll_alive()) {
        // Taken anew in each round, so output that arrives meanwhile does not prolong the wait.
        int left = (int)(end - now_ms());
        if (left <= 0) return false;
        struct pollfd p = {out_, POLLIN, 0};
        poll(&p, 1, left);
    }
    return true;
}

} // namespace randr
