/*
 * Runs the text program against a scratch X home, either to its end with piped input or live in a
 * tmux pane, and checks the files it leaves. SetUp builds the home and the environment before
 * anything is started. Run starts the program directly, while CommandLine yields a shell line to
 * hand to Tmux::start. Both ways record a process id in one shared list, from which TearDown
 * removes leftover generated files.
 */
#include "harness.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace texttest {

namespace {

// Kept at file level because Tmux objects add to it as well as the fixture. TearDown empties it,
// so ids don't pass from one test to the next.
std::vector<pid_t> launched;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Within single quotes the shell expands nothing, so blanks and $ arrive unchanged. The string
// must not hold a single quote itself.
std::string Quote(const std::string &s) { return "'" + s + "'"; }

}  // namespace

// Matches don't overlap: "aa" occurs once in "aaa". The needle must not be empty, since the search
// moves on by its length.
int Count(const std::string &haystack, const std::string &needle) {
    int n = 0;
    for (size_t p = haystack.find(needle); p != std::string::npos;
         p = haystack.find(needle, p + needle.size()))
        n++;
    return n;
}

// ---- Tmux ----

Tmux::Tmux(const std::string &dir, int width, int height)
    : socket_(dir + "/tmux.sock"), conf_(dir + "/tmux.conf"), width_(width), height_(height) {
    // The pane stays after the program ends, so that its last screen and
    // its exit status can be read.
    write_file(conf_, "set -g remain-on-exit on\nset -g history-limit 10000\n");
}

Tmux::~Tmux() { tmux({"kill-server"}); }

dpytest::Result Tmux::tmux(const std::vector<std::string> &args) {
    // tmux takes its own options before the subcommand. The private socket keeps these calls away
    // from a tmux the user has running.
    std::vector<std::string> all = {"-S", socket_, "-f", conf_};
    all.insert(all.end(), args.begin(), args.end());
    return dpytest::run_program("/usr/bin/tmux", all, "", "", 20);
}

bool Tmux::start(const std::string &command) {
    dpytest::Result r = tmux({"new-session", "-d", "-s", "text", "-x", std::to_string(width_),
                              "-y", std::to_string(height_), command});
    if (r.status != 0) return false;
    r = tmux({"display-message", "-p", "-t", "text", "#{pane_pid}"});
    launched.push_back((pid_t)atoi(r.out.c_str()));
    return true;
}

void Tmux::type(const std::string &text) {
    // With -l the text goes as characters, so the word "Enter" is typed out and not pressed; --
    // lets it begin with a dash. Empty text sends Return alone.
    if (!text.empty()) tmux({"send-keys", "-t", "text", "-l", "--", text});
    key("Enter");
}

void Tmux::key(const std::string &name) { tmux({"send-keys", "-t", "text", name}); }

std::string Tmux::screen() {
    return tmux({"capture-pane", "-p", "-J", "-S", "-", "-t", "text"}).out;
}

std::string Tmux::visible() { return tmux({"capture-pane", "-p", "-J", "-t", "text"}).out; }

bool Tmux::wait_for(const std::string &text, int times, int timeout_ms) {
    // Only the sleeps count towards the timeout, so the tmux calls come on top. The history is
    // searched too, so waiting for a prompt's second showing needs times = 2.
    for (int t = 0; t < timeout_ms; t += 100) {
        if (Count(screen(), text) >= times) return true;
        Sleep(100);
    }
    return false;
}

int Tmux::wait_exit(int timeout_ms) {
    for (int t = 0; t < timeout_ms; t += 100) {
        std::string s =
            tmux({"display-message", "-p", "-t", "text", "#{pane_dead} #{pane_dead_status}"}).out;
        // A dead pane reports "1 3" for exit status 3, and 3 is returned; a live one doesn't begin
        // with "1 ".
        if (s.compare(0, 2, "1 ") == 0) return atoi(s.c_str() + 2);
        Sleep(100);
    }
    return -1;
}

// ---- TextSession ----

