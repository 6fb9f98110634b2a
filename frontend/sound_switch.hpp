#pragma once
// `dzwiek_on`: the sound switch. A tap turns every sound of the game off (master gain 0) or on
// again (gain 1), for all scenes, and the switch shows which: `spr_dzwiek_on` while `sounds` is 0,
// `spr_dzwiek_off` while it is 1. The coin it plays as it switches is heard only when switching on.
#include "../core/actor.hpp"

namespace game {

class SoundSwitch : public Actor {
public:
    void on_create() override;
    void on_tap() override;
    void on_step() override;

private:
    rt::SpriteId on_image_ = rt::no_sprite, off_image_ = rt::no_sprite;
};

} // namespace game
