// The program on terminals that terminfo describes as lacking something the display relies on:
// cursor addressing (no full-screen display at all), background-colour erase, 24-bit colour and
// the alternate screen (GNU screen with its default settings lacks the last three).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/yagi_session.h"

namespace yagi {

namespace {

using std::chrono::seconds;

// A terminfo entry of its own, compiled with tic: a video terminal without cursor addressing.
std::string entryWithoutCursorAddressing() {
    char dir[] = "/tmp/yagi-terminfo-XXXXXX";
    if (mkdtemp(dir) == nullptr) return "";
    const std::string source = std::string(dir) + "/nocup.src";
    std::ofstream(source) << "yagi-nocup|video terminal without cursor addressing,\n"
                             "\tam, cols#80, lines#24, bel=^G, clear=\\E[H\\E[J, cr=\\r,\n";
    const std::string command = "tic -o " + std::string(dir) + " " + source;
    if (std::system(command.c_str()) != 0) return "";
    return dir;
}

TEST(Terminfo, TerminalWithoutCursorAddressingGetsOneLineAndStatusOne) {
    const std::string terminfo = entryWithoutCursorAddressing();
    ASSERT_NE(terminfo, "");
    for (const char* term : {"dumb", "yagi-nocup"}) {
        PtyOptions o = yagiOptions();
        o.environment["TERM"] = term;
        o.environment["TERMINFO"] = terminfo;
        PtySession t(o);
        EXPECT_EQ(exitCodeOf(t.waitForExit(seconds(5))), 1) << term;
        EXPECT_EQ(t.raw, "") << term;  // not one full-screen sequence
        EXPECT_NE(t.errText.find("cannot place the cursor"), std::string::npos) << t.errText;
        EXPECT_EQ(t.errText.find('\n'), t.errText.size() - 1) << t.errText;
        EXPECT_TRUE(sameLineSettings(t.currentTermios(), t.initialTermios));
    }
    std::filesystem::remove_all(terminfo);
}

// TERM=screen: no background-colour erase and 8 colours in its entry, so blanks are written and
// the COLORTERM passed on from the outer terminal does not bring 24-bit colour.
TEST(Terminfo, ScreenGetsWrittenBlanksAndIndexedColours) {
    PtyOptions o = yagiOptions();
    o.environment["TERM"] = "screen";
    o.environment["COLORTERM"] = "truecolor";
    PtySession t(o);
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    EXPECT_EQ(compareGlyphsWithFixture(t, "entry"), "");
    EXPECT_EQ(t.raw.find("\x1b[K"), std::string::npos);
    EXPECT_EQ(t.raw.find("38;2;"), std::string::npos);
    // Every cell has its colours as indexed colours, blanks included.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const ShownCell c = t.cell(row, column);
            ASSERT_GE(c.fgIndex, 0) << row << "," << column;
            ASSERT_GE(c.bgIndex, 0) << row << "," << column;
        }
    }
}

// A terminal whose alternate screen is off is left blank in its default colours with the cursor
// at the top left, as the end of the run promises; the user's prompt continues there.
TEST(Terminfo, WithoutAnAlternateScreenTheEndLeavesTheScreenBlank) {
    PtyOptions o = yagiOptions();
    o.alternateScreen = false;
    o.terminalSetup = "\x1b[5;1Huser@host:~$ ";
    PtySession t(o);
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    t.send("145\r5\r");
    ASSERT_TRUE(waitForResult(t)) << screenPicture(t);
    t.send("\x1b");
    EXPECT_EQ(exitCodeOf(t.waitForExit(seconds(5))), 0);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(t.rowText(row), std::string(80, ' ')) << row;
        for (int column = 1; column <= 80; ++column) {
            ASSERT_TRUE(t.cell(row, column).bgDefault) << row << "," << column;
        }
    }
    EXPECT_EQ(t.cursorRow(), 1);
    EXPECT_EQ(t.cursorColumn(), 1);
    EXPECT_TRUE(t.cursorVisible);
}

}  // namespace

}  // namespace yagi
