/*
 * Turns hand-made map files into checked chunks that hold collision cells, decoration, objects and
 * their heights relative to the entry. Reading one chunk gathers faults in a list instead of
 * stopping at the first, and throws them together at two points: once before the grids are filled,
 * because those need a valid size and tileset, and once at the end. The ground height measured
 * from the filled cells is then compared with the entry and exit the map declares. Reading a
 * library runs this over the world's folder and that of the world it borrows from, and returns
 * chunks only when no file failed.
 */
#include "chunks.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace levels {

namespace fs = std::filesystem;

namespace {

// The collision kind of each tile of a tileset file, from its tiles' "collision" property.
std::vector<Cell> tileset_kinds(const std::string& path, int& count) {
    // Returns one kind per local tile id, so the result can be indexed by a tile number once the
    // tileset's first number is subtracted. Tiles without a collision property, or with a value
    // other than solid or oneway, stay empty, which the caller takes as decoration.
    const Json ts = read_map(path);
    count = ts.value("tilecount", 0);
    std::vector<Cell> kinds(static_cast<size_t>(std::max(count, 0)), Cell::empty);
    if (ts.contains("tiles"))
        for (const auto& t : ts["tiles"]) {
            const int id = t.value("id", -1);
            // The id is checked against count before it is used as an index, since kinds has
            // exactly that many entries.
            if (id < 0 || id >= count || !t.contains("properties")) continue;
            for (const auto& p : t["properties"])
                if (p.value("name", "") == "collision") {
                    const std::string v = p.value("value", "");
                    kinds[static_cast<size_t>(id)] = v == "solid" ? Cell::solid : v == "oneway" ? Cell::oneway : Cell::empty;
                }
        }
    return kinds;
}

// On a missing or non-integer property this records a fault and returns the fallback so that
// reading can go on. The fallback never ends up in a returned chunk, because any recorded fault
// makes read_chunk throw.
int whole_property(const Json& map, const char* name, int fallback, std::vector<std::string>& faults) {
    const Json* v = map_property(map, name);
    if (!v) {
        faults.push_back(std::string("map property ") + name + " is missing");
        return fallback;
    }
    // A number stored as a float, such as 3.0, is refused too.
    if (!v->is_number_integer()) {
        faults.push_back(std::string("map property ") + name + " must be a whole number");
        return fallback;
    }
    return v->get<int>();
}

} // namespace

std::string chunk_dir(const std::string& root, const World& world) {
    return (fs::path(root) / "assets" / "levels" / "chunks" / std::string(world.name)).string();
}

int ground_height(const Chunk& chunk, int c) {
    // One-way tiles do not count as ground, and neither does solid terrain floating above a gap.
    // The column must lie inside the chunk and the chunk must have at least one row, as at() does
    // not check its arguments.
    if (chunk.at(c, chunk.rows - 1) != Cell::solid) return -1;
    int r = chunk.rows - 1;
    while (r > 0 && chunk.at(c, r - 1) == Cell::solid) --r;
    // With 15 rows and solid cells in rows 12 to 14, r stops at 12 and the height is 3. A column
    // solid to the top gives the full number of rows.
    return chunk.rows - r;
}

