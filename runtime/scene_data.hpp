#pragma once
// Scenes as level designers make them: map files of the Tiled editor (.tmj), listed in scene order
// by one manifest. A scene is parsed and checked completely before anything of it is built, so a
// bad file stops with a message naming the file, the object and the fault and never leaves a
// half-built scene behind.
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "entity.hpp"
#include "geometry.hpp"
#include "types.hpp"

namespace rt {

struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Tileset {
    std::uint32_t first_gid = 1;
    std::string image;  // path of the tileset image
    int tile_width = 0, tile_height = 0, columns = 0, count = 0;
    std::vector<TypeId> collision;  // per tile: the terrain type it makes, or no_type
};

struct TileLayer {
    std::string name;
    double depth = 0;
    int width = 0, height = 0;        // in tiles
    std::vector<std::uint32_t> gids;  // row by row, with the editor's flip bits
    double parallax_x = 1, parallax_y = 1;
};

struct Placement {
    TypeId type = no_type;
    double x = 0, y = 0;
    Properties properties;
    int object_id = 0;
};

struct TerrainRun {
    TypeId type = no_type;  // solid or oneway
    IRect rect;             // scene pixels
};

struct SceneData {
    std::string name;
    std::string file;
    int width = 0, height = 0;          // scene pixels
    int tile_width = 0, tile_height = 0;
    int view_width = 400, view_height = 240;
    std::string start_code;             // empty: the scene runs none
    std::string follow;                 // type that the camera follows; empty for a fixed view
    Color background = black;
    std::vector<Tileset> tilesets;
    std::vector<TileLayer> layers;
    std::vector<Placement> objects;     // in file order: their creation order
    std::vector<TerrainRun> terrain;
    Properties properties;              // the map properties the rules keep (SceneRules::kept_properties)
};

struct SceneRules {
    const TypeRegistry* types = nullptr;
    std::set<std::string> start_codes;  // the codes a scene may name
    // Map properties beyond the runtime's own that a map may carry (a tool's notes on the map):
    // kept in SceneData::properties, as text or as a number.
    std::set<std::string> kept_properties;
    std::string solid_type = "solid", oneway_type = "oneway";
};

// Parses one map file. Throws SceneError listing every fault found.
SceneData load_scene(const std::string& name, const std::string& path, const SceneRules& rules);

// Parses the manifest: the scene names in scene order. Throws SceneError.
std::vector<std::string> load_manifest(const std::string& path);

} // namespace rt
