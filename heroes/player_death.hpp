#pragma once
// The dead hero `player_death`: the hero's dead image jumps up and falls off the screen through
// everything. A while later it closes the picture and asks for an advert, and later still it takes
// a life and restarts the level. With no lives left it just restarts: there is no game over.
#include "../core/actor.hpp"

namespace game {

class PlayerDeath : public Actor {
public:
    // Timer ids and their delays, in frames from the death.
    static constexpr int cover_timer = 0;  // the cover wipe and the advert
    static constexpr int cover_frames = 60;
    static constexpr int restart_timer = 1;  // a life taken, the level restarted
    static constexpr int restart_frames = 150;

    static constexpr int advert_placement = 117;

    void on_create() override;
    void on_timer(int id) override;
};

} // namespace game
