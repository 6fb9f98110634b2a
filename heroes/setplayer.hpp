#pragma once
// `setplayer` marks where a level's hero starts: it puts the chosen hero there and goes away.
#include "../core/actor.hpp"

namespace game {

class SetPlayer : public Actor {
public:
    void on_create() override;
};

} // namespace game
