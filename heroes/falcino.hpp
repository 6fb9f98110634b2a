#pragma once
// The shooting hero `falcino` (hero 8): a kind of `player` with hero 1's physics, looks and a mask
// of its own, and no roster row. Until its own rules of play arrive it moves and meets the world
// as the hero does.
#include "player.hpp"

namespace game {

class Falcino : public Player {
public:
    void on_create() override;
};

} // namespace game