Chunk read_chunk(const std::string& path, const World& world) {
    std::vector<std::string> faults;
    const Json map = read_map(path);
    Chunk ch;
    ch.file = path;
    ch.name = fs::path(path).stem().string();
    ch.world = std::string(world.name);
    ch.width = map.value("width", 0);
    ch.rows = map.value("height", 0);
    if (map.value("tilewidth", 0) != tile_size || map.value("tileheight", 0) != tile_size)
        faults.push_back("tiles must be " + std::to_string(tile_size) + " pixels");
    if (ch.rows != world.rows) faults.push_back("the map must be " + std::to_string(world.rows) + " tiles high, as the world's levels");
    if (ch.width < 2) faults.push_back("the map must be at least 2 tiles wide");

    // One tileset: the world's.
    std::vector<Cell> kinds;
    int first_gid = 1, tile_count = 0;
    if (!map.contains("tilesets") || map["tilesets"].size() != 1) {
        faults.push_back("the map must use exactly one tileset, " + std::string(world.tileset));
    } else {
        const Json& ts = map["tilesets"][0];
        first_gid = ts.value("firstgid", 1);
        const std::string source = ts.value("source", "");
        // Only the file name without its extension is compared, so the folder part of the source
        // may differ. The source is resolved from the chunk's own folder, because Tiled stores it
        // relative to the map.
        if (fs::path(source).stem() != world.tileset) faults.push_back("the tileset must be " + std::string(world.tileset));
        else kinds = tileset_kinds((fs::path(path).parent_path() / source).lexically_normal().string(), tile_count);
    }

    ch.entry = whole_property(map, "entry", 0, faults);
    ch.exit = whole_property(map, "exit", 0, faults);
    ch.difficulty = whole_property(map, "difficulty", 1, faults);
    if (ch.difficulty < 1 || ch.difficulty > 10) faults.push_back("map property difficulty must be from 1 to 10");
    if (const Json* t = map_property(map, "theme"); t && t->is_string()) ch.theme = t->get<std::string>();
    else faults.push_back("map property theme is missing");
    // Unlike theme, the role may be absent: it then stays empty and passes the check below.
    if (const Json* r = map_property(map, "role"); r && r->is_string()) ch.role = r->get<std::string>();
    if (!ch.role.empty() && ch.role != "start" && ch.role != "finish")
        faults.push_back("map property role must be start or finish, not " + ch.role);

    // The first stop. Past it the width and rows are positive and the tileset has been looked up,
    // which the grid sizes and tile numbers below rely on.
    if (!faults.empty() || ch.width <= 0 || ch.rows <= 0) {
        std::string msg = path + ":";
        for (const auto& f : faults) msg += "\n  " + f;
        throw ChunkError(msg);
    }

    // The three grids share one index, row by row: in a chunk 10 wide, cell 23 is column 3, row 2.
    const size_t cells = static_cast<size_t>(ch.width) * ch.rows;
    ch.cells.assign(cells, Cell::empty);
    ch.decoration.assign(cells, -1);
    ch.drawn.assign(cells, -1);
    bool seen_terrain = false;
    for (const auto& layer : map.value("layers", Json::array())) {
        const std::string type = layer.value("type", ""), lname = layer.value("name", "");
        if (type == "tilelayer") {
            const Json& data = layer["data"];
            // The length is checked before any tile is read, as the loop below indexes data up to
            // cells. A layer saved in an encoded form is a string, not an array, and is refused
            // here.
            if (!data.is_array() || data.size() != cells) {
                faults.push_back("layer " + lname + ": its data must hold " + std::to_string(cells) + " tiles");
                continue;
            }
            const bool terrain = lname == "terrain";
            if (!terrain && lname != "decoration") {
                faults.push_back("layer " + lname + ": the tile layers are terrain and decoration");
                continue;
            }
            seen_terrain = seen_terrain || terrain;
            for (size_t i = 0; i < cells; ++i) {
                // Tiled keeps flip flags in the highest bits of a tile number. The mask drops the
                // top three, so a flipped tile is read as its plain one. Zero means no tile.
                const long long gid = data[i].get<long long>() & 0x1FFFFFFF;
                if (gid == 0) continue;
                // Map numbers start at the tileset's first number: with first_gid 1, number 5 is
                // local tile 4.
                const long long local = gid - first_gid;
                if (local < 0 || local >= tile_count) {
                    // Leaving the loop at the first bad tile keeps the report to one such fault
                    // per layer. The half-filled grid is never returned, since the fault leads to
                    // the throw at the end.
                    faults.push_back("layer " + lname + ": tile number " + std::to_string(gid) + " is not in the tileset");
                    break;
                }
                const Cell kind = kinds[static_cast<size_t>(local)];
                if (terrain) {
                    if (kind == Cell::empty) {
                        faults.push_back("layer terrain: tile " + std::to_string(local) + " at column " +
                                         std::to_string(i % ch.width) + ", row " + std::to_string(i / ch.width) +
                                         " is a decoration; it belongs on the decoration layer");
                        break;
                    }
                    ch.cells[i] = kind;
                    // A pipe tile keeps its number here as well as its collision kind in cells;
                    // other terrain keeps the kind alone.
                    if (is_pipe_tile(static_cast<int>(local))) ch.drawn[i] = static_cast<int>(local);
                } else {
                    if (kind != Cell::empty) {
                        faults.push_back("layer decoration: tile " + std::to_string(local) + " is terrain");
                        break;
                    }
                    ch.decoration[i] = static_cast<int>(local);
                }
            }
        } else if (type == "objectgroup") {
            for (const auto& o : layer.value("objects", Json::array())) {
                ChunkObject co;
                // Tiled has written an object's type under either key, so class is used where type
                // is absent.
                co.type = o.value("type", o.value("class", ""));
                co.name = o.value("name", "");
                co.x = o.value("x", 0.0);
                co.y = o.value("y", 0.0);
                co.width = o.value("width", 0.0);
                co.height = o.value("height", 0.0);
                co.point = o.value("point", false);
                if (o.contains("properties")) co.properties = o["properties"];
                // The goal is recognised by its name, so it alone may go without a type.
                if (co.type.empty() && co.name != "goal")
                    faults.push_back("object " + std::to_string(o.value("id", 0)) + " has no type");
                ch.objects.push_back(std::move(co));
            }
        }
    }
    if (!seen_terrain) faults.push_back("there is no tile layer named terrain");

    // The edges: ground to the bottom, at the heights the properties give.
    if (seen_terrain) {
        const int left = ground_height(ch, 0), right = ground_height(ch, ch.width - 1);
        if (left != ch.entry)
            faults.push_back("entry is " + std::to_string(ch.entry) + " but the ground of the first column is " +
                             (left < 0 ? std::string("open to the bottom") : std::to_string(left) + " tiles high"));
        if (right != ch.exit)
            faults.push_back("exit is " + std::to_string(ch.exit) + " but the ground of the last column is " +
                             (right < 0 ? std::string("open to the bottom") : std::to_string(right) + " tiles high"));
        // Both start at zero, the entry's own level, so lowest is never above it and highest never
        // below it.
        ch.lowest = ch.highest = 0;
        for (int c = 0; c < ch.width; ++c) {
            const int g = ground_height(ch, c);
            // Pits are left out, as their -1 is a marker and not a height. With entry 4, ground 2
            // tiles high gives -2.
            if (g >= 0) ch.lowest = std::min(ch.lowest, g - ch.entry);
            for (int r = 0; r < ch.rows; ++r)
                if (ch.at(c, r) != Cell::empty) {
                    // Rows count down from the top, so the first filled cell is the column's
                    // highest. With 15 rows, entry 4 and that cell in row 6, the result is 15 - 6
                    // - 4 = 5.
                    ch.highest = std::max(ch.highest, ch.rows - r - ch.entry);
                    break;
                }
        }
        for (const auto& o : ch.objects)
            ch.highest = std::max(ch.highest, ch.rows - static_cast<int>(std::floor(o.y / tile_size)) - ch.entry);
    }
    const long long goals = std::count_if(ch.objects.begin(), ch.objects.end(), [](const ChunkObject& o) { return o.name == "goal"; });
    if (ch.role == "finish" && goals != 1) faults.push_back("a finishing chunk holds exactly one rectangle named goal");
    if (ch.role != "finish" && goals != 0) faults.push_back("only a finishing chunk holds the goal");
    if (ch.role == "start" &&
        std::count_if(ch.objects.begin(), ch.objects.end(), [](const ChunkObject& o) { return o.type == "setplayer"; }) != 1)
        faults.push_back("a starting chunk holds exactly one setplayer");

    // The second stop, for faults found in the layers, edges, objects and roles.
    if (!faults.empty()) {
        std::string msg = path + ":";
        for (const auto& f : faults) msg += "\n  " + f;
        throw ChunkError(msg);
    }
    return ch;
}

