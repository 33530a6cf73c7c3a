// The terminal's answers to the program's start-up queries, split on their way by pauses longer
// than a typed Escape's: each is still taken as an answer, and none of it becomes typed text.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/yagi_session.h"

namespace yagi {

namespace {

constexpr const char* kKittyAnswer = "\x1b[?0u";  // the kitty keyboard protocol is spoken
constexpr const char* kAttributesAnswer = "\x1b[?62;22c";
constexpr const char* kKittyPush = "\x1b[>1u";

struct Split {
    std::size_t kittyAt;       // where the kitty answer is cut
    std::size_t attributesAt;  // where the device attributes are cut
};

class SplitAnswers : public testing::TestWithParam<Split> {};

TEST_P(SplitAnswers, AreTakenAsAnswersAndNotAsTypedText) {
    const Split split = GetParam();
    PtyOptions options = yagiOptions();
    options.holdAnswers = true;
    PtySession t(options);
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    const std::string kitty = kKittyAnswer, attributes = kAttributesAnswer;
    // Each piece 60 ms after the one before: more than twice the pause that ends an Escape.
    sendPieces(t, {kitty.substr(0, split.kittyAt)});
    pumpFor(t, 60);
    sendPieces(t, {kitty.substr(split.kittyAt) + attributes.substr(0, split.attributesAt)});
    pumpFor(t, 60);
    sendPieces(t, {attributes.substr(split.attributesAt)});
    t.settle(600);
    EXPECT_EQ(t.rowText(5, 46, 80), std::string(35, ' ')) << "answer bytes were typed";
    EXPECT_NE(t.raw.find(kKittyPush), std::string::npos) << "the kitty answer was not seen";
    // The line takes typed keys as before.
    t.send("145");
    ASSERT_TRUE(waitForText(t, 5, 46, "145 "));
    t.send("\r5\r");
    ASSERT_TRUE(waitForResult(t));
    t.send("\x1b[27u");  // Escape as the kitty protocol sends it
    EXPECT_EQ(exitCodeOf(t.waitForExit()), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryCut, SplitAnswers,
                         testing::Values(Split{1, 1}, Split{2, 2}, Split{3, 3}, Split{4, 5},
                                         Split{4, 8}),
                         [](const auto& p) {
                             return "Kitty" + std::to_string(p.param.kittyAt) + "Attributes" +
                                    std::to_string(p.param.attributesAt);
                         });

// The answer to the cursor shape query, a status report (DCS 1 $ r text ST), cut at each of its
// places: none of it is typed, and the line takes keys as before.
class SplitStatusReport : public testing::TestWithParam<std::size_t> {};

TEST_P(SplitStatusReport, IsTakenAsAnAnswerAndNotAsTypedText) {
    const std::string report = "\x1bP1$r2 q\x1b\\";
    PtyOptions options = yagiOptions();
    options.holdAnswers = true;
    PtySession t(options);
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    sendPieces(t, {report.substr(0, GetParam())});
    pumpFor(t, 60);
    sendPieces(t, {report.substr(GetParam()) + kAttributesAnswer});
    t.settle(600);
    EXPECT_EQ(t.rowText(5, 46, 80), std::string(35, ' ')) << "answer bytes were typed";
    t.send("145");
    EXPECT_TRUE(waitForText(t, 5, 46, "145 "));
    t.send("\x1c");
    EXPECT_EQ(exitCodeOf(t.waitForExit()), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryCut, SplitStatusReport, testing::Range<std::size_t>(1, 10),
                         [](const auto& p) { return "At" + std::to_string(p.param); });

}  // namespace

}  // namespace yagi
