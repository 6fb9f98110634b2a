#pragma once
// The level controller `control`: one per level scene. It resets the level's counters when a
// level is entered, and it is the one entity that outlives a restart of its scene, so lives,
// score, coins and a pending reveal request carry over a death.
#include "game.hpp"

namespace game {

class LevelController : public Actor {
public:
    double ingame = 0;  // 1 while a level is played; the level's start code sets it
    double pause = 0;
    double fadein = 0;  // 1 asks for a reveal wipe

    void on_create() override;
    void trace(rt::TraceWriter& out) const override;
};

} // namespace game
