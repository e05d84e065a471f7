// The text-mode helpers: centred headings, line prompts with a default in
// brackets, yes/no questions.  Bad input gets a clear line and the
// question again; at the end of the input the front end quits without
// changes (the handler set with on_end_of_input, which must not return).
#ifndef DPYTUNE_TEXT_PROMPT_H
#define DPYTUNE_TEXT_PROMPT_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace text {

// Lines from in, everything else to out.
class Prompt {
public:
    Prompt(FILE *in, FILE *out);

    // Columns of the terminal (out), else $COLUMNS, else 80.
    int width() const { return width_; }
    // Rows of the terminal (out), else $LINES, else 0: lists are not paged.
    int height() const { return height_; }
    // A blank line, the title centred and a centred rule under it.
    void heading(const std::string &title);
    // Lines as they are; on a terminal each is wrapped at blanks to its
    // width, a wrapped part indented as the line is.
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

    // A list to choose one row of: rows numbered from 1 under a header,
    // shown a page at a time on a terminal ("+" the next page, "-" the one
    // before), narrowed by typing text that is not the number of a row.
    struct List {
        std::string header;                 // column titles, over every page
        std::vector<std::string> rows;
        std::vector<std::string> sections;  // a title before the row of the same index
        // Whether the typed text picks out the row.
        std::function<bool(const std::string &typed, int row)> matches;
        const char *none_id;                // "%s": no row matches the text
        const char *several_id;             // "%s": several do (they are shown)
    };
    // Shows the list (unless show is false) and asks until a row is chosen
    // by its number or by a text that only it matches: its index.
    int choose(const List &list, const std::string &question, int dflt, bool show = true);

    // Called at the end of the input; must not return.
    void on_end_of_input(std::function<void()> handler) { eof_ = std::move(handler); }

    // The longest answer taken; a longer one is refused and asked again.
    static constexpr int kMaxReply = 512;

private:
    // The next answer, trimmed; false (after saying so) for one too long.
    bool line(std::string *answer);
    void show_rows(const List &list, const std::vector<int> &rows, size_t first, size_t count);
    FILE *in_, *out_;
    int width_, height_;
    int wrap_;  // columns to wrap at, 0 when out is no terminal
    std::function<void()> eof_;
};

// A printf text from a catalog format (setup::checked_format), whole.
std::string formatted(const char *id, ...);

// The text with its control characters made visible and harmless ("^[" for
// ESC, "<9b>" for C1 controls, "\x9b" for bytes the locale cannot show);
// line breaks and tabs stay.  Everything the prompt prints goes through it.
std::string printable(const std::string &s);
// A line cut at blanks into parts of at most width columns (a word longer
// than that is cut where it must be); the parts after the first start with
// hang blanks.  width 0: the line as it is.
std::vector<std::string> wrap(const std::string &line, int width, int hang);
// The text with its leading and trailing blanks removed.
std::string trim(const std::string &s);
// Lower case (ASCII and the locale's single-byte letters).
std::string lower(const std::string &s);

} // namespace text

#endif
