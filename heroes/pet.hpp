#pragma once
// The pet `pet`: a companion placed in a level that follows the hero on foot. It takes its run
// and jump input from where the hero is instead of from keys: it jumps at gaps and walls without
// a sound, jumps whenever the hero rises, bumps blocks from below and is thrown by a block bumped
// under it. Falling out of the level, or pressed against a wall too long, it is put back at the
// hero. It never harms nor is harmed. It wears hero 5's images and leaves its drawing to the
// runtime.
//
// Its own terrain rules, simpler than the hero's: braking by a fixed step instead of friction,
// one-way platforms block it from every side, and it lands only while falling. Its `dir` is -1
// (left) or 1 (right), and `gotodir` is the way it walks.
#include "../core/actor.hpp"
#include "../core/run_jump_body.hpp"

namespace game {

class Pet : public Actor, public RunJumpBody {
public:
    double contpatience = 0;  // frames spent falling against a wall, over its whole life
    double death = 0;         // 1 = fell out of the level and waits for a hero to be put back at

    void on_create() override;
    void on_step() override;
    void trace(rt::TraceWriter& out) const override;
};

} // namespace game
