// dpytune-text: Apply on the running X server (see apply.h).
#include "apply.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <time.h>

#include "applymsg.h"
#include "installed.h"
#include "live.h"
#include "textmsg.h"

namespace text {
namespace {

const char *Display() {
    const char *d = getenv("DISPLAY");
    return d && *d ? d : nullptr;
}

std::string GuardProgram() { return dpy::program_dir() + "/dpytune-guard"; }

double NowS() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// One line from in before the deadline: 1 a line, 0 the time ran out,
// -1 the end of the input.  What stdio has read ahead counts first.
int LineBefore(FILE *in, double deadline, std::string *line) {
    line->clear();
    for (;;) {
        if (in->_IO_read_ptr >= in->_IO_read_end) {
            double left = deadline - NowS();
            if (left <= 0) return 0;
            struct pollfd p = {fileno(in), POLLIN, 0};
            int n = poll(&p, 1, (int)std::ceil(left * 1000));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return 0;
        }
        int c = getc(in);
        if (c == EOF) return line->empty() ? -1 : 1;
        if (c == '\n') return 1;
        if (line->size() < 256) *line += (char)c;
    }
}

std::string Trimmed(const std::string &s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The question and its answer: APPLY_KEPT, APPLY_REVERTED, or
// APPLY_FAILED when the old settings could not come back.
int AskKeep(FILE *in, FILE *out, randr::LiveChange &change) {
    // one line on the terminal
    std::string not_live = setup::text(TXT_NOT_LIVE);
    for (char &ch : not_live)
        if (ch == '\n') ch = ' ';
    fprintf(out, "%s\n", not_live.c_str());
    const std::string word = setup::text(TXT_T_KEEP_WORD);
    int secs = (int)std::lround(change.seconds_left());
    fprintf(out, "%s ", formatted(TXT_T_ASK_KEEP, word.c_str(), secs < 1 ? 1 : secs).c_str());
    fflush(out);
    std::string answer;
    // Its own countdown: the guardian's ends at the same moment.
    double deadline = NowS() + change.seconds_left();
    int got = LineBefore(in, deadline, &answer);
    answer = Trimmed(answer);
    if (got == 1 && (answer == word || answer == "keep")) {
        change.keep();
        fprintf(out, "%s\n", setup::text(TXT_T_KEPT));
        return APPLY_KEPT;
    }
    if (got != 1) fprintf(out, "\n");
    std::string error;
    if (!change.revert(&error)) {
        fprintf(out, "%s\n", formatted(TXT_REVERT_FAILED, error.c_str()).c_str());
        return APPLY_FAILED;
    }
    fprintf(out, "%s\n", setup::text(TXT_REVERTED));
    return APPLY_REVERTED;
}

// Applies width x height at refresh; false after the reason.
bool Begin(FILE *out, randr::LiveChange &change, int width, int height, double refresh) {
    std::string error;
    const char *d = Display();
    if (!d)
        error = "DISPLAY is not set";
    else if (change.begin(d, GuardProgram(), randr::LiveChange::countdown(15), width, height,
                          refresh, {}, &error))
        return true;
    fprintf(out, "%s\n", formatted(TXT_T_APPLY_FAILED, error.c_str()).c_str());
    fflush(out);
    return false;
}

}  // namespace

bool ApplyAvailable(std::string *why) {
    const char *d = Display();
    if (!d) {
        if (why) *why = "DISPLAY is not set";
        return false;
    }
    randr::Capability c = randr::probe_display(d);
    if (!c.can && why) *why = c.why;
    return c.can;
}

std::string ApplyItem() { return formatted(TXT_T_ITEM_APPLY, Display() ? Display() : ""); }

const char *ApplyUsage() { return setup::text(TXT_T_APPLY_USAGE); }

void ApplyChoice(Prompt &p, State &st) {
    std::string why;
    if (!ApplyAvailable(&why)) {
        p.say(formatted(TXT_T_NO_APPLY, why.c_str()));
        return;
    }
    const setup::Choice &c = st.choice;
    if (c.mode_index < 0 || c.mode_index >= mode_count || !modedata[c.mode_index]) return;
    const ModeEntry *m = modedata[c.mode_index];
    randr::LiveChange change;
    if (!Begin(stdout, change, m->width, m->height, setup::mode_rate(m))) return;
    if (AskKeep(stdin, stdout, change) != APPLY_KEPT) return;
    // Seen on the real screen and kept: that is a test passed.  Kept for
    // this session only; the next start needs the file.
    st.edit.test_ended(true);
    if (st.edit.saved) {
        p.say(setup::text(TXT_T_NOTHING_NEW));
        return;
    }
    if (p.yes_no(setup::text(TXT_T_ASK_SAVE), true)) SaveFlow(p, st);
}

int ApplyInstalled(FILE *in, FILE *out, bool may_edit) {
    if (!may_edit) {
        fprintf(out, "%s\n", formatted(TXT_T_APPLY_FAILED, setup::text(TXT_T_REFUSED)).c_str());
        return APPLY_FAILED;
    }
    if (setup::read_configuration("defaults/Quorconfig") != 1 || !pSIScreen || !pSIScreen->config) {
        fprintf(out, "%s\n",
                formatted(TXT_T_APPLY_FAILED, "the installed configuration cannot be read").c_str());
        return APPLY_FAILED;
    }
    const ScreenConfig *sc = pSIScreen->config;
    randr::LiveChange change;
    if (!Begin(out, change, sc->display_width, sc->display_height, sc->refresh_rate))
        return APPLY_FAILED;
    return AskKeep(in, out, change);
}

} // namespace text
