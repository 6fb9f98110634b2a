#pragma once
// The game-wide record: alive for the whole run, kept across every change of scene, cleared only
// when the game restarts.
#include <array>

namespace rt {
class TraceWriter;
}

namespace game {

inline constexpr int level_count = 175;

struct GameState {
    double player = 0;      // chosen hero, 1 to 8 (8 is the shooting hero)
    double hdgraphics = 0;  // 1 = high-resolution scale, 0 = low-resolution
    double apples = 0;      // fire ammunition
    double coins = 0;       // coins toward the next extra life
    double gamepad = 0;     // pad in use, 0 to 3, or 4 for none
    double sounds = 0;      // 1 = the player switched sound off
    double score = 0;
    double lives = 0;
    std::array<double, level_count + 1> unlocked{};  // unlocked[n] for level n, 1 to 175

    void clear() { *this = GameState{}; }
    void trace(rt::TraceWriter& out) const;
};

} // namespace game
