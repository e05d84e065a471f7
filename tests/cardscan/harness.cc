/*
 * Runs each scan in a forked child and brings the results back through temporary files opened
 * before the fork. The child selects the board, runs the probe between two register snapshots and
 * writes its findings as text lines; the parent waits for it, then turns those lines into a
 * ScanRun. Globals changed by the probe die with the child, so they don't carry over between
 * scans. The child must flush before it exits and the parent must wait before it reads, or the
 * report would be cut short.
 */
#include "harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Probe.h"
#include "Trace.h"
#include "backend/backend.h"
#include "backend/sim/SimBackend.h"

std::string board(const std::string &name)
{
    return std::string(DPY_BOARDS_DIR) + "/" + name;
}

std::string join(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &x : v)
        s += (s.empty() ? "" : ", ") + x;
    return s;
}

std::string test_name(std::string name)
{
    for (char &ch : name)
        if (!isalnum((unsigned char)ch))
            ch = '_';
    return name;
}

namespace {

std::string slurp(FILE *f)
{
    std::string s;
    fflush(f);
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

// Compares addresses, not text: an equal string stored elsewhere is no match. Empty slots are
// skipped, so a null `p` gives false.
template <size_t N>
bool in_table(const char *p, const char *const (&table)[N])
{
    for (const char *e : table)
        if (e != nullptr && e == p)
            return true;
    return false;
}

bool in_svga_table(const char *p)
{
    for (auto &row : SVGA_Names)
        for (const char *e : row)
            if (e != nullptr && e == p)
                return true;
    return false;
}

// The child: runs the probe and writes "key value" lines to `rep`.
[[noreturn]] void child(const std::string &path, int runs, const std::vector<unsigned> &ports,
                        bool explain, FILE *rep)
{
    setenv("DPYTUNE_BOARD", path.c_str(), 1);
    // Exits with 0 here so that the parent reports a board that did not load, not a crash. _exit
    // does not flush stdio, hence the explicit flushes before it.
    if (select_io_backend() < 0) {
        fprintf(rep, "loadfail 1\n");
        fflush(stdout);
        fflush(stderr);
        fflush(rep);
        _exit(0);
    }
    sim::Machine *m = sim::current_machine();
    sim::Snapshot before = m->snapshot();
    // Zeroed after the board is selected, so port accesses made while loading it are not charged
    // to the probe.
    m->reset_counters();
    ProbeResult r{};
    int rc = 0;
    if (explain)
        Trace_Start();
    for (int i = 0; i < runs; i++) {
        unsigned long b0 = ReadBIOS_calls;
        rc = cardscan(&r);
        fprintf(rep, "bios_reads %lu\nbios_base %d\n", ReadBIOS_calls - b0, Bios_Base);
        // The machine's counter keeps growing over the runs, so only its value after the first one
        // stands for a single scan.
        if (i == 0)
            fprintf(rep, "accesses %llu\n", (unsigned long long)m->accesses());
    }
    sim::Snapshot after = m->snapshot();
    Trace_Stop();
    for (const std::string &l : Trace_Lines())
        fprintf(rep, "trail %s\n", l.c_str());
    const char *a = cardscan_adapter(), *s = cardscan_second_adapter();
    fprintf(rep, "adapter %s\nsecond_adapter %s\n", a ? a : "(null)", s ? s : "(null)");
    fprintf(rep, "rc %d\n", rc);
    // With another result these lines are left out and ScanRun keeps its defaults: empty strings,
    // not "(null)", and memory 0.
    if (rc == 1) {
        fprintf(rep, "chipset %s\n", r.chipset ? r.chipset : "(null)");
        fprintf(rep, "coproc %s\n", r.coproc ? r.coproc : "(null)");
        fprintf(rep, "ramdac %s\n", r.ramdac ? r.ramdac : "(null)");
        fprintf(rep, "memory %d\n", r.memory);
        fprintf(rep, "chipset_table %d\ncoproc_table %d\nramdac_table %d\n",
                in_svga_table(r.chipset), in_table(r.coproc, CoProc_Names),
                in_table(r.ramdac, RamDac_Names));
    }
    for (const std::string &d : sim::diff(before, after))
        fprintf(rep, "diff %s\n", d.c_str());
    fprintf(rep, "unprivileged %llu\n", (unsigned long long)m->unprivileged_accesses());
    fprintf(rep, "privileged_after %d\n", m->privileged ? 1 : 0);
    for (unsigned p : ports)
        fprintf(rep, "port %u %u %u\n", p, m->reads_of(uint16_t(p)), m->writes_of(uint16_t(p)));
    fflush(stdout);
    fflush(stderr);
    fflush(rep);
    _exit(0);
}

}  // namespace

ScanRun scan_board(const std::string &path, int runs, const std::vector<unsigned> &ports,
                   bool explain)
{
    ScanRun run;
    FILE *out = tmpfile(), *err = tmpfile(), *rep = tmpfile();
    if (!out || !err || !rep) {
        run.failure = "tmpfile failed";
        return run;
    }
    // Text still buffered at the fork would be copied into the child and flushed there into the
    // captured output.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        child(path, runs, ports, explain, rep);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal and a nonzero exit status both count as a crash.
    run.crashed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    run.out = slurp(out);
    run.err = slurp(err);
    std::istringstream in(slurp(rep));
    fclose(out);
    fclose(err);
    fclose(rep);

    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first space only, so values may hold spaces: "chipset S3 Vision864" gives
        // "chipset" and "S3 Vision864". Repeated keys append to the vectors, while for rc or
        // memory the last line wins.
        size_t sp = line.find(' ');
        std::string key = line.substr(0, sp);
        std::string val = sp == std::string::npos ? "" : line.substr(sp + 1);
        if (key == "loadfail") run.failure = "board did not load: " + run.err;
        else if (key == "rc") run.rc = std::stoi(val);
        else if (key == "chipset") run.chipset = val;
        else if (key == "coproc") run.coproc = val;
        else if (key == "ramdac") run.ramdac = val;
        else if (key == "memory") run.memory = std::stoi(val);
        else if (key == "chipset_table") run.chipset_table = val == "1";
        else if (key == "coproc_table") run.coproc_table = val == "1";
        else if (key == "ramdac_table") run.ramdac_table = val == "1";
        else if (key == "accesses") run.accesses = std::stoull(val);
        else if (key == "trail") run.trail.push_back(val);
        else if (key == "adapter") run.adapter = val;
        else if (key == "second_adapter") run.second_adapter = val;
        else if (key == "unprivileged") run.unprivileged = std::stoull(val);
        else if (key == "privileged_after") run.privileged_after = val == "1";
        else if (key == "bios_reads") run.bios_reads.push_back(std::stoul(val));
        else if (key == "bios_base") run.bios_base.push_back(std::stoi(val));
        else if (key == "diff") {
            run.diff.push_back(val);
            // The register's name is the diff line up to its first space, or the whole line if it
            // has none.
            run.changed.push_back(val.substr(0, val.find(' ')));
        } else if (key == "port") {
            unsigned p;
            unsigned long long r, w;
            if (sscanf(val.c_str(), "%u %llu %llu", &p, &r, &w) == 3) {
                run.reads[p] = r;
                run.writes[p] = w;
            }
        }
    }
    // A failure already recorded, such as a board that did not load, is kept. Values reported
    // before the crash stay in the result too.
    if (run.crashed && run.failure.empty())
        run.failure = "child crashed (status " + std::to_string(status) + "): " + run.err;
    return run;
}
