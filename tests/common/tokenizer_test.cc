/*
 * Checks the tokenizer and the line readers in two ways: against tables of hand-written cases, and
 * against the plain reference versions on pseudo-random input. The table tests go through two
 * helpers that supply the buffers and hand back copies as strings, so an expected result reads as
 * a list. The random tests call the functions directly, because they also compare return values,
 * token positions and terminators. Their seeds are fixed, so a failing round number names the same
 * input on the next run. Two smaller tests cover the exit status and the parsing of decimal
 * numbers.
 */
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "common.h"
#include "numbers.h"
#include "reference_reader.h"
#include "util.h"

namespace {

std::vector<std::string> parse(std::string text, int max = 16)
{
    // Tokens are cut in place and point into the line, so the text is copied to a writable buffer,
    // and the tokens are copied out before that buffer goes away.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    // With max 0 the array still gets one slot, so data() points at a real element.
    std::vector<char *> tok(static_cast<size_t>(max > 0 ? max : 1), nullptr);
    int n = line_parse(buf.data(), tok.data(), max);
    std::vector<std::string> out;
    for (int i = 0; i < n; i++)
        out.emplace_back(tok[static_cast<size_t>(i)]);
    // The closing null takes one of the max slots, so there is one to check only when max is at
    // least 1.
    if (max >= 1) {
        EXPECT_EQ(tok[static_cast<size_t>(n)], nullptr) << "no closing null";
    }
    return out;
}

struct ParseCase {
    const char *line;
    std::vector<std::string> tokens;
};

TEST(LineParse, TokensOfLines)
{
    // Quotes join with the text around them, so ab"c d"e is one token, and a pair with nothing
    // between them still makes an empty one. A # is an ordinary character. An unquoted newline
    // ends the parse, which leaves "second" out, while an open quote takes the newline into its
    // token. A lone backslash at the end is dropped.
    const ParseCase cases[] = {
        {"KEY = value\n", {"KEY", "=", "value"}},
        {"KEY=value\n", {"KEY=value"}},
        {"KEY =value\n", {"KEY", "=value"}},
        {"DESCRIPTION = \"two  blanks\" # word\n",
         {"DESCRIPTION", "=", "two  blanks", "#", "word"}},
        {"INFO2VENDORLIB = \"\"\n", {"INFO2VENDORLIB", "=", ""}},
        {"ab\"c d\"e\n", {"abc de"}},
        {"one\\ two three\n", {"one two", "three"}},
        {"'say \"hi\"'\n", {"say \"hi\""}},
        {"\"a \\\" b\"\n", {"a \" b"}},
        {"it\\'s 'x'\"y\"\n", {"it's", "xy"}},
        {"   \t \n", {}},
        {"\n", {}},
        {"", {}},
        {"  lead\ttab\vvt\fff\rcr\n", {"lead", "tab", "vt", "ff", "cr"}},
        {"#include\tname\n", {"#include", "name"}},
        {"a # b=c\n", {"a", "#", "b=c"}},
        {"ends\\", {"ends"}},
        {"\"open quote\n", {"open quote\n"}},
        {"'mixed \" inside'\n", {"mixed \" inside"}},
        {"no newline", {"no", "newline"}},
        {"first\nsecond\n", {"first"}},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(parse(c.line), c.tokens) << "line: " << c.line;
}

TEST(LineParse, TokenLimitLeavesTheRestUnparsed)
{
    std::string line;
    for (int i = 0; i < 20; i++)
        line += "t" + std::to_string(i) + " ";
    auto toks = parse(line + "\n");
    // Of the 16 slots one is kept for the closing null, so 15 tokens fit, t0 to t14.
    ASSERT_EQ(toks.size(), 15u);
    EXPECT_EQ(toks.back(), "t14");

    // Two slots hold one token and the null; one slot holds the null alone.
    EXPECT_EQ(parse("a b c\n", 2), std::vector<std::string>{"a"});
    EXPECT_TRUE(parse("a b c\n", 1).empty());

    // A thousand tokens on one line, and max 0 stores nothing at all.
    std::string many;
    for (int i = 0; i < 1000; i++)
        many += "x ";
    EXPECT_EQ(parse(many).size(), 15u);
    char buf[] = "a b";
    // A marker address that is compared but not dereferenced; if it is unchanged, max 0 wrote no
    // closing null either.
    char *slot = reinterpret_cast<char *>(1);
    EXPECT_EQ(line_parse(buf, &slot, 0), 0);
    EXPECT_EQ(slot, reinterpret_cast<char *>(1));
}

std::vector<std::string> read_lines(const std::string &data, int size = 256)
{
    // fmemopen takes a non-const pointer, but a stream opened with "r" only reads from it.
    FILE *f = fmemopen(const_cast<char *>(data.data()), data.size(), "r");
    std::vector<std::string> out;
    std::vector<char> buf(static_cast<size_t>(size) + 1, 'X');
    // A return of 0 ends the loop. Each line is copied as a C string, so whatever follows a NUL
    // inside it is lost here.
    while (config_fgets(buf.data(), size, f))
        out.emplace_back(buf.data());
    fclose(f);
    return out;
}

struct ReadCase {
    std::string data;
    int size;
    std::vector<std::string> lines;
};

TEST(ConfigFgets, LogicalLines)
{
    // A size of 5 leaves room for four characters and the terminator, so "abcdefgh" comes out in
    // pieces and the newline alone. A backslash and newline pair takes no room: with size 4, "ab",
    // the pair and "cd" give "abc" and then "d". Input made only of such pairs stores nothing and
    // counts as the end.
    const ReadCase cases[] = {
        {"a\nb\n", 256, {"a\n", "b\n"}},
        {"\n\n", 256, {"\n", "\n"}},
        {"joined \\\n  word\nnext\n", 256, {"joined   word\n", "next\n"}},
        {"back\\slash\n", 256, {"back\\slash\n"}},
        {"end\\", 256, {"end\\"}},
        {"\\\n\\\n", 256, {}},
        {"no newline", 256, {"no newline"}},
        {"abcdefgh\n", 5, {"abcd", "efgh", "\n"}},
        {"ab\\\ncd\n", 4, {"abc", "d\n"}},
        {"", 256, {}},
    };
    for (const ReadCase &c : cases)
        EXPECT_EQ(read_lines(c.data, c.size), c.lines) << "data: " << c.data;
}

TEST(ConfigFgets, TinyBuffersStoreNothing)
{
    std::string data = "abc\n";
    FILE *f = fmemopen(data.data(), data.size(), "r");
    char buf[2] = {'X', 'X'};
    // Size 1 has room for the terminator only, so it is written but no character is read.
    EXPECT_EQ(config_fgets(buf, 1, f), 0);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(config_fgets(buf, 0, f), 0);
    EXPECT_EQ(buf[0], '\0') << "size 0 must not write";
    EXPECT_EQ(getc(f), 'a') << "nothing may be consumed";
    fclose(f);
}

TEST(ConfigFgets, LongAndBinaryLinesStayInBounds)
{
    std::string data(100000, 'x');
    data += "\n";
    // The explicit length keeps the bytes after the NUL, which a plain literal would lose.
    data += std::string("a\0b\n", 4);
    auto lines = read_lines(data);
    // Size 256 gives pieces of 255 characters. 392 of them take 99960 of the x's, the next holds
    // the remaining 40 and the newline, and the last is the line with the NUL.
    ASSERT_EQ(lines.size(), 392u + 1 + 1);
    EXPECT_EQ(lines[0].size(), 255u);
    EXPECT_EQ(lines[392], std::string(100000 - 392 * 255, 'x') + "\n");
    EXPECT_EQ(lines.back(), "a") << "a NUL ends the text as C sees it";
}

// The chunked reader and the block reader against the one-character-at-a-
// time algorithm, on inputs made of the bytes that matter: backslashes,
// newlines, NULs.
TEST(ConfigFgets, SameAsReadingCharacterByCharacter)
{
    const char alphabet[] = {'\\', '\n', '\0', 'a', ' ', '"'};
    unsigned seed = 12345;
    for (int round = 0; round < 3000; round++) {
        std::string data;
        int len = static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 40;
        for (int i = 0; i < len; i++)
            data += alphabet[((seed = seed * 1103515245 + 12345) >> 16) % 6];
        if (data.empty())
            continue;
        // Sizes run from 1 to 9 and the blocks below from 2 to 8 bytes. The two cycles, 9 and 7
        // long, share no factor, so 63 rounds in a row meet every pairing.
        int size = 1 + round % 9;
        // Each reader gets its own stream, since reading moves the position.
        FILE *a = fmemopen(data.data(), data.size(), "r");
        FILE *b = fmemopen(data.data(), data.size(), "r");
        FILE *c = fmemopen(data.data(), data.size(), "r");
        {
            // Small blocks put block ends everywhere, also between a
            // backslash and its newline.
            std::vector<char> block(static_cast<size_t>(2 + round % 7));
            // The reader lives in an inner scope, so it is gone before its stream is closed.
            dpy::LineReader blocks(c, block.data(), block.size());
            // The data is at most 39 bytes and each line returned uses up at least one, so the
            // break comes before 50 rounds.
            for (int line = 0; line < 50; line++) {
                std::vector<char> got(static_cast<size_t>(size) + 1, 'X');
                std::vector<char> cut(static_cast<size_t>(size) + 1, 'X');
                std::vector<char> want(static_cast<size_t>(size) + 1, 'X');
                int r = config_fgets(got.data(), size, a);
                int q = blocks.next(cut.data(), size);
                int n = reference_fgets(want.data(), size, b);
                // The reference returns a length or -1, the readers 1 or 0.
                ASSERT_EQ(r, n > 0 ? 1 : 0) << "round " << round;
                ASSERT_EQ(q, r) << "round " << round;
                if (n < 0)
                    break;
                // Comparing by length sees past NULs inside a line, and the one extra byte is the
                // terminator, which the X filling would expose if it were missing.
                const std::string expected(want.data(), static_cast<size_t>(n) + 1);
                ASSERT_EQ(std::string(got.data(), static_cast<size_t>(n) + 1),
                          expected)
                    << "round " << round << " line " << line;
                ASSERT_EQ(std::string(cut.data(), static_cast<size_t>(n) + 1),
                          expected)
                    << "block reader, round " << round << " line " << line;
            }
        }
        fclose(a);
        fclose(b);
        fclose(c);
    }
}

// Both ways of cutting a line (short plain lines by mask, the rest one
// character at a time) against the plain algorithm.
TEST(LineParse, SameAsThePlainAlgorithm)
{
    const char alphabet[] = {' ', '\t', '\n', 'a', 'b', '"', '\'', '\\', '#',
                             '=', '\r', '\x80'};
    unsigned seed = 777;
    auto rnd = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int round = 0; round < 20000; round++) {
        std::string line;
        int len = static_cast<int>(rnd() % (round % 3 ? 70 : 200));
        // Odd rounds draw from the first five characters only, blanks and letters, so they hold no
        // quotes or backslashes. Every third round may reach 199 characters instead of 69.
        bool plain = round % 2;
        for (int i = 0; i < len; i++)
            line += alphabet[rnd() % (plain ? 5 : sizeof alphabet)];
        // From 0 to 17, so the 18 slots hold any result with its closing null.
        int max = static_cast<int>(rnd() % 18);
        // Both parsers write into their line, so each needs its own copy.
        std::vector<char> a(line.begin(), line.end()), b = a;
        a.push_back('\0');
        b.push_back('\0');
        std::vector<char *> ta(18, nullptr), tb(18, nullptr);
        int na = line_parse(a.data(), ta.data(), max);
        int nb = reference_line_parse(b.data(), tb.data(), max);
        ASSERT_EQ(na, nb) << "line [" << line << "] max " << max;
        for (int i = 0; i < na; i++) {
            // The copies lie at different addresses, so the offsets of the tokens are compared,
            // not the pointers.
            ASSERT_EQ(ta[i] - a.data(), tb[i] - b.data()) << line;
            ASSERT_STREQ(ta[i], tb[i]) << line;
        }
        if (max >= 1) {
            ASSERT_EQ(ta[na], nullptr);
        }
    }
}

TEST(CleanExit, ExitsWithStatus255)
{
    // The exit happens in a child process, so the test program goes on. Only the low eight bits of
    // a status reach the parent, which turns -1 into 255.
    EXPECT_EXIT(cleanexit1(-1), testing::ExitedWithCode(255), "");
}

} // namespace

// Numbers given by hand (dpyconf's arguments, a layout's positions): the
// whole text is one decimal int, or it is refused and nothing is stored.
TEST(ParseInt, WholeTextOrNothing)
{
    struct Case {
        const char *text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},         {"42", true, 42},        {"-7", true, -7},
        {"+7", true, 7},        {"007", true, 7},        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},           {"2147483648", false, 0},
        {"-2147483649", false, 0}, {"99999999999", false, 0}, {"", false, 0},
        {"-", false, 0},        {"12abc", false, 0},     {" 12", false, 0},
        {"12 ", false, 0},      {"1e3", false, 0},       {"0x10", false, 0},
        {"--1", false, 0},
    };
    for (const Case &c : cases) {
        std::optional<long> v = dpy::parse_int(c.text, INT_MIN, INT_MAX);
        EXPECT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
        // For refused texts the value in the table is a filler and is not compared.
        if (v) {
            EXPECT_EQ(*v, c.value) << '"' << c.text << '"';
        }
    }
}
