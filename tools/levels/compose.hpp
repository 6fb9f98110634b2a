#pragma once
// The composer: a seeded generator that strings chunks of a world's library into a level of the
// length and difficulty its place in the world asks for, and writes it as assets/scenes/poziom_N.tmj.
//
// Along a world's 25 levels the length grows from about 190 to about 480 tiles, the hardest
// chunk allowed from difficulty 2 to 10 and the easiest from 1 to 6; within a level the
// difficulty aimed at rises from its start to its end, and the early levels rest after a hard
// piece. Each level favours two themes of its own, so neighbours in the world differ.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chunks.hpp"
#include "runtime/types.hpp"

namespace levels {

struct Piece {
    const Chunk* chunk = nullptr;
    int x = 0;      // first column in the level
    int shift = 0;  // tiles the chunk is lifted (negative: lowered) so its entry meets the ground
};

struct Plan {
    int level = 0;
    const World* world = nullptr;
    std::uint64_t seed = 0;
    std::vector<Piece> pieces;
    int width = 0;  // tiles
};

// What the curve asks of level `place` (1 to 25) of a world.
struct Curve {
    int length;          // tiles
    int hardest, easiest;  // chunk difficulties
};
Curve curve_at(int place);

Plan plan_level(const World& world, const std::vector<Chunk>& library, int level, std::uint64_t seed);

// The map of a plan. The goal is an entity of `goal_type` where the finishing chunk marks it,
// when the game has that type; `notes` says what was left out.
Json build_map(const Plan& plan, const rt::TypeRegistry& types, const std::string& goal_type,
               std::vector<std::string>& notes);

struct ComposeOptions {
    std::optional<std::uint64_t> seed;  // else the one the level was last composed with, else its number
    std::string goal_type = "controlled_goal";
    bool force = false;  // overwrite a level edited by hand
};

struct Composed {
    std::string path;
    std::uint64_t seed = 0;
    int width = 0;                      // tiles
    std::vector<std::string> pieces;    // "name (difficulty)" in order
    std::vector<std::string> notes;
};

// Throws FileError when the level was edited by hand (unless forced) and ChunkError for a bad
// chunk library.
Composed compose_level(const std::string& root, int level, const ComposeOptions& options);

std::string level_path(const std::string& root, int level);
// The seed a level's recipe names, when the file is there and names one.
std::optional<std::uint64_t> recorded_seed(const std::string& path);

} // namespace levels
