#include "check/stacking.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "check/nec_deck.h"
#include "check/side_by_side.h"
#include "check/units.h"

namespace yagi {

namespace {

bool readTag(const std::string& text, int& tag) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || value != std::floor(value)) return false;
    tag = static_cast<int>(value);
    return true;
}

// A source or load card with its tag (the second field) moved on by shift.
std::optional<std::string> withTagMoved(const std::string& card, int shift) {
    std::vector<std::string> f = cardFields(card);
    int tag = 0;
    if (f.size() < 2 || !readTag(f[1], tag) || tag == 0) return std::nullopt;
    f[1] = std::to_string(tag + shift);
    std::string text = cardKind(card);
    for (const std::string& field : f) text += " " + field;
    return text;
}

}  // namespace

double stackingDistanceM(double wavelengthM, double beamwidthDeg) {
    return wavelengthM / (2 * std::sin(beamwidthDeg / 2 * kPi / 180));
}

std::vector<Point> inARow(int count, double distanceM, Point direction) {
    std::vector<Point> offsets;
    for (int k = 0; k < count; ++k) {
        const double at = (k - (count - 1) / 2.0) * distanceM;
        offsets.push_back({direction.x * at, direction.y * at, direction.z * at});
    }
    return offsets;
}

std::string stackedDeck(const std::string& deck, const std::vector<Point>& offsets) {
    const std::vector<std::string> cards = deckCards(deck);
    const int shift = highestTag(cards);
    std::vector<std::string> out;
    for (const std::string& card : cards) {
        const std::string kind = cardKind(card);
        if (const auto wire = readWire(card)) {
            for (std::size_t k = 0; k < offsets.size(); ++k) {
                WireCard w = *wire;
                const Point& o = offsets[k];
                w.tag += static_cast<int>(k) * shift;
                w.from = {w.from.x + o.x, w.from.y + o.y, w.from.z + o.z};
                w.to = {w.to.x + o.x, w.to.y + o.y, w.to.z + o.z};
                out.push_back(wireCardText(w));
            }
        } else if (kind == "EX" || kind == "LD") {
            const bool tagged = withTagMoved(card, 0).has_value();
            if (!tagged) {
                out.push_back(card);
                continue;
            }
            for (std::size_t k = 0; k < offsets.size(); ++k)
                out.push_back(*withTagMoved(card, static_cast<int>(k) * shift));
        } else {
            out.push_back(card);
        }
    }
    return deckText(out);
}

StackOutcome runStack(int antennas, const PreparedCheck& prepared, const Analysis& analysis,
                      const SolverOptions& options) {
    StackOutcome out;
    out.failedRun.status = SolverStatus::Ok;
    StackResult& s = out.result;
    s.antennas = antennas;
    s.singleGainDbi = analysis.atDesign.gainDbi;
    const Figures& f = analysis.atDesign;
    if (!f.beamwidthEDeg || !f.beamwidthHDeg) {
        s.why =
            "the pattern does not fall 3 dB in both planes, so the stacking distance is not "
            "defined";
        return out;
    }
    const double mhz = f.mhz;
    const double wavelength = kLightMetresMhz / mhz;
    s.distanceEM = stackingDistanceM(wavelength, *f.beamwidthEDeg);
    s.distanceHM = stackingDistanceM(wavelength, *f.beamwidthHDeg);
    const std::string single = atOneFrequency(prepared.deck.text, mhz);
    // Elements along y, the boom along x, up is z. The stacks need none of each other's
    // figures: side by side where there are the cores, each with its own outcome.
    std::vector<std::vector<Point>> stacks = {inARow(antennas, s.distanceEM, {0, 1, 0}),
                                              inARow(antennas, s.distanceHM, {0, 0, 1})};
    if (antennas == 4) {
        const double de = s.distanceEM / 2;
        const double dh = s.distanceHM / 2;
        stacks.push_back({{0, -de, -dh}, {0, de, -dh}, {0, -de, dh}, {0, de, dh}});
    }
    struct Solved {
        std::optional<Figures> figures;
        SolverRun failedRun;
        std::string error;
    };
    std::vector<Solved> solved(stacks.size());
    std::vector<std::function<void()>> tasks;
    for (std::size_t i = 0; i < stacks.size(); ++i)
        tasks.emplace_back([&, i] {
            solved[i].figures = solveAtOneFrequency(stackedDeck(single, stacks[i]), mhz, options,
                                                    solved[i].failedRun, solved[i].error);
        });
    runSideBySide(tasks);
    // The first stack that failed, in the order E plane, H plane, the box.
    for (Solved& one : solved) {
        ++s.solverRuns;
        if (one.figures) continue;
        if (!one.error.empty())
            out.error = std::move(one.error);
        else
            out.failedRun = std::move(one.failedRun);
        return out;
    }
    s.gainEDbi = solved[0].figures->gainDbi;
    s.gainHDbi = solved[1].figures->gainDbi;
    if (antennas == 4) s.gainBoxDbi = solved[2].figures->gainDbi;
    s.solved = true;
    return out;
}

}  // namespace yagi
