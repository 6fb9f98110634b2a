#pragma once
// Draw depths: larger is drawn earlier, further back. Everything else stands at 0.
namespace game::depth {

inline constexpr double wipe = -1000000;      // over everything
inline constexpr double controller = -900000; // the display and pause screen, under the wipes
inline constexpr double title = -100;
inline constexpr double effect = -10;         // sparks, coin effects and brick pieces over the level
inline constexpr double backdrop = 1000000;   // behind every tile layer
// Pipe plants: behind the tile layers (drawn from 10000 down), so the pipe's tiles cover the part
// of a plant still inside it, and in front of the backdrops.
inline constexpr double plant = 100000;
inline constexpr double pet = -1;             // over the hero, so a pet put back at the hero stays in sight

} // namespace game::depth
