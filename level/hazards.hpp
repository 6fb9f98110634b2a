#pragma once
// Spikes (`kolce`, and `kolce_hd` for the high-resolution levels): a hero touching them takes a
// hit. They have no code of their own beyond their look; the hero's step decides the harm.
#include "../core/actor.hpp"

namespace game {

class Spikes : public Actor {
public:
    void on_create() override;
    bool traced() const override { return false; }
};

} // namespace game
