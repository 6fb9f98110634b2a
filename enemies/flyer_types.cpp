// The flying types, one row each. The two patrols of a look share its images, the dead one too;
// the fish has no vertical twin.
#include <array>

#include "flyer.hpp"

namespace game {

namespace {

using F = FlyerFamily;

// The array takes its length from the list, so a new flyer needs only a new row; each entry must
// spell out `FlyerSettings`, because the element type is deduced from the entries. The family has
// its own field since the names follow no single pattern: the direction comes last in
// `bee_vertical`, first in `vertical_bat` and in the middle of `zima_vertical_ptak`. Fields within
// a row must stay in the order the struct declares them, or the designated initializers do not
// compile.
constexpr std::array rows{
    FlyerSettings{.type = "bluebird_vertical", .family = F::vertical, .sprite = "spr_bluebird",
                  .sprite_dead = "spr_bluebird_dead"},
    FlyerSettings{.type = "bluebird_horizontal", .family = F::horizontal, .sprite = "spr_bluebird",
                  .sprite_dead = "spr_bluebird_dead"},
    FlyerSettings{.type = "strzalka_vertical", .family = F::vertical, .sprite = "spr_strzalka",
                  .sprite_dead = "spr_strzalka_dead"},
    FlyerSettings{.type = "strzalka_horizontal", .family = F::horizontal, .sprite = "spr_strzalka",
                  .sprite_dead = "spr_strzalka_dead"},
    FlyerSettings{.type = "ptero_vertical", .family = F::vertical, .sprite = "spr_ptero",
                  .sprite_dead = "spr_ptero_dead"},
    FlyerSettings{.type = "ptero_horizontal", .family = F::horizontal, .sprite = "spr_ptero",
                  .sprite_dead = "spr_ptero_dead"},
    FlyerSettings{.type = "bee_vertical", .family = F::vertical, .sprite = "spr_bee", .sprite_dead = "spr_bee_dead"},
    FlyerSettings{.type = "bee_horizontal", .family = F::horizontal, .sprite = "spr_bee",
                  .sprite_dead = "spr_bee_dead"},
    FlyerSettings{.type = "zima_vertical_ptak", .family = F::vertical, .sprite = "spr_zima_ptak",
                  .sprite_dead = "spr_zima_ptak_dead"},
    FlyerSettings{.type = "zima_horizontal_ptak", .family = F::horizontal, .sprite = "spr_zima_ptak",
                  .sprite_dead = "spr_zima_ptak_dead"},
    FlyerSettings{.type = "vertical_bat", .family = F::vertical, .sprite = "spr_bat", .sprite_dead = "spr_bat_dead"},
    FlyerSettings{.type = "horizontal_bat", .family = F::horizontal, .sprite = "spr_bat",
                  .sprite_dead = "spr_bat_dead"},
    FlyerSettings{.type = "ryba_horizontal", .family = F::horizontal, .sprite = "spr_ryba",
                  .sprite_dead = "spr_ryba_dead"},
};

} // namespace

// Hands out a view, not a copy: the table is a compile-time constant with static storage, so
// pointers to its rows stay valid for the whole run, and the call works even while other files'
// globals are still being initialized. The array has internal linkage, which makes this function
// the way in from other files.
std::span<const FlyerSettings> flyer_rows() { return rows; }

} // namespace game
