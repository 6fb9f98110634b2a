// The pipe plants, one row each. The three after the first are kinds of `red_rura`, so the one
// hazard rule of the hero that names it hurts on all four: each of them looks as dangerous.
#include <array>

#include "plant.hpp"

namespace game {

namespace {

constexpr std::string_view hurts_like = "red_rura";

constexpr std::array rows{
    PlantSettings{.type = "red_rura", .kind_of = "", .sprite = "spr_red_rura"},
    PlantSettings{.type = "snowman_rura", .kind_of = hurts_like, .sprite = "spr_snowman_rura"},
    PlantSettings{.type = "roslina", .kind_of = hurts_like, .sprite = "spr_roslina"},
    PlantSettings{.type = "snowman_dwa", .kind_of = hurts_like, .sprite = "spr_snowman_dwa"},
};

} // namespace

std::span<const PlantSettings> plant_rows() { return rows; }

} // namespace game
