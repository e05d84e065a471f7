// The text-mode helpers: centred headings, line prompts with a default in
// brackets, yes/no questions.  Bad input gets a clear line and the
// question again; at the end of the input the front end quits without
// changes (the handler set with on_end_of_input, which must not return).
#ifndef DPYTUNE_TEXT_PROMPT_H
#define DPYTUNE_TEXT_PROMPT_H

#include <cstdio>
#include <functional>
#include <string>

namespace text {

// Lines from in, everything else to out.
class Prompt {
public:
    Prompt(FILE *in, FILE *out);

    // Columns of the terminal (out), else $COLUMNS, else 80.
    int width() const { return width_; }
    // A blank line, the title centred and a centred rule under it.
    void heading(const std::string &title);
    // Lines as they are.
    void say(const std::string &lines);
    // A printf line from a catalog format (formatted).
    void sayf(const char *id, ...);

    // "question [default]: "; the answer with blanks trimmed, or the
    // default for an empty one.
    std::string ask(const std::string &question, const std::string &dflt);
    // Asks until the answer is yes or no (in the catalog's words, their
    // first letters, or English).
    bool yes_no(const std::string &question, bool dflt);
    // A message whose last line is its question: the lines before it, then
    // yes_no of that line.
    bool confirm(const std::string &message, bool dflt);
    // Asks until the answer is a number from lo to hi.
    int number(const std::string &question, int lo, int hi, int dflt);

    // Called at the end of the input; must not return.
    void on_end_of_input(std::function<void()> handler) { eof_ = std::move(handler); }

    // The longest answer taken; a longer one is refused and asked again.
    static constexpr int kMaxReply = 512;

private:
    // The next answer, trimmed; false (after saying so) for one too long.
    bool line(std::string *answer);
    FILE *in_, *out_;
    int width_;
    std::function<void()> eof_;
};

// A printf text from a catalog format (setup::checked_format), whole.
std::string formatted(const char *id, ...);

// The text with its control characters made visible and harmless ("^[" for
// ESC, "<9b>" for C1 controls, "\x9b" for bytes the locale cannot show);
// line breaks and tabs stay.  Everything the prompt prints goes through it.
std::string printable(const std::string &s);
// Columns a text takes on the terminal (multibyte aware).
int columns(const std::string &s);
// The text with its leading and trailing blanks removed.
std::string trim(const std::string &s);
// Lower case (ASCII and the locale's single-byte letters).
std::string lower(const std::string &s);

} // namespace text

#endif
