#pragma once
// The spring: it rests compressed on its first frame; a hero touching it is thrown up (the hero
// decides how far) and sets the spring going, which plays its animation once and rests again.
#include "../core/actor.hpp"

namespace game {

class Spring : public Actor {
public:
    static constexpr double bounce_speed = 0.5;  // animation frames per game frame while it springs

    void on_create() override;
    void on_animation_end() override;
};

} // namespace game
