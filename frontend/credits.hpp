#pragma once
// `draw_kredyty`: the credits screen's text, over the entity's own picture. Three lines in
// `font_kredyty`, white, at scene position (150, 100): the two pieces of music and the jump sound,
// each "title by author at site". All three are the team's own, rendered by the game's own
// synthesizer.
#include "../core/actor.hpp"

namespace game {

class CreditsText : public Actor {
public:
    static constexpr double text_x = 150, text_y = 100;  // scene pixels

    void on_create() override;
    void on_draw() override;

private:
    rt::SpriteId font_ = rt::no_sprite;
};

} // namespace game
