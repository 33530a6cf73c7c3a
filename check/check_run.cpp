#include "check/check_run.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "check/pattern_blocks.h"
#include "check/side_by_side.h"

namespace yagi {

PreparedCheck prepareCheck(const CheckRequest& request) {
    PreparedCheck p;
    const DesignOutcome outcome = computeDesign(request.frequencyMhz, request.directorCount);
    p.design = outcome.design;
    if (outcome.fault) {
        p.error = "the design of " + std::to_string(request.frequencyMhz) +
                  " MHz overflows at step " + std::to_string(static_cast<int>(outcome.fault->step));
        return p;
    }
    p.antenna = antennaFromDesign(p.design, request.diameterMm / 1000);
    p.sweep = sweepAround(p.design.frequencyMhz, request.sweepPercent, request.points);
    char comment[96];
    std::snprintf(comment, sizeof comment, "yagi design: %g MHz, %d elements, %g mm elements",
                  static_cast<double>(p.design.frequencyMhz),
                  static_cast<int>(p.antenna.elements.size()), request.diameterMm);
    DeckSurroundings surroundings;
    surroundings.loadCards = conductivityCard(request.material);
    p.loadCards = surroundings.loadCards;
    const double shortestWavelengthM = kLightMetresMhz / highestMhz(p.sweep);
    if (request.ground) {
        if (auto refusal =
                heightRefusal(request.ground->heightM, shortestWavelengthM, p.antenna.diameterM)) {
            p.error = *refusal;
            return p;
        }
        p.antenna.heightM = request.ground->heightM;
        surroundings.groundCard = groundCard(request.ground->kind);
    }
    if (auto refusal = boomRefusal(request.boom, p.design.frequencyMhz, request.diameterMm)) {
        p.error = *refusal;
        return p;
    }
    DeckOutcome deck = writeDeck(p.antenna, p.sweep, comment, surroundings);
    p.deck = std::move(deck.deck);
    p.error = std::move(deck.error);
    if (p.error.empty() && request.ground) {
        p.elevationStepDeg = elevationStepDeg(request.ground->heightM, shortestWavelengthM);
        surroundings.patternCard = elevationPatternCard(p.elevationStepDeg);
        p.elevationDeck = writeDeck(p.antenna, p.sweep, comment, surroundings).deck;
    }
    return p;
}

GroundRuns solveGroundRuns(const PreparedCheck& prepared, const SolverOptions& options) {
    GroundRuns out;
    const auto points = static_cast<std::size_t>(prepared.sweep.points);
    SolverOptions quiet = options;
    quiet.progress = false;
    PatternBlockReader elevationReader(elevationRows(prepared.elevationStepDeg), points);
    out.run = runSolver(prepared.elevationDeck.text, quiet,
                        [&](std::string_view line) { elevationReader.line(line); });
    if (out.run.status != SolverStatus::Ok) return out;
    PatternBlocks elevationBlocks = elevationReader.finish();
    if (!elevationBlocks.error.empty())
        elevationBlocks.error = "the elevation run's " + elevationBlocks.error;
    out.cuts = elevationCutsOf(std::move(elevationBlocks), prepared.elevationStepDeg,
                               prepared.sweep.points);
    if (!out.cuts.error.empty()) {
        out.readError = out.cuts.error;
        return out;
    }
    for (const ElevationCut& cut : out.cuts.cuts) {
        out.lobes.push_back(mainLobeOf(cut, prepared.elevationStepDeg));
        out.elevations.push_back(out.lobes.back().elevationDeg);
    }
    // The same deck up to its frequency card, then a frequency and a pattern card for each.
    const std::string& deck = prepared.elevationDeck.text;
    const std::string azimuthDeck = deck.substr(0, deck.find("\nFR ") + 1) +
                                    azimuthCards(prepared.sweep, out.elevations) + "EN\n";
    PatternBlockReader azimuthReader(kAzimuthRows, points);
    out.run =
        runSolver(azimuthDeck, quiet, [&](std::string_view line) { azimuthReader.line(line); });
    if (out.run.status != SolverStatus::Ok) return out;
    PatternBlocks azimuthBlocks = azimuthReader.finish();
    if (!azimuthBlocks.error.empty())
        azimuthBlocks.error = "the azimuth run's " + azimuthBlocks.error;
    out.azimuth = azimuthCutsOf(std::move(azimuthBlocks), prepared.sweep.points);
    if (!out.azimuth.error.empty()) out.readError = out.azimuth.error;
    return out;
}

void applyGroundRuns(Analysis& analysis, const GroundRuns& ground, double elevationStepDeg) {
    for (std::size_t i = 0; i < analysis.sweep.size(); ++i)
        analysis.sweep[i] =
            figuresOverGround(analysis.sweep[i], ground.azimuth.cuts[i], ground.lobes[i]);
    const auto design = static_cast<std::size_t>(analysis.designIndex);
    analysis.atDesign = analysis.sweep[design];
    analysis.summary = summarise(analysis.sweep, analysis.designIndex);
    analysis.groundCuts = groundCutsOf(ground.azimuth.cuts[design], ground.cuts.cuts[design],
                                       elevationStepDeg, ground.elevations[design]);
}

CheckOutcome runCheck(const CheckRequest& request, const SolverOptions& options) {
    return solveCheck(prepareCheck(request), options);
}

CheckOutcome solveCheck(PreparedCheck prepared, const SolverOptions& options) {
    CheckOutcome out;
    out.prepared = std::move(prepared);
    if (!out.prepared.error.empty()) return out;
    const PreparedCheck& p = out.prepared;
    const bool overGround = !p.elevationDeck.text.empty();

    // The sweep, the two runs over ground and the best gain search need none of each other's
    // figures: side by side where there are the cores. The best gain from a search of its own,
    // whatever the sweep: in free space, with the wires' loss.
    SolvedDeck solved;
    GroundRuns ground;
    std::vector<std::function<void()>> tasks;
    tasks.emplace_back([&] { solved = solveDeck(p.deck.text, p.sweep, options); });
    if (overGround) tasks.emplace_back([&] { ground = solveGroundRuns(p, options); });
    tasks.emplace_back([&] {
        out.bestGain = searchBestGain(p.antenna, p.design.frequencyMhz, options, p.loadCards);
    });
    runSideBySide(tasks);

    // The first failure in the order the runs are reported: the sweep, over ground, the search.
    out.run = std::move(solved.run);
    out.analysis = std::move(solved.analysis);
    if (out.run.status != SolverStatus::Ok || !out.analysis.error.empty()) return out;
    if (overGround) {
        if (ground.run.status != SolverStatus::Ok) {
            out.run = std::move(ground.run);
            return out;
        }
        if (!ground.readError.empty()) {
            out.analysis.error = ground.readError;
            return out;
        }
        applyGroundRuns(out.analysis, ground, p.elevationStepDeg);
    }
    // Over ground the summary keeps the sweep's best gain, from the figures at the main lobe
    // (the search's forward direction lies along the ground, where the field vanishes);
    // --centre still takes the search's frequency.
    if (out.bestGain.run.status != SolverStatus::Ok) {
        out.run = out.bestGain.run;
    } else if (!out.bestGain.error.empty()) {
        out.analysis.error = "the best gain search: " + out.bestGain.error;
    } else if (!overGround) {
        const BestGainSearch& best = out.bestGain;
        SweepSummary& s = out.analysis.summary;
        s.bestGainMhz = best.mhz;
        s.bestGainDbi = best.dbi;
        s.bestGainAtEdge = best.atEdge;
        s.bestGainSearchedMhz = {best.lowMhz, best.highMhz};
        s.bestGainOverDesignDb = best.overDesignDb;
    }
    return out;
}

}  // namespace yagi
