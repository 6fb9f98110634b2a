#pragma once
// `muzyka`: starts the music when its scene starts, looping. A level designer may name another
// piece with the `track` property. A scene entered again starts its piece afresh, never a second
// copy over the first. The player's sound switch stands: after the sound was switched off, the
// piece starts silently and is heard once the sound is switched on again.
#include "../core/actor.hpp"

namespace game {

class Music : public Actor {
public:
    static constexpr const char* default_track = "snd_muzyka_zima";
    void on_create() override;
    void apply_properties(const rt::Properties& p) override;
    // Starts the piece again from its beginning (after a scene-start code silenced everything).
    void restart() { start(playing_); }

private:
    void start(const std::string& track);
    std::string playing_ = default_track;
};

} // namespace game
