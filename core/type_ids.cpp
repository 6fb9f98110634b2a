/*
 * Fills a TypeIds from a table that pairs each name with the member receiving its id, one registry
 * lookup per row.
 */
#include "type_ids.hpp"

namespace game {

TypeIds TypeIds::resolve(const rt::TypeRegistry& types) {
    TypeIds ids;
    struct Name {
        const char* name;
        rt::TypeId TypeIds::*id;
    };
    // A new member of TypeIds needs a row here; without one it still compiles and silently stays
    // at no_type.
    static constexpr Name names[] = {
        {"solid", &TypeIds::solid},
        {"oneway", &TypeIds::oneway},
        {"block", &TypeIds::block},
        {"npc", &TypeIds::npc},
        {"npc_ptak", &TypeIds::npc_ptak},
        {"kolce", &TypeIds::kolce},
        {"red_rura", &TypeIds::red_rura},
        {"skorupiak_death", &TypeIds::skorupiak_death},
        {"pancernik_death", &TypeIds::pancernik_death},
        {"npc_death", &TypeIds::npc_death},
        {"strzalka_obrot", &TypeIds::strzalka_obrot},
        {"bullet", &TypeIds::bullet},
        {"page_control", &TypeIds::page_control},
        {"charged", &TypeIds::charged},
        {"player", &TypeIds::player},
        {"falcino", &TypeIds::falcino},
        {"player_death", &TypeIds::player_death},
        {"control", &TypeIds::control},
        {"fadeout", &TypeIds::fadeout},
        {"fadein", &TypeIds::fadein},
        {"spring", &TypeIds::spring},
        {"sparks", &TypeIds::sparks},
        {"horizontal_192", &TypeIds::horizontal_192},
        {"vertical_192", &TypeIds::vertical_192},
        {"movingp", &TypeIds::movingp},
        {"muzyka", &TypeIds::muzyka},
    };
    // The row's member pointer picks the field to write, so the row "solid" sets ids.solid. A
    // lookup that throws leaves the function here, so the caller never gets a half-filled result.
    for (const auto& n : names) ids.*n.id = types.id(n.name);
    return ids;
}

} // namespace game
