// The backdrops: the layers of each world's parallax backdrop, and the seven still pictures.
#include <array>

#include "backdrops.hpp"

namespace game {

namespace {

// World 1 is the green land, then sugar, city, beach, winter, cave and the wild west, as the
// tilesets of the worlds go.
constexpr std::array worlds{
    ParallaxWorld{.far = "bg_zielone_far", .middle = "bg_zielone_middle", .near = "bg_zielone_near"},
    ParallaxWorld{.far = "bg_cukier_far", .middle = "bg_cukier_middle", .near = "bg_cukier_near"},
    ParallaxWorld{.far = "bg_miasto_far", .middle = "bg_miasto_middle", .near = "bg_miasto_near"},
    ParallaxWorld{.far = "bg_plaza_far", .middle = "bg_plaza_middle", .near = "bg_plaza_near"},
    ParallaxWorld{.far = "bg_zima_far", .middle = "bg_zima_middle", .near = "bg_zima_near"},
    ParallaxWorld{.far = "bg_jaskinia_far", .middle = "bg_jaskinia_middle", .near = "bg_jaskinia_near"},
    ParallaxWorld{.far = "bg_wild_west_far", .middle = "bg_wild_west_middle", .near = "bg_wild_west_near"},
};

constexpr std::array stills{
    StillBackdropSettings{.type = "draw_tlo_zielone", .image = "bg_tlo_zielone"},
    StillBackdropSettings{.type = "draw_cukier_tlo", .image = "bg_tlo_cukier"},
    StillBackdropSettings{.type = "draw_miasto_tlo", .image = "bg_tlo_miasto"},
    StillBackdropSettings{.type = "draw_plaza_tlo", .image = "bg_tlo_plaza"},
    StillBackdropSettings{.type = "draw_zima_dwa_tlo", .image = "bg_tlo_winter_dwa"},
    StillBackdropSettings{.type = "draw_jaskinia_tlo", .image = "bg_tlo_jaskinia"},
    StillBackdropSettings{.type = "draw_wild_west_tlo", .image = "bg_wild_west"},
    StillBackdropSettings{.type = "draw_worlds_map", .image = "bg_worlds_map"},  // the sea of the world map
};

} // namespace

std::span<const ParallaxWorld> parallax_worlds() { return worlds; }
std::span<const StillBackdropSettings> still_backdrop_rows() { return stills; }

} // namespace game
