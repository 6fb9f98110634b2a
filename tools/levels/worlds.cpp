/*
 * Holds the constant table of worlds and answers from it which world a name or a level number
 * belongs to, which creature stands in for another, and which tile draws a cell of terrain. Each
 * row refers to its own array of swaps and to one shared set of tile numbers. The lookups hand out
 * pointers into the table, which stay good for the whole run, and a null pointer when nothing
 * matches. Swapping and tiling take a world found that way and otherwise depend only on their
 * arguments, so calls may come in any order.
 */
#include "worlds.hpp"

namespace levels {

namespace {

// Every world's tileset has the same layout, so one set of tile numbers fits them all.
constexpr TerrainTiles shared_tiles{.top_left = 0, .top = 1, .top_right = 2,
                                    .column_top = 13, .single = 20,
                                    .left = 8, .fill = 9, .right = 10, .column = 21,
                                    .bottom_left = 16, .bottom = 17, .bottom_right = 18,
                                    .corner_left = 11, .corner_right = 12,
                                    .ledge_left = 3, .ledge = 4, .ledge_right = 5,
                                    .flowers = {6, 7, 15, 22, 23},
                                    .sign = 14};

// The green chunks name green land's walkers by what they do: an easy turner (the snail) and an
// easy faller, a second turner and faller, the slimes, and the prober that jumps down steps; and
// its flyers, the bluebirds across and up and down, and the plant in its pipes. Each world puts its
// own creatures in those places.
constexpr std::array green_walkers{
    WalkerSwap{.from = "green_niespadnij", .to = {"green_niespadnij", "dolny_niespadnij"}},
    WalkerSwap{.from = "zielony_zgniec", .to = {"zielony_zgniec", "dolny_zgniec"}},
    WalkerSwap{.from = "brown", .to = {"brown", "slimehd"}},
    WalkerSwap{.from = "bluebird_horizontal", .to = {"bluebird_horizontal", "bee_horizontal"}},
    WalkerSwap{.from = "bluebird_vertical", .to = {"bluebird_vertical", "bee_vertical"}},
    WalkerSwap{.from = "red_rura", .to = {"red_rura", "roslina"}},
};
constexpr std::array sugar_walkers{
    WalkerSwap{.from = "slimak_niespadnij", .to = {"zelka_blue_niespadnij"}},
    WalkerSwap{.from = "slimak", .to = {"zelka_blue"}},
    WalkerSwap{.from = "green_niespadnij", .to = {"kulka_blue", "zelka_blue_niespadnij"}},
    WalkerSwap{.from = "zielony_zgniec", .to = {"zelka_blue"}},
    WalkerSwap{.from = "slime", .to = {"kulka_blue"}},
    WalkerSwap{.from = "slime_jumper_dumb", .to = {"kulka_blue"}},
    WalkerSwap{.from = "slime_jumper_smart", .to = {"kulka_blue"}},
    WalkerSwap{.from = "brown", .to = {"kulka_blue"}},
    WalkerSwap{.from = "bluebird_horizontal", .to = {"bee_horizontal"}},
    WalkerSwap{.from = "bluebird_vertical", .to = {"bee_vertical"}},
    WalkerSwap{.from = "red_rura", .to = {"red_rura", "roslina"}},
};
constexpr std::array city_walkers{
    WalkerSwap{.from = "slimak_niespadnij", .to = {"bomba_niespadnij"}},
    WalkerSwap{.from = "slimak", .to = {"bomba"}},
    WalkerSwap{.from = "green_niespadnij", .to = {"violet_monster", "bomba_niespadnij"}},
    WalkerSwap{.from = "zielony_zgniec", .to = {"bomba"}},
    WalkerSwap{.from = "slime", .to = {"bomba_niespadnij"}},
    WalkerSwap{.from = "slime_jumper_dumb", .to = {"violet_monster"}},
    WalkerSwap{.from = "slime_jumper_smart", .to = {"violet_monster"}},
    WalkerSwap{.from = "brown", .to = {"violet_monster"}},
    WalkerSwap{.from = "bluebird_horizontal", .to = {"bluebird_horizontal", "strzalka_horizontal"}},
    WalkerSwap{.from = "bluebird_vertical", .to = {"bluebird_vertical", "strzalka_vertical"}},
    WalkerSwap{.from = "red_rura", .to = {"red_rura", "roslina"}},
};
// The rows for brown and bluebird_vertical name only the type itself, so those creatures come out
// unchanged whatever the pick.
constexpr std::array beach_walkers{
    WalkerSwap{.from = "slimak_niespadnij", .to = {"crab_niespadaj"}},
    WalkerSwap{.from = "slimak", .to = {"skorupiak"}},
    WalkerSwap{.from = "green_niespadnij", .to = {"malpa_niespadnij", "crab_niespadaj"}},
    WalkerSwap{.from = "zielony_zgniec", .to = {"skorupiak"}},
    WalkerSwap{.from = "slime", .to = {"crab_niespadaj"}},
    WalkerSwap{.from = "slime_jumper_dumb", .to = {"malpa_niespadnij"}},
    WalkerSwap{.from = "slime_jumper_smart", .to = {"malpa_niespadnij"}},
    WalkerSwap{.from = "brown", .to = {"brown"}},
    WalkerSwap{.from = "bluebird_horizontal", .to = {"ryba_horizontal"}},
    WalkerSwap{.from = "bluebird_vertical", .to = {"bluebird_vertical"}},
    WalkerSwap{.from = "red_rura", .to = {"red_rura", "roslina"}},
};
constexpr std::array winter_walkers{
    WalkerSwap{.from = "slimak_niespadnij", .to = {"pingwin_niespadnij", "penguin_dwa"}},
    WalkerSwap{.from = "slimak", .to = {"pingwin"}},
    WalkerSwap{.from = "green_niespadnij", .to = {"yeti_niespadnij", "viking_niespadnij"}},
    WalkerSwap{.from = "zielony_zgniec", .to = {"yeti"}},
    WalkerSwap{.from = "slime", .to = {"penguin_dwa"}},
    WalkerSwap{.from = "slime_jumper_dumb", .to = {"viking_niespadnij"}},
    WalkerSwap{.from = "slime_jumper_smart", .to = {"viking_niespadnij"}},
    WalkerSwap{.from = "brown", .to = {"yeti_niespadnij"}},
    WalkerSwap{.from = "bluebird_horizontal", .to = {"zima_horizontal_ptak"}},
    WalkerSwap{.from = "bluebird_vertical", .to = {"zima_vertical_ptak"}},
    WalkerSwap{.from = "red_rura", .to = {"snowman_rura", "snowman_dwa"}},
};
// Slimes belong in the caves too, beside the dinosaurs, the cavemen and the mushrooms.
constexpr std::array cave_walkers{
    WalkerSwap{.from = "slimak_niespadnij", .to = {"grzyb_niespadnij", "dinozaur_niespadnij"}},
    WalkerSwap{.from = "slimak", .to = {"grzyb"}},
    WalkerSwap{.from = "green_niespadnij",
               .to = {"caveman_niespadaj", "caveman_dwa", "dino_silver_niespadnij", "dino_green_niespadaj"}},
    WalkerSwap{.from = "zielony_zgniec", .to = {"grzyb"}},
    WalkerSwap{.from = "slime", .to = {"slime", "dino_dwa"}},
    WalkerSwap{.from = "brown", .to = {"caveman_dwa", "dino_dwa"}},
    WalkerSwap{.from = "bluebird_horizontal", .to = {"horizontal_bat", "ptero_horizontal"}},
    WalkerSwap{.from = "bluebird_vertical", .to = {"vertical_bat", "ptero_vertical"}},
    WalkerSwap{.from = "red_rura", .to = {"red_rura", "roslina"}},
};
constexpr std::array wild_west_walkers{
    WalkerSwap{.from = "slimak_niespadnij", .to = {"pancernik_niespadnij"}},
    WalkerSwap{.from = "slimak", .to = {"pancernik_niespadnij"}},
    WalkerSwap{.from = "green_niespadnij", .to = {"dzik_niespadnij", "pancernik_niespadnij"}},
    WalkerSwap{.from = "zielony_zgniec", .to = {"dzik_niespadnij"}},
    WalkerSwap{.from = "slime", .to = {"pancernik_niespadnij"}},
    WalkerSwap{.from = "slime_jumper_dumb", .to = {"dzik_niespadnij"}},
    WalkerSwap{.from = "slime_jumper_smart", .to = {"dzik_niespadnij"}},
    WalkerSwap{.from = "brown", .to = {"dzik_niespadnij"}},
    WalkerSwap{.from = "bluebird_horizontal", .to = {"strzalka_horizontal", "ptero_horizontal"}},
    WalkerSwap{.from = "bluebird_vertical", .to = {"strzalka_vertical", "ptero_vertical"}},
    WalkerSwap{.from = "red_rura", .to = {"red_rura", "roslina"}},
};

// The worlds after the first build with green land's chunks as well as their own, each with its
// own tiles, backdrop, music and creatures.
constexpr std::array world_rows{
    World{.number = 1, .name = "green", .borrows = "", .walkers = green_walkers, .tileset = "green_hd", .background = "#8fd3ff",
          .music = "snd_muzyka", .rows = 16, .base_ground = 3, .min_ground = 1, .max_ground = 9, .tiles = shared_tiles},
    World{.number = 2, .name = "sugar", .borrows = "green", .walkers = sugar_walkers, .tileset = "sugar_hd",
          .background = "#e2c4ff", .music = "snd_muzyka_cukier", .rows = 16, .base_ground = 3, .min_ground = 1,
          .max_ground = 9, .tiles = shared_tiles},
    World{.number = 3, .name = "city", .borrows = "green", .walkers = city_walkers, .tileset = "city_hd",
          .background = "#a6b4d8", .music = "snd_muzyka", .rows = 16, .base_ground = 3, .min_ground = 1,
          .max_ground = 9, .tiles = shared_tiles},
    World{.number = 4, .name = "beach", .borrows = "green", .walkers = beach_walkers, .tileset = "beach_hd",
          .background = "#bfe6ff", .music = "snd_muzyka_plaza", .rows = 16, .base_ground = 3, .min_ground = 1,
          .max_ground = 9, .tiles = shared_tiles},
    World{.number = 5, .name = "winter", .borrows = "green", .walkers = winter_walkers, .tileset = "winter_hd",
          .background = "#c0d8f8", .music = "snd_muzyka_zima", .rows = 16, .base_ground = 3, .min_ground = 1,
          .max_ground = 9, .tiles = shared_tiles},
    World{.number = 6, .name = "cave", .borrows = "green", .walkers = cave_walkers, .tileset = "cave_hd",
          .background = "#3d2e58", .music = "snd_muzyka_jaskinia", .rows = 16, .base_ground = 3, .min_ground = 1,
          .max_ground = 9, .tiles = shared_tiles},
    World{.number = 7, .name = "wildwest", .borrows = "green", .walkers = wild_west_walkers, .tileset = "wildwest_hd",
          .background = "#ffd494", .music = "snd_muzyka_wild_west", .rows = 16, .base_ground = 3, .min_ground = 1,
          .max_ground = 9, .tiles = shared_tiles},
};

} // namespace

// A view of the static table and not a copy, so callers may keep pointers to its rows.
std::span<const World> worlds() { return world_rows; }

// Compares the whole name, with case. An unknown name gives null, so a caller must test the result
// before using it.
const World* world_named(std::string_view name) {
    for (const World& w : world_rows)
        if (w.name == name) return &w;
    return nullptr;
}

const World* world_of_level(int level) {
    // Tested before the division, which rounds toward zero: level 0 would give -1 /
    // levels_per_world + 1, which is 1 when a world has more than one level, and so pass for world
    // 1.
    if (level < 1 || level > levels_per_world * world_count) return nullptr;
    // Taking one off first keeps a world's last level in that world: level levels_per_world gives
    // 1 and the level after it gives 2.
    const int number = (level - 1) / levels_per_world + 1;
    for (const World& w : world_rows)
        if (w.number == number) return &w;
    return nullptr;
}

// The result is a view either of the table or of the caller's own type, so it must not outlive the
// string passed in. The same pick gives the same creature each time.
std::string_view swap_walker(const World& w, std::string_view type, std::uint64_t pick) {
    for (const WalkerSwap& s : w.walkers) {
        if (s.from != type) continue;
        size_t n = 0;
        while (n < s.to.size() && !s.to[n].empty()) ++n;
        return n == 0 ? type : s.to[pick % n];
    }
    // A type without a row stays as the chunk has it, so objects that are no creatures can be
    // passed through here too.
    return type;
}
// Picks the tile from the cell and its eight neighbours at most. cells must hold width * rows
// entries, row after row from the top, and width must be at least 1.
int autotile(const World& w, const std::vector<Cell>& cells, int width, int rows, int c, int r) {
    auto at = [&](int cc, int rr) {
        // Above the map is air, so solid ground in the top row still gets a surface.
        if (rr < 0) return Cell::empty;
        // Below the map is solid, so the bottom row is drawn as ground going on downwards and
        // shows no underside.
        if (rr >= rows) return Cell::solid;
        // Past the sides the edge column repeats: column -1 reads as column 0. Ground that touches
        // the map's border therefore gets no side edge there.
        cc = cc < 0 ? 0 : cc >= width ? width - 1 : cc;
        return cells[static_cast<size_t>(rr) * width + cc];
    };
    const Cell self = at(c, r);
    if (self == Cell::empty) return -1;
    const TerrainTiles& t = w.tiles;
    if (self == Cell::oneway) {
        // Only another plank counts as a neighbour; a plank that ends against solid ground still
        // gets its end tile.
        const bool left = at(c - 1, r) == Cell::oneway, right = at(c + 1, r) == Cell::oneway;
        // Equal means in the middle or alone, and both take the plain ledge. A plank three cells
        // long becomes 3, 4, 5.
        if (left == right) return t.ledge;
        return left ? t.ledge_right : t.ledge_left;
    }
    // A plank counts as air here, so ground under one keeps its surface.
    auto solid = [&](int cc, int rr) { return at(cc, rr) == Cell::solid; };
    const bool up = solid(c, r - 1), down = solid(c, r + 1), left = solid(c - 1, r), right = solid(c + 1, r);
    // With nothing solid above this is a surface, and open sides choose the corner. What lies
    // below matters only for a cell open on both sides, so a slab three wide and one thick becomes
    // 0, 1, 2.
    if (!up) {
        if (!left && !right) return down ? t.column_top : t.single;
        if (!left) return t.top_left;
        if (!right) return t.top_right;
        return t.top;
    }
    // From here on there is solid ground above. Both sides open must be asked first, or the next
    // test would take a column for a left edge.
    if (!left && !right) return t.column;
    if (!left) return down ? t.left : t.bottom_left;
    if (!right) return down ? t.right : t.bottom_right;
    if (!down) return t.bottom;
    // All four sides are solid now, so only a missing diagonal is left to find: the inner corner
    // of a step. Where ground 3 high meets ground 4 high to its right, the higher side's second
    // cell from the top has air up and to the left and gets tile 11. If both diagonals are open,
    // the left one wins.
    if (!solid(c - 1, r - 1)) return t.corner_left;
    if (!solid(c + 1, r - 1)) return t.corner_right;
    return t.fill;
}

} // namespace levels
