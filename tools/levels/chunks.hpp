#pragma once
// The chunk library: small hand-made Tiled maps, one piece of a level each, under
// assets/levels/chunks/<world>/. The composer strings them together into levels.
//
// A chunk is a map of the world's height and tileset with
//   - a tile layer "terrain" (the tileset's solid and one-way tiles; the composer retiles it to
//     fit its neighbours) and optionally a tile layer "decoration",
//   - an object layer "objects" with entities of the game's types; a finishing chunk holds one
//     rectangle named "goal" where the level's goal stands,
//   - the map properties entry and exit (the ground's height at its left and right edge, in
//     tiles above the bottom: the composer lifts or lowers a chunk so its entry meets the
//     ground before it), difficulty (1 easiest to 10), theme (chunks of one theme are not put
//     side by side) and, for the first and last piece of a level, role "start" or "finish".
// Its first and last columns are ground down to the bottom, so any two chunks join. A chunk that
// names an entity type the game does not have yet is left out until the type is there.
#include <string>
#include <vector>

#include "map_file.hpp"
#include "worlds.hpp"

namespace levels {

struct ChunkObject {
    std::string type;
    std::string name;
    double x = 0, y = 0, width = 0, height = 0;
    bool point = false;
    Json properties = Json::array();
};

struct Chunk {
    std::string name;  // the file's name without .tmj
    std::string file;
    std::string world;  // the world whose folder holds it: the composing world's own, or the one it borrows from
    std::string theme;
    std::string role;  // "start", "finish" or empty for a piece between
    int width = 0, rows = 0;
    int entry = 0, exit = 0, difficulty = 1;
    std::vector<Cell> cells;       // row by row
    std::vector<int> decoration;   // tile numbers, -1 for none
    std::vector<int> drawn;        // terrain tiles kept as they are (pipes), -1 where the terrain is shaped
    std::vector<ChunkObject> objects;
    // Relative to the entry, in tiles: the lowest ground and the highest thing the chunk has
    // (ground, ledge or object), which the composer keeps within the world's heights.
    int lowest = 0, highest = 0;

    Cell at(int c, int r) const { return cells[static_cast<size_t>(r) * width + c]; }
};

struct ChunkError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads one chunk; throws ChunkError naming the file and every fault.
Chunk read_chunk(const std::string& path, const World& world);
// Every chunk of the world, in name order; throws ChunkError with the faults of all of them.
std::vector<Chunk> read_chunk_library(const std::string& root, const World& world);
std::string chunk_dir(const std::string& root, const World& world);

// The height of the ground in column c: tiles above the bottom of the top of the solid run that
// reaches the bottom, or -1 where the column is open to the bottom (a pit).
int ground_height(const Chunk& chunk, int c);

} // namespace levels
