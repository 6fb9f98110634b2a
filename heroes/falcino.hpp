#pragma once
// The shooting hero `falcino` (hero 8): a kind of `player` with hero 1's physics, looks and a mask
// of its own, and no roster row. It plays by the hero's step handler with its own rules row:
// unlimited small shots, a silent stomp, no meeting with flyers, shells or hazards, the scene's
// edge as its left bound and no fading while hurt. It brings on-screen keys of its own, blinks
// while hurt and shows a life bar instead of hearts.
#include "player.hpp"

namespace game {

class Falcino : public Player {
public:
    Falcino();

    void on_create() override;
    void on_draw() override;

private:
    rt::SpriteId spr_lifebar_ = rt::no_sprite;
};

} // namespace game
