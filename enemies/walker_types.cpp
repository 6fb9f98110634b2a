// The walker types and the two shells, one row each, and the paths that three of them follow.
// The ledge-aware walkers of each world (the `niespadnij` and `niespadaj` types) and the plain ones
// share a look where they share a figure.
#include <array>

#include "walker.hpp"

namespace game {

namespace {

// The paths, in scene pixels from where the walker starts, walked there and back again.
// Up a mountain's flank to its peak, down into a saddle, over the rounded vault of an oven and
// down to the ground again.
const rt::Path path_gora_piec{{{0, 0},
                               {32, -48},
                               {64, -96},
                               {96, -64},
                               {112, -88},
                               {136, -104},
                               {160, -104},
                               {184, -88},
                               {200, -64},
                               {224, 0}}};
// A zig-zag of four teeth.
const rt::Path path_szlaczki{{{0, 0}, {24, -48}, {48, 0}, {72, -48}, {96, 0}, {120, -48}, {144, 0}, {168, -48}, {192, 0}}};

constexpr WalkerBody ground{.walksp = 2, .accel = 0.15, .jumpsp = -15, .grav = 0.8, .animsp = 0.15};
constexpr WalkerBody slime{.walksp = 0.5, .accel = 0.05, .jumpsp = -5, .grav = 0.3, .animsp = 0.2};
constexpr WalkerBody dumb_jumper{.walksp = 0.8, .accel = 0.05, .jumpsp = -4, .grav = 0.3, .animsp = 0.2};
// Never walks: it only jumps in place where its prober rules say so.
constexpr WalkerBody shell{.walksp = 0, .accel = 0.15, .jumpsp = -15, .grav = 0.8, .animsp = 0.15};

constexpr std::string_view squashed = "dolny_zgniec_death";
constexpr std::string_view falling = "npc_death";
constexpr std::string_view snail_shell = "skorupiak_death";
constexpr std::string_view armadillo_shell = "pancernik_death";

using K = WalkerKind;

constexpr std::array rows{
    // Turners: they never walk off their ground.
    WalkerSettings{.type = "green_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "green"},
    WalkerSettings{.type = "slimak_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000,
                   .remains = snail_shell, .look = "slimak"},
    WalkerSettings{.type = "bomba_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "bomba"},
    WalkerSettings{.type = "zelka_blue_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000,
                   .remains = squashed, .look = "zelka_blue"},
    WalkerSettings{.type = "pingwin_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000,
                   .remains = squashed, .look = "pingwin"},
    WalkerSettings{.type = "grzyb_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "grzyb"},
    WalkerSettings{.type = "yeti_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "yeti"},
    WalkerSettings{.type = "dinozaur_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000,
                   .remains = squashed, .look = "dinozaur"},
    WalkerSettings{.type = "caveman_dwa", .kind = K::turner, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "caveman_dwa"},
    WalkerSettings{.type = "dino_silver_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000,
                   .remains = squashed, .look = "dino_silver"},
    WalkerSettings{.type = "malpa_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "malpa"},
    WalkerSettings{.type = "dzik_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "dzik"},
    WalkerSettings{.type = "pancernik_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000,
                   .remains = armadillo_shell, .look = "pancernik"},
    WalkerSettings{.type = "crab_niespadaj", .kind = K::turner, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "crab"},
    WalkerSettings{.type = "dino_green_niespadaj", .kind = K::turner, .body = ground, .freeze = 1000,
                   .remains = squashed, .look = "dino_green"},
    WalkerSettings{.type = "caveman_niespadaj", .kind = K::turner, .body = ground, .freeze = 1000,
                   .remains = squashed, .look = "caveman"},
    WalkerSettings{.type = "viking_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000,
                   .remains = squashed, .look = "viking"},
    WalkerSettings{.type = "dino_dwa", .kind = K::turner, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "dino_dwa"},
    WalkerSettings{.type = "violet_monster", .kind = K::turner, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "violet_monster"},
    WalkerSettings{.type = "kulka_blue", .kind = K::turner, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "kulka_blue"},
    WalkerSettings{.type = "penguin_dwa", .kind = K::turner, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "penguin_dwa"},
    WalkerSettings{.type = "dolny_niespadnij", .kind = K::turner, .body = ground, .freeze = 1000,
                   .remains = squashed, .look = "dolny"},

    // Fallers: they walk off every ledge.
    WalkerSettings{.type = "dolny_zgniec", .kind = K::faller, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "dolny"},
    // Leaves a snail's shell that shows its own standing figure until the shell's first step.
    WalkerSettings{.type = "skorupiak", .kind = K::faller, .body = ground, .freeze = 1000, .remains = snail_shell,
                   .look = "dolny", .dies_as = LookImage::idle},
    WalkerSettings{.type = "zielony_zgniec", .kind = K::faller, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "green"},
    WalkerSettings{.type = "slimak", .kind = K::faller, .body = ground, .freeze = 1000, .remains = snail_shell,
                   .look = "slimak"},
    WalkerSettings{.type = "bomba", .kind = K::faller, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "bomba"},
    WalkerSettings{.type = "zelka_blue", .kind = K::faller, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "zelka_blue"},
    WalkerSettings{.type = "yeti", .kind = K::faller, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "yeti"},
    WalkerSettings{.type = "grzyb", .kind = K::faller, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "grzyb"},
    WalkerSettings{.type = "pingwin", .kind = K::faller, .body = ground, .freeze = 1000, .remains = squashed,
                   .look = "pingwin"},

    // The slimes: slow, and awake only near the hero.
    WalkerSettings{.type = "slime", .kind = K::slime_turner, .body = slime, .freeze = 400, .remains = falling,
                   .look = "slime"},
    WalkerSettings{.type = "slime_jumper_dumb", .kind = K::hopper, .body = dumb_jumper, .freeze = 400,
                   .remains = falling, .look = "slime_jumper_dumb"},
    WalkerSettings{.type = "slime_jumper_smart", .kind = K::prober, .body = slime, .freeze = 400, .remains = falling,
                   .look = "slime_jumper_smart"},

    // Probers: they jump down small drops and over walls.
    WalkerSettings{.type = "brown", .kind = K::prober, .body = ground, .freeze = 1000, .remains = falling,
                   .look = "dolny"},
    WalkerSettings{.type = "slimehd", .kind = K::prober, .body = ground, .freeze = 1000, .remains = falling,
                   .look = "slimehd"},
    WalkerSettings{.type = "slime_piec_gora", .kind = K::prober, .body = ground, .freeze = 1000, .remains = falling,
                   .look = "slimehd", .path = &path_gora_piec},
    WalkerSettings{.type = "brown_piec_gora", .kind = K::prober, .body = ground, .freeze = 1000, .remains = falling,
                   .look = "dolny", .path = &path_gora_piec},
    WalkerSettings{.type = "enemy_360", .kind = K::prober, .body = ground, .freeze = 1000, .remains = falling,
                   .look = "slimehd", .path = &path_szlaczki},

    // The shells: the empty shell stands still, and jumps in place at a step or a wall beside it.
    WalkerSettings{.type = "skorupiak_death", .kind = K::prober, .body = shell, .freeze = 1000, .remains = falling,
                   .look = "slimak", .stands_as = LookImage::dead, .shell = true},
    WalkerSettings{.type = "pancernik_death", .kind = K::prober, .body = shell, .freeze = 1000, .remains = falling,
                   .look = "pancernik", .stands_as = LookImage::dead, .shell = true},
};

} // namespace

std::span<const WalkerSettings> walker_rows() { return rows; }

} // namespace game
