#pragma once
// The solver: a beam search over short patterns of the player's input (run, short and long jumps,
// air jumps, waiting, stepping back) on snapshots of the real game, scored by progress toward
// the level's end. What it finds it plays once more from the start on a fresh game before it
// calls the level finished, and gives as a replay.
#include <string>
#include <vector>

#include "runtime/replay.hpp"
#include "session.hpp"

namespace levels {

struct SolveOptions {
    int beam = 40;                    // states kept from one step to the next
    long long budget = 40'000'000;    // frames simulated at most
    int patience = 90;                // steps without getting further before it gives up
    long long longest = 5 * 60 * 60;  // frames a finished run may take at most (five minutes)
    bool allow_hurt = false;          // a run may lose hearts (by default a level must be finishable unhurt)
    int hero = level_hero;
    bool verbose = false;
};

struct SolveResult {
    bool finished = false;
    rt::Replay replay;
    long long simulated = 0;  // frames the search ran
    long long frames = 0;     // of the replay
    double best_x = 0;        // how far the search came
    double seconds = 0;
    std::string why;          // what stopped it, when it did not finish
};

// Solves `scene` on the game of `asset_dir`.
SolveResult solve(const std::string& asset_dir, const std::string& scene, const SolveOptions& options);

// Where the hero stood in every frame of a replay, for the pictures.
std::vector<std::pair<double, double>> hero_path(const std::string& asset_dir, const rt::Replay& replay);

} // namespace levels
