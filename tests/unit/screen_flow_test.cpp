#include "designer/screen_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yagi {

namespace {

// Screens that record their visits and answer from a script of next states.
struct FlowScript {
    std::vector<FlowState> answers;  // what Result, Gamma and GainChart return, in order
    std::size_t next = 0;
    std::string visits;  // E, R, A (gamma), G, one letter per visit
    std::vector<float> resultArguments;
    int entries = 0;
};
FlowScript* script = nullptr;

FlowState answer() {
    return script->answers.at(script->next++);
}

EntryValues entry() {
    script->visits += 'E';
    ++script->entries;
    return {145.0f * static_cast<float>(script->entries), static_cast<float>(script->entries)};
}
FlowState result(float frequencyMhz, float directorCount) {
    script->visits += 'R';
    script->resultArguments.push_back(frequencyMhz);
    script->resultArguments.push_back(directorCount);
    return answer();
}
FlowState gamma(float frequencyMhz) {
    script->visits += 'A';
    script->resultArguments.push_back(frequencyMhz);
    return answer();
}
FlowState gainChart() {
    script->visits += 'G';
    return answer();
}

const Screens kScreens{&entry, &result, &gamma, &gainChart};

struct FlowCase {
    const char* name;
    std::vector<FlowState> answers;
    std::string visits;
};

void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class FlowTable : public testing::TestWithParam<FlowCase> {};

TEST_P(FlowTable, VisitsTheScreensInOrder) {
    FlowScript s{GetParam().answers, 0, "", {}, 0};
    script = &s;
    ScreenFlow::run(kScreens);
    EXPECT_EQ(s.visits, GetParam().visits);
    EXPECT_EQ(s.next, s.answers.size()) << "the flow ended before every answer was used";
}

using F = FlowState;
INSTANTIATE_TEST_SUITE_P(
    States, FlowTable,
    testing::Values(FlowCase{"EscapeOnResultEnds", {F::End}, "ER"},
                    FlowCase{"GammaAndBack", {F::Gamma, F::Result, F::End}, "ERAR"},
                    FlowCase{
                        "GammaStaysUntilEscape", {F::Gamma, F::Gamma, F::Result, F::End}, "ERAAR"},
                    FlowCase{"ChartEscapeBack", {F::GainChart, F::Result, F::End}, "ERGR"},
                    FlowCase{"ChartOtherKeyEnds", {F::GainChart, F::End}, "ERG"},
                    FlowCase{"NewCalculation", {F::Entry, F::End}, "ERER"},
                    FlowCase{"LongRoad",
                             {F::Gamma, F::Result, F::GainChart, F::Result, F::Entry, F::End},
                             "ERARGRER"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ScreenFlow, ResultAndGammaGetTheKeptValuesAndANewEntryReplacesThem) {
    FlowScript s{{F::Gamma, F::Result, F::Entry, F::End}, 0, "", {}, 0};
    script = &s;
    ScreenFlow::run(kScreens);
    const std::vector<float> expected = {145, 1, 145, 145, 1, 290, 2};
    EXPECT_EQ(s.resultArguments, expected);
}

}  // namespace

}  // namespace yagi
