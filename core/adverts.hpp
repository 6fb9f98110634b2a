#pragma once
// The advertising service's placement value: every interstitial the game asks for (after a death,
// at a goal, from the front end's `show_advert`) is shown at this one placement.
namespace game {

inline constexpr int advert_placement = 117;

} // namespace game
