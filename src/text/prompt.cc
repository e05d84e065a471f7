#include "prompt.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <sys/ioctl.h>
#include <unistd.h>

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

std::string printable(const std::string &s) {
    std::string out;
    mbstate_t st{};
    const char *p = s.c_str(), *end = p + s.size();
    char buf[16];
    while (p < end) {
        wchar_t wc;
        size_t len = mbrtowc(&wc, p, (size_t)(end - p), &st);
        if (len == (size_t)-1 || len == (size_t)-2 || len == 0) {
            // A byte the locale does not know (or a NUL) could be half of
            // an escape sequence for the terminal: shown as its value.
            st = mbstate_t{};
            snprintf(buf, sizeof buf, "\\x%02x", (unsigned char)*p);
            out += buf;
            p++;
            continue;
        }
        if (wc == L'\n' || wc == L'\t' || !iswcntrl((wint_t)wc)) {
            out.append(p, len);
        } else if (wc < 0x20 || wc == 0x7f) {
            out += '^';
            out += (char)(wc == 0x7f ? '?' : wc + '@');
        } else {
            snprintf(buf, sizeof buf, "<%02x>", (unsigned)wc);
            out += buf;
        }
        p += len;
    }
    return out;
}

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

void Prompt::heading(const std::string &raw) {
    std::string title = printable(raw);
    int w = columns(title);
    int left = w < width_ ? (width_ - w) / 2 : 0;
    fprintf(out_, "\n%*s%s\n%*s%s\n", left, "", title.c_str(), left, "",
            std::string(w, '=').c_str());
}

void Prompt::say(const std::string &raw) {
    std::string lines = printable(raw);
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

bool Prompt::line(std::string *answer) {
    fflush(out_);
    // At most kMaxReply bytes are kept; the rest of a longer line is read
    // and dropped, so that no input can make the program grow.
    std::string s;
    bool too_long = false;
    int c;
    while ((c = getc(in_)) != EOF && c != '\n') {
        if (s.size() < (size_t)kMaxReply)
            s += (char)c;
        else
            too_long = true;
    }
    if (c == EOF && s.empty() && !too_long) {
        fputc('\n', out_);
        if (eof_) eof_();
        exit(0);
    }
    // Piped answers are not echoed by a terminal: show them, so that the
    // output reads as the dialogue it was.
    if (!isatty(fileno(in_)))
        fprintf(out_, "%s%s\n", printable(s).c_str(), too_long ? "..." : "");
    if (too_long) {
        sayf(TXT_T_TOO_LONG, kMaxReply);
        return false;
    }
    *answer = trim(s);
    return true;
}

std::string Prompt::ask(const std::string &question, const std::string &dflt) {
    std::string a;
    do
        fprintf(out_, "%s [%s]: ", printable(question).c_str(), printable(dflt).c_str());
    while (!line(&a));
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
        char *end = nullptr;
        long v = strtol(a.c_str(), &end, 10);
        if (!a.empty() && *end == '\0' && v >= lo && v <= hi) return (int)v;
        sayf(TXT_T_BAD_NUMBER, lo, hi);
    }
}

}  // namespace text