std::vector<Chunk> read_chunk_library(const std::string& root, const World& world) {
    // The world's own chunks first, then those of the world it borrows from, each folder read
    // against its own world's tileset (all tilesets share one layout, so the cells mean the same).
    std::vector<const World*> sources{&world};
    // Borrowing goes one step only: the lender's own borrows is not followed.
    if (!world.borrows.empty()) {
        const World* lender = world_named(world.borrows);
        if (!lender) throw ChunkError(std::string(world.name) + ": borrows from " + std::string(world.borrows) + ", which has no style");
        sources.push_back(lender);
    }
    std::vector<Chunk> out;
    std::string faults;
    for (const World* source : sources) {
        const std::string dir = chunk_dir(root, *source);
        std::vector<std::string> files;
        // A missing folder is skipped, so a world without chunks of its own can still live on
        // borrowed ones.
        if (fs::is_directory(dir))
            for (const auto& e : fs::directory_iterator(dir))
                if (e.path().extension() == ".tmj") files.push_back(e.path().string());
        // Directory iteration has no fixed order; sorting makes the library come out the same on
        // every machine. Each folder is sorted by itself, which keeps the world's own chunks ahead
        // of the borrowed ones.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            try {
                out.push_back(read_chunk(f, *source));
            } catch (const std::runtime_error& e) {
                faults += std::string(faults.empty() ? "" : "\n") + e.what();
            }
        }
    }
    if (!faults.empty()) throw ChunkError(faults);
    // Checked after both folders, so it is an error only when neither gives a chunk.
    if (out.empty()) throw ChunkError(chunk_dir(root, world) + ": holds no chunks");
    return out;
}

} // namespace levels
