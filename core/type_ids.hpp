#pragma once
// The entity types and categories that the game's code asks for, resolved from their names once
// when the game starts, so no handler looks a name up while it plays. A name here that no type
// carries stops the start with that name.
#include "../runtime/types.hpp"

namespace game {

struct TypeIds {
    // Categories.
    rt::TypeId solid = rt::no_type, oneway = rt::no_type, block = rt::no_type;
    rt::TypeId npc = rt::no_type, npc_ptak = rt::no_type, kolce = rt::no_type, red_rura = rt::no_type;
    rt::TypeId bullet = rt::no_type, charged = rt::no_type;  // the shots, which others react to
    rt::TypeId page_control = rt::no_type;  // what a level-select page's highlight can land on
    // Types.
    rt::TypeId skorupiak_death = rt::no_type, pancernik_death = rt::no_type;  // the shells
    rt::TypeId npc_death = rt::no_type;       // the falling body that flyers and plants leave
    rt::TypeId strzalka_obrot = rt::no_type;  // the flyers' turn marker
    rt::TypeId player = rt::no_type, falcino = rt::no_type, player_death = rt::no_type;
    rt::TypeId control = rt::no_type, fadeout = rt::no_type, fadein = rt::no_type;
    rt::TypeId spring = rt::no_type, sparks = rt::no_type;
    rt::TypeId horizontal_192 = rt::no_type, vertical_192 = rt::no_type, movingp = rt::no_type;
    rt::TypeId muzyka = rt::no_type;

    // Throws std::out_of_range naming the first name that no registered type carries.
    static TypeIds resolve(const rt::TypeRegistry& types);
};

} // namespace game
