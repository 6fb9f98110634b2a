#pragma once
// The seven worlds as the level tool builds them: which levels each holds, its tileset and how the
// tileset's tiles fit terrain of any shape, its backdrop and music, and the size of its levels.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace levels {

inline constexpr int levels_per_world = 25;
inline constexpr int world_count = 7;
inline constexpr int tile_size = 96;  // pixels, the high-resolution levels

// What a terrain cell is, whatever tile draws it.
enum class Cell : std::uint8_t { empty, solid, oneway };

// A pipe's four tiles, the same in every world's tileset: its mouth (left, right) over its shaft
// (left, right). Solid terrain, drawn as they are rather than shaped to their neighbours.
inline constexpr int first_pipe_tile = 24, pipe_tiles = 4;
inline constexpr bool is_pipe_tile(int tile) { return tile >= first_pipe_tile && tile < first_pipe_tile + pipe_tiles; }

// Tile numbers (from 0 within the world's tileset) for each shape of terrain.
struct TerrainTiles {
    int top_left, top, top_right;               // grass with open sky above
    int column_top, single;                     // one tile wide: a column's top, a block alone
    int left, fill, right, column;              // inside, by which side is open
    int bottom_left, bottom, bottom_right;      // the underside of ground that floats
    int corner_left, corner_right;              // inside, where the grass of the left/right neighbour meets a wall
    int ledge_left, ledge, ledge_right;         // one-way planks
    std::array<int, 5> flowers;                 // decorations that stand on grass
    int sign;                                   // the arrow sign at a level's start
};

// A creature of the chunks (a walker or a flyer) and the creatures of this world that stand in for
// it; the composer picks one of `to` for each it places, so a world shows all of its own. Unused
// places stay empty.
struct WalkerSwap {
    std::string_view from;
    std::array<std::string_view, 4> to;
};

struct World {
    int number;
    std::string_view name;        // chunk folder: assets/levels/chunks/<name>
    std::string_view borrows;     // another world whose chunks this one builds with too (empty: none)
    std::span<const WalkerSwap> walkers;  // the chunks' walkers as this world has them; one not named stays
    std::string_view tileset;     // assets/tilesets/<tileset>.tsj
    std::string_view background;  // the map's colour behind the backdrop (scrollingbg of the world's number)
    std::string_view music;       // the muzyka entity's track
    int rows;                     // map height in tiles
    int base_ground;              // a level's ground at its start, tiles above the bottom
    int min_ground, max_ground;   // the composer keeps the ground within these heights
    TerrainTiles tiles;
};

// The seven worlds, in order.
std::span<const World> worlds();
// The world whose chunk folder is `name`, when it has a style.
const World* world_named(std::string_view name);
// The world of a level number (1 to 175), when it has a style.
const World* world_of_level(int level);
// The walker that world `w` places for a chunk's walker of `type` (the type itself when the world
// keeps it); `pick` chooses among the world's stand-ins.
std::string_view swap_walker(const World& w, std::string_view type, std::uint64_t pick);
// A level's place in its world, 1 to 25.
inline int place_in_world(int level) { return (level - 1) % levels_per_world + 1; }
inline std::string level_name(int level) { return "poziom_" + std::to_string(level); }

// The tile that draws cell (c, r) of `cells` (width x rows) given its neighbours; -1 for empty.
// Beyond the left and right edges the terrain goes on as at the edge, below the bottom it is
// solid, above the top it is open.
int autotile(const World& w, const std::vector<Cell>& cells, int width, int rows, int c, int r);

} // namespace levels
