#pragma once
// `muzyka`: starts the music when its scene starts, looping, and switches the sound on in the
// game state. A level designer may name another piece with the `track` property.
#include "../core/actor.hpp"

namespace game {

class Music : public Actor {
public:
    static constexpr const char* default_track = "snd_muzyka_zima";
    void on_create() override;
    void apply_properties(const rt::Properties& p) override;

private:
    void start(const std::string& track);
    std::string playing_ = default_track;
};

} // namespace game
