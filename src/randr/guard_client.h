// The applier's side of the guardian (tools/dpytune-guard): started
// detached in a session of its own before anything changes, it records the
// configuration and then waits for one word on its standard input.  Its
// standard output says "recorded" once the record is taken and, at its
// end, "kept", "restored" or "failed: <why>"; then it closes.
#ifndef DPY_RANDR_GUARD_CLIENT_H
#define DPY_RANDR_GUARD_CLIENT_H

#include <string>
#include <sys/types.h>

namespace randr {

class GuardClient {
public:
    GuardClient() = default;
    ~GuardClient();
    GuardClient(const GuardClient &) = delete;
    GuardClient &operator=(const GuardClient &) = delete;

    // Starts the program for the display with a countdown of seconds and
    // waits (up to 5 s) until it has recorded the configuration.
    bool start(const std::string &program, const std::string &display, double seconds,
               std::string *error);
    // Tells it "keep" or "revert"; false when it is gone.
    bool send(const char *word);
    // Readable when the guardian writes or ends; -1 before start.
    int fd() const { return out_; }
    // Reads what it wrote; true while it lives.  Its last line stays in last().
    bool poll_alive();
    // Waits until it ends (up to ms); true when it did.  last() then holds
    // its closing word.
    bool wait_end(int timeout_ms);
    const std::string &last() const { return last_; }
    bool running() const { return out_ >= 0; }
    // Its exit status once it ended and was reaped, else -1.
    int status() const { return status_; }

private:
    void closed();
    int in_ = -1, out_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
    std::string buffer_, last_;
};

} // namespace randr

#endif
