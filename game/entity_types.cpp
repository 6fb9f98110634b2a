// Every entity type of the game, one line each, with the types it is a kind of. The scene loader
// finds the types that level files name here, and so does a reader.
#include "../frontend/title_card.hpp"
#include "../runtime/runtime.hpp"
#include "game.hpp"
#include "level_controller.hpp"

namespace game {

void register_entity_types(rt::TypeRegistry& t) {
    // Categories: types without code of their own that others are kinds of.
    t.add<rt::Terrain>("solid").sized();             // blocks movement
    t.add<rt::Terrain>("oneway", {"solid"}).sized(); // stood on from above, passed from below and the sides
    t.add("block", {"solid"});                       // bumpable from below
    t.add("npc");                                    // ground enemies
    t.add("npc_ptak");                               // flying enemies
    t.add("kolce");                                  // spikes
    t.add("player");                                 // the hero
    t.add("falcino", {"player"});                    // the shooting hero
    t.add("bullet");
    t.add("charged", {"bullet"});

    // Game flow.
    t.add<LevelController>("control");

    // Front end.
    t.add<TitleCard>("title_card").pointer();
}

} // namespace game
