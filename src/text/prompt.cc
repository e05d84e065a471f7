#include "prompt.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <sys/ioctl.h>
#include <unistd.h>

#include "numbers.h"
#include "setup.h"
#include "textmsg.h"

namespace text {

namespace {

// Columns (or rows) of the terminal out, else of the environment variable
// (COLUMNS, LINES), else 0.
int TerminalExtent(FILE *out, bool rows, const char *variable) {
    struct winsize ws{};
    if (ioctl(fileno(out), TIOCGWINSZ, &ws) == 0 && (rows ? ws.ws_row : ws.ws_col) > 0)
        return rows ? ws.ws_row : ws.ws_col;
    const char *v = getenv(variable);
    int n = v ? atoi(v) : 0;
    return n > 0 ? n : 0;
}

int TerminalWidth(FILE *out) {
    int n = TerminalExtent(out, false, "COLUMNS");
    return n > 0 ? n : 80;
}

int TerminalHeight(FILE *out) { return TerminalExtent(out, true, "LINES"); }

// Columns to wrap at: the terminal's; a pipe or a file is not wrapped.
int WrapWidth(FILE *out) {
    struct winsize ws{};
    return ioctl(fileno(out), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 0;
}

// Bytes of the first characters of s that take at most cols columns.
size_t BytesInColumns(const std::string &s, int cols) {
    mbstate_t st{};
    size_t at = 0;
    int used = 0;
    while (at < s.size()) {
        wchar_t wc;
        size_t len = mbrtowc(&wc, s.c_str() + at, s.size() - at, &st);
        int w = 1;
        if (len == (size_t)-1 || len == (size_t)-2 || len == 0) {
            st = mbstate_t{};
            len = 1;
        } else {
            w = wcwidth(wc) > 0 ? wcwidth(wc) : 0;
        }
        if (used + w > cols) break;
        used += w;
        at += len;
    }
    return at;
}

bool AllDigits(const std::string &s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Whether the answer is the word or a start of it (one letter at least).
bool Names(const std::string &answer, const std::string &word) {
    // "y" and "ye" match "yes", "yess" does not; without the empty test an empty answer would
    // match every word.
    return !answer.empty() && word.compare(0, answer.size(), answer) == 0;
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
    std::string s = setup::vformatted(id, ap);
    va_end(ap);
    return s;
}

std::vector<std::string> wrap(const std::string &line, int width, int hang) {
    if (width <= 0 || setup::columns(line) <= width) return {line};
    if (hang >= width / 2) hang = 0;
    std::vector<std::string> out;
    std::string rest = line;
    std::string indent;
    while (!rest.empty()) {
        std::string part = indent + rest;
        if (setup::columns(part) <= width) {
            out.push_back(part);
            break;
        }
        // The last blank that leaves the part within the width; none: the
        // word is cut where the width ends.
        size_t fit = BytesInColumns(part, width);
        size_t cut = part.rfind(' ', fit);
        size_t body = cut == std::string::npos || cut <= indent.size() ? fit : cut;
        if (body <= indent.size()) body = indent.size() + 1;
        std::string head = part.substr(0, body);
        head.erase(head.find_last_not_of(' ') + 1);
        out.push_back(head);
        rest = part.substr(body);
        rest.erase(0, rest.find_first_not_of(' ') == std::string::npos
                          ? rest.size()
                          : rest.find_first_not_of(' '));
        indent = std::string((size_t)hang, ' ');
    }
    return out;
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

Prompt::Prompt(FILE *in, FILE *out)
    : in_(in), out_(out), width_(TerminalWidth(out)), height_(TerminalHeight(out)),
      wrap_(WrapWidth(out)) {}

void Prompt::heading(const std::string &raw) {
    std::string title = printable(raw);
    int w = setup::columns(title);
    int left = w < width_ ? (width_ - w) / 2 : 0;
    fprintf(out_, "\n%*s%s\n%*s%s\n", left, "", title.c_str(), left, "",
            std::string(w, '=').c_str());
}

void Prompt::say(const std::string &raw) {
    std::string lines = printable(raw);
    if (wrap_ > 0) {
        // Each line on its own, indented parts as the line is.
        std::string wrapped;
        size_t start = 0;
        while (start < lines.size()) {
            size_t nl = lines.find('\n', start);
            std::string l = lines.substr(start, nl == std::string::npos ? nl : nl - start);
            size_t lead = l.find_first_not_of(' ');
            for (const std::string &part : wrap(l, wrap_, lead == std::string::npos ? 0 : (int)lead))
                wrapped += part + "\n";
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        lines = wrapped;
    }
    fputs(lines.c_str(), out_);
    if (lines.empty() || lines.back() != '\n') fputc('\n', out_);
}

void Prompt::show_rows(const List &list, const std::vector<int> &rows, size_t first,
                       size_t count) {
    const int digits = (int)std::to_string(list.rows.size()).size();
    say(std::string((size_t)digits, ' ') + list.header);
    for (size_t k = first; k < rows.size() && k < first + count; k++) {
        int i = rows[k];
        if (i < (int)list.sections.size() && !list.sections[i].empty())
            say(list.sections[i] + ":");
        char num[32];
        snprintf(num, sizeof num, "%*d ", digits, i + 1);
        // A row too wide goes on under its text, not under its number.
        std::string row = printable(num + list.rows[i]);
        size_t lead = list.rows[i].find_first_not_of(' ');
        for (const std::string &part :
             wrap(row, wrap_, digits + 1 + (lead == std::string::npos ? 0 : (int)lead) + 2))
            fprintf(out_, "%s\n", part.c_str());
    }
}

int Prompt::choose(const List &list, const std::string &question, int dflt, bool show) {
    const int n = (int)list.rows.size();
    if (dflt < 0 || dflt >= n) dflt = 0;
    std::vector<int> all(n);
    for (int i = 0; i < n; i++) all[i] = i;
    // A page fills the terminal but for the heading, the header, the line
    // under the page, the question and a section title or two.
    int sections = 0;
    for (const std::string &t : list.sections) sections += !t.empty();
    const int page = height_ > 0 ? std::max(5, height_ - 7 - std::min(sections, 2)) : n;
    const bool paged = n > page;
    int first = paged ? dflt / page * page : 0;
    auto show_page = [&] {
        show_rows(list, all, (size_t)first, (size_t)page);
        if (paged) sayf(TXT_T_PAGE, first + 1, std::min(first + page, n), n);
    };
    if (show) show_page();
    for (;;) {
        std::string a = ask(question, std::to_string(dflt + 1));
        if (paged && (a == "+" || a == "-")) {
            int next = a == "+" ? first + page : first - page;
            if (next < 0 || next >= n) {
                say(setup::text(a == "+" ? TXT_T_LAST_PAGE : TXT_T_FIRST_PAGE));
                continue;
            }
            first = next;
            show_page();
            continue;
        }
        std::optional<long> k = AllDigits(a) ? dpy::parse_int(a, 1, n) : std::nullopt;
        if (k) return (int)*k - 1;
        // Anything else narrows the list (a number too big to be a row's
        // may well be a size).
        std::vector<int> hits;
        for (int i = 0; list.matches && i < n; i++)
            if (list.matches(a, i)) hits.push_back(i);
        if (hits.size() == 1) return hits[0];
        if (hits.empty()) {
            if (AllDigits(a))
                sayf(TXT_T_BAD_NUMBER, 1, n);
            else
                sayf(list.none_id, a.c_str());
            continue;
        }
        show_rows(list, hits, 0, (size_t)page);
        if ((int)hits.size() > page) sayf(TXT_T_MORE_HITS, (int)hits.size() - page);
        sayf(list.several_id, a.c_str());
    }
}

void Prompt::sayf(const char *id, ...) {
    va_list ap;
    va_start(ap, id);
    std::string s = setup::vformatted(id, ap);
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
    // Wrapped as any line; the answer goes after its last part.
    std::vector<std::string> parts =
        wrap(printable(question) + " [" + printable(dflt) + "]:", wrap_, 0);
    std::string a;
    do
        for (size_t k = 0; k < parts.size(); k++)
            fprintf(out_, "%s%s", parts[k].c_str(), k + 1 < parts.size() ? "\n" : " ");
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
    // "A\nB?" prints A and asks B?; the default in brackets then follows the question itself.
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