void TextSession::SetUp() {
    char tmpl[] = "/tmp/dpytune-text-XXXXXX";
    // mkdtemp writes the final name into tmpl, which therefore has to be a writable array.
    ASSERT_TRUE(mkdtemp(tmpl));
    work_ = tmpl;
    // Readable for the user a view-only run is started as.
    fs::permissions(work_, fs::perms(0755));
    xhome_ = work_ + "/xhome";
    fs::copy(TEXT_XHOME, xhome_, fs::copy_options::recursive);
    dpytest::replace_in_tree(xhome_, "/tmp/dpysoft.png", Png());
    // Read after the path replacement above, so that ExpectUntouched compares with what the
    // program really found.
    original_ = read_file(Config());
    ASSERT_FALSE(original_.empty());
    // board_ is read here once, so a test class wanting another board for Run must set it before
    // SetUp, as in its constructor.
    setenv("DPYTUNE_BOARD", board_.c_str(), 1);
    setenv("DPYTUNE_CONSOLE", "sim", 1);
    setenv("LD_LIBRARY_PATH", TEXT_MODULE_DIR, 1);
    setenv("LC_ALL", "C", 1);
    unsetenv("MODESHOW_DEMO");
    unsetenv("DPYTUNE_TEST_NO_RENAME_EXCHANGE");
}

void TextSession::TearDown() {
    for (pid_t p : launched) unlink(("/tmp/QUORCONFIG." + std::to_string(p)).c_str());
    launched.clear();
    // With an error code remove_all doesn't throw, so a failed clean-up doesn't fail the test.
    std::error_code ec;
    fs::remove_all(work_, ec);
}

dpytest::Result TextSession::Run(const std::vector<std::string> &args, const std::string &input,
                                 uid_t uid) {
    std::string program = TEXT_BIN;
    // Set at each run, so a test may change sim_console_ between two runs.
    setenv("DPYTUNE_SIM_CONSOLE", sim_console_.c_str(), 1);
    std::vector<std::string> all = args;
    if (uid) {
        // For uid 1000 this becomes setpriv --reuid=1000 --regid=1000 --clear-groups -- program,
        // then the caller's arguments. The group takes the user's number.
        all = {"--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),
               "--clear-groups", "--", program};
        all.insert(all.end(), args.begin(), args.end());
        program = "/usr/bin/setpriv";
    }
    dpytest::Result r = dpytest::run_program(program, all, xhome_, input, 90);
    launched.push_back(r.pid);
    return r;
}

std::string TextSession::CommandLine(const std::vector<std::string> &args) const {
    // The line carries its settings itself and doesn't lean on what the pane's shell inherits.
    std::string cmd = "env -u MODESHOW_DEMO QUORHOME=" + Quote(xhome_) +
                      " DPYTUNE_BOARD=" + Quote(board_) + " DPYTUNE_CONSOLE=sim" +
                      " DPYTUNE_SIM_CONSOLE=" + Quote(sim_console_) +
                      " LD_LIBRARY_PATH=" + Quote(TEXT_MODULE_DIR) + " LC_ALL=C " +
                      Quote(TEXT_BIN);
    for (const std::string &a : args) cmd += " " + Quote(a);
    return cmd;
}

std::string TextSession::Expected(const dpytest::SavedChoice &c, std::string *fs_config) {
    return dpytest::expected_config(TEXT_XHOME, work_ + "/reference", Png(), xhome_, c,
                                    fs_config);
}

void TextSession::ExpectUntouched() {
    EXPECT_EQ(read_file(Config()), original_);
    EXPECT_FALSE(fs::exists(Backup()));
}

void TextSession::ExpectNoGeneratedFile(pid_t pid) {
    EXPECT_FALSE(fs::exists("/tmp/QUORCONFIG." + std::to_string(pid)))
        << "the generated file stayed behind";
}

void TextSession::SetEntryKey(const std::string &vendor, const std::string &key,
                              const std::string &value) {
    std::string path = xhome_ + "/lib/display/VendorInfo";
    std::string text = read_file(path);
    size_t at = text.find("VENDOR = \"" + vendor + "\"");
    ASSERT_NE(at, std::string::npos) << vendor;
    // The first such key after the vendor's name is taken, so the entry must have the key itself.
    size_t k = text.find(key + " = ", at);
    ASSERT_NE(k, std::string::npos) << key;
    size_t end = text.find('\n', k);
    // The old value goes up to the newline, which stays, so the following lines keep their place.
    text.replace(k, end - k, key + " = " + value);
    write_file(path, text);
}

}  // namespace texttest
