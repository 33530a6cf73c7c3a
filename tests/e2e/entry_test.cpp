// Typing on the entry screen of the real program: editing keys, refused answers, the line limit.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/yagi_session.h"

namespace yagi {

namespace {

constexpr int kAnswerColumn = 46;  // after the 34-character prompt at column 10 and "? "

struct Entry {
    PtySession t{yagiOptions()};
    Entry() { EXPECT_TRUE(waitForEntry(t)) << t.errText; }
    // Sends keys, then waits until the output has settled.
    void type(const std::string& keys) {
        t.send(keys);
        t.settle(80);
    }
    std::string answer(int row = 5) { return t.rowText(row, kAnswerColumn, 80); }
};

// s (UTF-8) followed by blanks up to width characters.
std::string padded(const std::string& s, std::size_t width) {
    std::size_t characters = 0;
    for (char c : s) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return s + std::string(width - characters, ' ');
}

struct EditCase {
    const char* name;
    std::string keys;
    std::string shown;  // row 5 from the answer column
    int cursorColumn;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class Editing : public testing::TestWithParam<EditCase> {};

TEST_P(Editing, ShowsTheLineAsEdited) {
    const EditCase& c = GetParam();
    Entry e;
    e.type(c.keys);
    EXPECT_EQ(e.answer(), padded(c.shown, 35));
    EXPECT_EQ(e.t.cursorRow(), 5);
    EXPECT_EQ(e.t.cursorColumn(), c.cursorColumn);
    EXPECT_TRUE(e.t.cursorVisible);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Editing,
    testing::Values(EditCase{"Typed", "145", "145", 49}, EditCase{"Backspace", "145\x7f", "14", 48},
                    EditCase{"CtrlH", "145\x08", "14", 48},
                    EditCase{"LeftArrowErases", "145\x1b[D", "14", 48},
                    EditCase{"EscapeErasesAll", "145\x1b", "", 46},
                    EditCase{"EscapeOnEmptyLine", "\x1b", "", 46},
                    EditCase{"BackspaceOnEmptyLine", "\x7f\x7f", "", 46},
                    EditCase{"IgnoredKeys",
                             "14\t\x03\x1bOP\x1b[H\x1b[F\x1b[3~\x1b[2~\x1b[C\x1b[A\x1b[6~\x1b[24~5",
                             "145", 49},
                    EditCase{"Umlaut", "ä", "ä", 47},
                    // Code 127 is an ordinary character: typed as its glyph, shown as its glyph.
                    EditCase{"House", "1⌂5", "1⌂5", 49}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EntryLine, StopsAt255CharactersAndWrapsPastColumn80) {
    Entry e;
    e.type(std::string(300, '7'));
    // 35 characters on row 5, then 80, 80 and 60.
    EXPECT_EQ(e.answer(5), std::string(35, '7'));
    EXPECT_EQ(e.t.rowText(6), std::string(80, '7'));
    EXPECT_EQ(e.t.rowText(7), std::string(80, '7'));
    EXPECT_EQ(e.t.rowText(8), padded(std::string(60, '7'), 80));
    EXPECT_EQ(e.t.cursorRow(), 8);
    EXPECT_EQ(e.t.cursorColumn(), 61);
    e.type(
        "\x7f"
        "8");
    EXPECT_EQ(e.t.rowText(8, 59, 62), "78  ");
}

TEST(EntryLine, BackspaceInColumn1ErasesColumn80OfTheRowAbove) {
    Entry e;
    e.type(std::string(36, '1'));
    EXPECT_EQ(e.t.rowText(6, 1, 2), "1 ");
    e.type("\x7f\x7f");
    EXPECT_EQ(e.t.rowText(5, 79, 80), "1 ");
    EXPECT_EQ(e.t.rowText(6, 1, 1), " ");
    EXPECT_EQ(e.t.cursorRow(), 5);
    EXPECT_EQ(e.t.cursorColumn(), 80);
}

struct RefusedCase {
    const char* name;
    std::string answer;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedFrequency : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFrequency, AsksAgainAtRow5AndKeepsTheOldTail) {
    Entry e;
    e.type(GetParam().answer + "\r");
    EXPECT_EQ(e.t.cursorRow(), 5);
    EXPECT_EQ(e.t.cursorColumn(), kAnswerColumn);
    EXPECT_EQ(e.answer(), padded(GetParam().answer, 35));
    EXPECT_EQ(e.t.rowText(6, 10, 80), std::string(71, ' '));
}

INSTANTIATE_TEST_SUITE_P(Answers, RefusedFrequency,
                         testing::Values(RefusedCase{"Empty", ""}, RefusedCase{"Blanks", "   "},
                                         RefusedCase{"Zero", "0"}, RefusedCase{"Negative", "-5"},
                                         RefusedCase{"Word", "Antenne"},
                                         RefusedCase{"LeadingComma", ",145"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(EntryScreen, RefusedElementCountsAskAgainAtRow6) {
    Entry e;
    e.type("144\r");
    for (const std::string count : {"1", "11", "10.5", ""}) {
        e.type(count + "\r");
        EXPECT_EQ(e.t.cursorRow(), 6) << count;
        EXPECT_EQ(e.t.cursorColumn(), kAnswerColumn) << count;
    }
    // The longest refused answer's tail stays visible behind a shorter one.
    EXPECT_EQ(e.t.rowText(6, kAnswerColumn, 49), "10.5");
    e.type("2\r");
    ASSERT_TRUE(waitForResult(e.t));
    EXPECT_EQ(e.t.rowText(19, 8, 40), "Elemente:             2.000 Stück");
    EXPECT_EQ(e.t.rowText(17, 8, 38), "Frequenz:           144.000 MHZ");
}

TEST(EntryScreen, DecimalCommaIsTakenAsTheWholePart) {
    Entry e;
    e.type("145,5\r3.7\r");
    ASSERT_TRUE(waitForResult(e.t));
    EXPECT_EQ(e.t.rowText(17, 8, 38), "Frequenz:           145.000 MHZ");
    EXPECT_EQ(e.t.rowText(19, 8, 40), "Elemente:             3.000 Stück");
}

}  // namespace

}  // namespace yagi
