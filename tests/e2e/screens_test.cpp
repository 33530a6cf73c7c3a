// Every screen of the real program, compared cell by cell (glyph, foreground, background) with
// its fixture in tests/e2e/fixtures.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/yagi_session.h"

namespace yagi {

namespace {

struct ScreenCase {
    const char* fixture;
    const char* typed;  // the keys that lead to the screen
    int row, column;    // a text that shows the screen is there
    const char* text;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.fixture;
}

class Screens : public testing::TestWithParam<ScreenCase> {};

TEST_P(Screens, MatchTheirFixture) {
    const ScreenCase& c = GetParam();
    PtySession t(yagiOptions());
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    t.send(c.typed);
    ASSERT_TRUE(t.waitUntil([&] {
        const std::string want = c.text;
        return t.rowText(c.row, c.column, 80).compare(0, want.size(), want) == 0;
    })) << screenPicture(t);
    t.settle(150);
    EXPECT_EQ(compareWithFixture(t, c.fixture), "");
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Screens,
    testing::Values(
        ScreenCase{"entry", "", 5, 10, " BETRIEBSFREQUENZ IN MHZ          ? "},
        ScreenCase{"entry_asks_elements", "145\r", 6, 10, " ANZAHL ELEMENTE (MAX.10 - MIN.2) ? "},
        ScreenCase{"result_50mhz_4", "50\r4\r", 14, 13, " m  ↕"},
        ScreenCase{"result_145mhz_5", "145\r5\r", 14, 13, " m  ↕"},
        ScreenCase{"result_14_2mhz_2", "14.2\r2\r", 14, 13, " m  ↕"},
        ScreenCase{"result_432mhz_10", "432\r10\r", 14, 13, " m  ↕"},
        ScreenCase{"result_0_001mhz_3", "0.001\r3\r", 14, 6, "%"},
        ScreenCase{"gamma_50mhz", "50\r4\ra", 22, 20, " >>  Zurück zur Berechnung mit ESC "},
        ScreenCase{"gamma_145mhz", "145\r5\rA", 22, 20, " >>  Zurück zur Berechnung mit ESC "},
        ScreenCase{"gain_chart", "145\r5\rg", 23, 14,
                   " >> ZURÜCK ZUR BERECHNUNG MIT ESCAPE-TASTE"}),
    [](const auto& p) { return std::string(p.param.fixture); });

}  // namespace

}  // namespace yagi
