#pragma once
// What a dead enemy leaves where it died, showing the dead image the enemy gives it right after
// the spawn: a squashed body that lies there a moment, or a body that pops up and falls out of
// sight through everything. (The shells an enemy may leave are walkers of their own.)
#include "../core/actor.hpp"

namespace game {

// `dolny_zgniec_death`: lies still for a moment, then is gone.
class SquashedRemains : public Actor {
public:
    // Timer ids.
    static constexpr int vanish_timer = 0;
    static constexpr int lie_frames = 25;

    void on_create() override;
    void on_timer(int id) override;
};

// `npc_death`: jumps up, slows, and falls through the ground out of the view.
class FallingRemains : public Actor {
public:
    static constexpr double pop_speed = -3;    // pixels per frame, upward
    static constexpr double fall_gravity = 0.2;
    static constexpr double gone_below = 100;  // pixels under the view's bottom or the scene's

    void on_create() override;
    void on_step() override;
};

} // namespace game
