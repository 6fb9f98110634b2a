#pragma once
// The base of the game's entity types: the runtime's entity with the game around it. Every
// subsystem reaches the game-wide record, the settings and the resolved type ids through here,
// never through the game object itself, so the subsystems sit below the game's root.
#include <string>

#include "../runtime/entity.hpp"
#include "../runtime/runtime.hpp"
#include "game_state.hpp"
#include "settings.hpp"
#include "type_ids.hpp"

namespace game {

// What the game gives its entities; the game's root implements it.
class GameHost : public rt::Host {
public:
    virtual GameState& state() = 0;
    virtual const Settings& settings() const = 0;
    virtual const TypeIds& ids() const = 0;
    // The number of the last scene of the scene order: the scenes after it (a gallery for the
    // designers) are outside the order, and going to the next scene never enters them.
    virtual int last_scene_in_order() const = 0;
};

class Actor : public rt::Entity {
public:
    GameHost& game() const { return static_cast<GameHost&>(runtime().host()); }
    GameState& gs() const { return game().state(); }
    const TypeIds& ids() const { return game().ids(); }
    void play(const std::string& sound, int priority = 10, bool loop = false) const {
        runtime().audio().play(sound, priority, loop);
    }
};

} // namespace game
