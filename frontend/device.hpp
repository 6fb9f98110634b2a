#pragma once
// Single-purpose entities that set up the device or watch one key, each doing its whole job in
// one handler. Which scene holds them is scene data; the title holds them all.
#include "../core/actor.hpp"

namespace game {

// `double_click_off`: two quick taps are two presses and nothing else.
class DoubleClickOff : public Actor {
public:
    void on_create() override;
};

// `surface_off`: the game draws straight into the window, with no drawing surface between.
class SurfaceOff : public Actor {
public:
    void on_create() override;
};

// `exit_game`: backspace ends the game wherever one stands.
class ExitGame : public Actor {
public:
    void on_step() override;
};

} // namespace game
