#include "prompt.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <sys/ioctl.h>
#include <unistd.h>

#include "numbers.h"
#include "setup.h"
#include "textmsg.h"

namespace text {

namespace {

int TerminalWidth(FILE *out) {
    struct winsize ws{};
    if (ioctl(fileno(out), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    const char *c = getenv("COLUMNS");
    int n = c ? atoi(c) : 0;
    return n > 0 ? n : 80;
}

// Whether the answer is the word or a start of it (one letter at least).
bool Names(const std::string &answer, const std::string &word) {
    return !answer.empty() && word.compare(0, answer.size(), answer) == 0;
}

std::string VFormatted(const char *id, va_list ap) {
    const char *fmt = setup::checked_format(id);
    va_list count;
    va_copy(count, ap);
    int n = vsnprintf(nullptr, 0, fmt, count);
    va_end(count);
    if (n <= 0) return "";
    std::string s((size_t)n + 1, '\0');
    vsnprintf(s.data(), s.size(), fmt, ap);
    s.resize((size_t)n);
    return s;
}

}  // namespace

std::string formatted(const char *id, ...) {
    va_list ap;
    va_start(ap, id);
    std::string s = VFormatted(id, ap);
    va_end(ap);
    return s;
}

int columns(const std::string &s) {
    mbstate_t st{};
    const char *p = s.c_str();
    int n = 0;
    while (*p) {
        wchar_t wc;
        size_t len = mbrtowc(&wc, p, MB_CUR_MAX, &st);
        if (len == (size_t)-1 || len == (size_t)-2) {   // not in the locale's set
            st = mbstate_t{};
            p++;
            n++;
            continue;
        }
        int w = wcwidth(wc);
        n += w > 0 ? w : 0;
        p += len;
    }
    return n;
}

std::string trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string lower(const std::string &s) {
    std::string r = s;
    for (char &c : r) c = (char)tolower((unsigned char)c);
    return r;
}

Prompt::Prompt(FILE *in, FILE *out) : in_(in), out_(out), width_(TerminalWidth(out)) {}

void Prompt::heading(const std::string &title) {
    int w = columns(title);
    int left = w < width_ ? (width_ - w) / 2 : 0;
    fprintf(out_, "\n%*s%s\n%*s%s\n", left, "", title.c_str(), left, "",
            std::string(w, '=').c_str());
}

void Prompt::say(const std::string &lines) {
    fputs(lines.c_str(), out_);
    if (lines.empty() || lines.back() != '\n') fputc('\n', out_);
}

void Prompt::sayf(const char *id, ...) {
    va_list ap;
    va_start(ap, id);
    std::string s = VFormatted(id, ap);
    va_end(ap);
    say(s);
}

std::string Prompt::line() {
    fflush(out_);
    char *buf = nullptr;
    size_t cap = 0;
    ssize_t n = getline(&buf, &cap, in_);
    if (n < 0) {
        free(buf);
        fputc('\n', out_);
        if (eof_) eof_();
        exit(0);
    }
    std::string s(buf, (size_t)n);
    free(buf);
    // Piped answers are not echoed by a terminal: show them, so that the
    // output reads as the dialogue it was.
    if (!isatty(fileno(in_))) fprintf(out_, "%s%s", s.c_str(), s.back() == '\n' ? "" : "\n");
    return trim(s);
}

std::string Prompt::ask(const std::string &question, const std::string &dflt) {
    fprintf(out_, "%s [%s]: ", question.c_str(), dflt.c_str());
    std::string a = line();
    return a.empty() ? dflt : a;
}

bool Prompt::yes_no(const std::string &question, bool dflt) {
    const std::string yes = setup::text(TXT_T_YES), no = setup::text(TXT_T_NO);
    for (;;) {
        std::string a = lower(ask(question, dflt ? yes : no));
        if (Names(a, lower(yes)) || Names(a, "yes")) return true;
        if (Names(a, lower(no)) || Names(a, "no")) return false;
        say(setup::text(TXT_T_YES_NO));
    }
}

bool Prompt::confirm(const std::string &message, bool dflt) {
    size_t nl = message.rfind('\n');
    if (nl == std::string::npos) return yes_no(message, dflt);
    say(message.substr(0, nl));
    return yes_no(message.substr(nl + 1), dflt);
}

int Prompt::number(const std::string &question, int lo, int hi, int dflt) {
    for (;;) {
        std::string a = ask(question, std::to_string(dflt));
        if (std::optional<long> v = dpy::parse_int(a, lo, hi)) return (int)*v;
        sayf(TXT_T_BAD_NUMBER, lo, hi);
    }
}

}  // namespace text
