#pragma once
// A simple title screen until the menus arrive: the game's name and how to begin. Space, enter, a
// pad's face button or a tap goes on to the next scene.
#include "../core/actor.hpp"

namespace game {

class TitleCard : public Actor {
public:
    void on_create() override;
    void on_step() override;
    void on_tap() override { runtime().next_scene(); }
    void on_draw() override;

private:
    double blink_ = 0;
};

} // namespace game
