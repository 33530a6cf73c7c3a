#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/antenna.h"
#include "check/best_gain.h"
#include "check/boom_correction.h"
#include "check/conductor_loss.h"
#include "check/figures.h"
#include "check/ground.h"
#include "check/ground_lobes.h"
#include "check/nec_deck.h"
#include "check/nec_output.h"
#include "check/solved_sweep.h"
#include "check/solver_run.h"
#include "designer/yagi_design.h"

namespace yagi {

// The default element diameter, sweep half-width and number of swept frequencies.
inline constexpr double kDefaultDiameterMm = 10;
inline constexpr double kDefaultSweepPercent = 10;
inline constexpr int kDefaultPoints = 41;

// What one check is asked: the design's inputs as the entry screen stores them, the element
// diameter and the sweep around the design frequency.
struct CheckRequest {
    float frequencyMhz = 0;
    float directorCount = 0;
    double diameterMm = kDefaultDiameterMm;
    double sweepPercent = kDefaultSweepPercent;
    int points = kDefaultPoints;
    Material material = Material::Aluminium;  // the conductivity load on every wire
    std::optional<GroundSpec> ground;         // over real ground at a height; none: free space
    BoomSpec boom;                            // a metal boom (diameter 0: none given)
};

// The design and its deck, or why it cannot be modelled.
struct PreparedCheck {
    YagiDesign design;
    Antenna antenna;
    Sweep sweep;
    Deck deck;
    std::string loadCards;  // the deck's load cards: the wires' loss (empty: perfect conductors)
    // Over ground: the deck of the elevation cut that finds the main lobe, and its step.
    Deck elevationDeck;
    double elevationStepDeg = 0;
    std::string error;
};

PreparedCheck prepareCheck(const CheckRequest& request);

// Over ground: two more solver runs, the elevation cut that finds every swept frequency's main
// lobe and the azimuth cut at each lobe's elevation. Their figures replace those that free space
// takes at the horizon (applyGroundRuns), and the sweep's summary is made again.
struct GroundRuns {
    SolverRun run;          // the run that failed (its status not Ok), or the last, Ok
    std::string readError;  // why an output cannot be read (empty when fine)
    ElevationCuts cuts;
    std::vector<MainLobe> lobes;     // each swept frequency's main lobe
    std::vector<double> elevations;  // and its elevation
    AzimuthCuts azimuth;
};
GroundRuns solveGroundRuns(const PreparedCheck& prepared, const SolverOptions& options);
void applyGroundRuns(Analysis& analysis, const GroundRuns& ground, double elevationStepDeg);

// One whole check: the deck, the solver (over ground with its two more runs), the analysis and
// the best gain search; the runs that need none of each other's figures side by side.
struct CheckOutcome {
    PreparedCheck prepared;
    SolverRun run;
    Analysis analysis;
    BestGainSearch bestGain;  // the search of its own (check/best_gain.h)
};

CheckOutcome runCheck(const CheckRequest& request, const SolverOptions& options);
// The solver and the analysis of a prepared check (nothing when it holds an error).
CheckOutcome solveCheck(PreparedCheck prepared, const SolverOptions& options);

}  // namespace yagi
