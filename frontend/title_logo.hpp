#pragma once
// `title_logo`: the game's name over the title screen, floating gently up and down.
#include "../core/actor.hpp"

namespace game {

class TitleLogo : public Actor {
public:
    static constexpr double float_height = 2;   // pixels above and below its place
    static constexpr double float_period = 180;  // frames for one rise and fall

    void on_create() override;
    void on_step() override;
    void on_draw() override;

private:
    double phase_ = 0;  // frames into the float
};

} // namespace game
