#include "compose.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "app/game.hpp"
#include "runtime/rng.hpp"

namespace levels {

namespace fs = std::filesystem;

namespace {

// How the composer weighs a piece: against the difficulty aimed at, and by these factors.
constexpr double difficulty_falloff = 1.1;  // the weight falls by e^1.1 a step of difficulty away from the aim
constexpr double featured_weight = 2.5;     // a theme the level favours
constexpr double own_weight = 3;            // a world's own piece against one it borrows, so its own shapes show
constexpr double homeward_weight = 2.0, awayward_weight = 0.4;  // ground 2 or more tiles off the usual height
constexpr double rest_weight = 3, hard_again_weight = 0.3;      // right after a hard piece, early in a world
constexpr double repeat_penalty = 3;        // each earlier use of the piece in the level divides by 1 + this
constexpr double recent_theme_weight = 0.35;  // a theme of the last three pieces
constexpr int recent_themes = 3;
constexpr int rest_until_place = 15;        // the levels of a world that rest after a hard piece
constexpr int length_slack = 6;             // tiles the level may end short of its length
constexpr int level_length_per_use = 300;   // every so many tiles a piece may come once more
constexpr double flower_chance = 0.14;

double weight_of(const Chunk& c, double aim, bool featured, int ground, const World& w, bool after_hard, int hardest) {
    double weight = std::exp(-difficulty_falloff * std::abs(c.difficulty - aim));
    if (featured) weight *= featured_weight;
    if (c.world == w.name) weight *= own_weight;
    // The ground drifts back toward the world's usual height.
    const int delta = c.exit - c.entry, away = std::abs(ground - w.base_ground);
    if (away >= 2 && delta != 0) weight *= delta * (ground - w.base_ground) < 0 ? homeward_weight : awayward_weight;
    if (after_hard && c.difficulty <= 2) weight *= rest_weight;
    if (after_hard && c.difficulty >= hardest - 1) weight *= hard_again_weight;
    return weight;
}

template <class T>
const T& pick(const std::vector<std::pair<const T*, double>>& weighted, rt::Rng& rng) {
    double total = 0;
    for (const auto& [_, wgt] : weighted) total += wgt;
    double r = rng.real(0, total);
    for (const auto& [item, wgt] : weighted) {
        if (r < wgt) return *item;
        r -= wgt;
    }
    return *weighted.back().first;
}

// The world's parallax backdrop, an entity of its own layer after the tile layers.
Json backdrop_layer(int id, const World& w, int object_id) {
    Json bg{{"id", object_id}, {"name", ""}, {"type", "scrollingbg"}, {"x", 0}, {"y", 0}, {"width", 0}, {"height", 0},
            {"rotation", 0}, {"visible", true}, {"point", true},
            {"properties", Json::array({{{"name", "world"}, {"type", "float"}, {"value", w.number}}})}};
    return Json{{"id", id}, {"name", "backdrop"}, {"type", "objectgroup"}, {"draworder", "topdown"}, {"x", 0}, {"y", 0},
                {"opacity", 1}, {"visible", true}, {"objects", Json::array({bg})}};
}

} // namespace

Curve curve_at(int place) {
    const double t = (std::clamp(place, 1, levels_per_world) - 1) / static_cast<double>(levels_per_world - 1);
    const int hardest = 2 + static_cast<int>(std::lround(8 * t));
    return {.length = 190 + static_cast<int>(std::lround(290 * t)), .hardest = hardest, .easiest = std::max(1, hardest - 4)};
}

Plan plan_level(const World& world, const std::vector<Chunk>& library, int level, std::uint64_t seed) {
    rt::Rng rng(seed * 7919 + static_cast<std::uint64_t>(level));
    const Curve curve = curve_at(place_in_world(level));
    std::vector<const Chunk*> starts, finishes, middles;
    for (const Chunk& c : library) (c.role == "start" ? starts : c.role == "finish" ? finishes : middles).push_back(&c);
    if (starts.empty() || finishes.empty() || middles.empty())
        throw ChunkError(std::string(world.name) + ": the library needs a start, a finish and pieces between");

    // Two themes of this level's own, among those its difficulties offer.
    std::vector<std::string> themes;
    for (const Chunk* c : middles)
        if (c->difficulty >= curve.easiest && c->difficulty <= curve.hardest &&
            std::find(themes.begin(), themes.end(), c->theme) == themes.end())
            themes.push_back(c->theme);
    std::set<std::string> featured;
    for (int i = 0; i < 2 && !themes.empty(); ++i) {
        const auto k = static_cast<size_t>(rng.integer(0, static_cast<long long>(themes.size()) - 1));
        featured.insert(themes[k]);
        themes.erase(themes.begin() + static_cast<long>(k));
    }
    const int length = static_cast<int>(std::lround(curve.length * rng.real(0.95, 1.05)));

    Plan plan;
    plan.level = level;
    plan.world = &world;
    plan.seed = seed;
    int ground = world.base_ground;
    auto place = [&](const Chunk& c) {
        plan.pieces.push_back({&c, plan.width, ground - c.entry});
        plan.width += c.width;
        ground += c.exit - c.entry;
    };
    place(*starts[static_cast<size_t>(rng.integer(0, static_cast<long long>(starts.size()) - 1))]);
    const Chunk& finish = *finishes[static_cast<size_t>(rng.integer(0, static_cast<long long>(finishes.size()) - 1))];

    // Long levels may show a piece more often.
    const int max_uses = 2 + length / level_length_per_use;
    std::map<const Chunk*, int> uses;
    std::vector<std::string> recent;  // themes of the last pieces, the latest last
    bool after_hard = false;
    // Pieces until the finish would end the level within a few tiles of its length.
    while (plan.width + finish.width + length_slack < length) {
        const double progress = static_cast<double>(plan.width) / length;
        const double aim = curve.easiest + (curve.hardest - curve.easiest) * std::pow(progress, 0.7);
        std::vector<std::pair<const Chunk*, double>> weighted;
        // With every fitting piece used up or of the last theme, the rules of variety give way.
        for (const bool strict : {true, false}) {
            for (const Chunk* c : middles) {
                // A piece that brings high ground back down is welcome whatever its difficulty.
                const bool descends = ground - world.base_ground >= 3 && c->exit < c->entry;
                if (c->difficulty > curve.hardest || (c->difficulty < curve.easiest - 1 && !descends)) continue;
                if (strict && ((!recent.empty() && c->theme == recent.back()) || uses[c] >= max_uses)) continue;
                if (ground + c->lowest < world.min_ground || ground + c->highest > world.max_ground) continue;
                // A piece seen already in this level comes again less readily, and so does a theme
                // of the last few pieces.
                const bool lately = std::find(recent.begin(), recent.end(), c->theme) != recent.end();
                weighted.push_back({c, weight_of(*c, aim, featured.contains(c->theme), ground, world,
                                                 after_hard && place_in_world(level) <= rest_until_place, curve.hardest) /
                                           (1 + repeat_penalty * uses[c]) * (lately ? recent_theme_weight : 1)});
            }
            if (!weighted.empty()) break;
        }
        if (weighted.empty()) break;
        const Chunk& c = pick(weighted, rng);
        place(c);
        ++uses[&c];
        recent.push_back(c.theme);
        if (recent.size() > recent_themes) recent.erase(recent.begin());
        after_hard = c.difficulty >= curve.hardest - 1;
    }
    // The finish stands on the ground the last piece left, brought down first where it is too high:
    // by a piece the level's curve allows and of another theme than the last where there is one.
    while (ground + finish.highest > world.max_ground) {
        std::vector<std::pair<const Chunk*, double>> down;
        const std::string& last_theme = plan.pieces.back().chunk->theme;
        for (const int strict : {2, 1, 0}) {
            for (const Chunk* c : middles)
                if (c->exit < c->entry && ground + c->lowest >= world.min_ground && ground + c->highest <= world.max_ground &&
                    (strict < 1 || c->difficulty <= curve.hardest) && (strict < 2 || c->theme != last_theme))
                    down.push_back({c, 1.0 / c->difficulty});
            if (!down.empty()) break;
        }
        if (down.empty()) throw ChunkError(std::string(world.name) + ": no piece of the library brings the ground down from " +
                                           std::to_string(ground) + " tiles");
        place(pick(down, rng));
    }
    place(finish);
    return plan;
}

Json build_map(const Plan& plan, const rt::TypeRegistry& types, const std::string& goal_type, std::vector<std::string>& notes) {
    const World& w = *plan.world;
    const int width = plan.width, rows = w.rows;
    std::vector<Cell> cells(static_cast<size_t>(width) * rows, Cell::empty);
    std::vector<int> decoration(cells.size(), -1), drawn(cells.size(), -1);
    std::vector<ChunkObject> objects;
    double end_x = 0;
    std::string recipe = "seed " + std::to_string(plan.seed) + ":";

    // Which of the world's stand-ins each walker of the chunks becomes.
    rt::Rng walker_rng(plan.seed * 15485863 + static_cast<std::uint64_t>(plan.level));
    for (const Piece& p : plan.pieces) {
        const Chunk& ch = *p.chunk;
        recipe += (p.chunk == plan.pieces.front().chunk ? " " : ", ") + ch.name;
        for (int c = 0; c < ch.width; ++c) {
            const int lc = p.x + c;
            for (int r = 0; r < ch.rows; ++r) {
                const int lr = r - p.shift;
                if (lr < 0 || lr >= rows) continue;
                cells[static_cast<size_t>(lr) * width + lc] = ch.at(c, r);
                decoration[static_cast<size_t>(lr) * width + lc] = ch.decoration[static_cast<size_t>(r) * ch.width + c];
                if (!ch.drawn.empty())  // a chunk made in code may have none
                    drawn[static_cast<size_t>(lr) * width + lc] = ch.drawn[static_cast<size_t>(r) * ch.width + c];
            }
            // Lifted ground goes on down to the bottom.
            if (ch.at(c, ch.rows - 1) == Cell::solid)
                for (int lr = ch.rows - p.shift; lr < rows; ++lr) cells[static_cast<size_t>(lr) * width + lc] = Cell::solid;
        }
        for (ChunkObject o : ch.objects) {
            o.x += p.x * tile_size;
            o.y -= p.shift * tile_size;
            if (!o.type.empty()) o.type = std::string(swap_walker(w, o.type, walker_rng.next()));
            if (o.name == "goal") {
                end_x = o.x;
                if (types.find(goal_type) == rt::no_type) {
                    notes.push_back("the game has no type " + goal_type + " yet: no goal placed; the level ends at x " +
                                    std::to_string(static_cast<long long>(end_x)));
                    continue;
                }
                o.type = goal_type;
                o.name.clear();
            }
            objects.push_back(std::move(o));
        }
    }

    // Decorations: the chunks' own, and flowers here and there on open grass.
    rt::Rng rng(plan.seed * 104729 + static_cast<std::uint64_t>(plan.level));
    auto object_near = [&](int c, int r) {
        for (const ChunkObject& o : objects) {
            const double right = o.x + std::max(o.width, 1.0), bottom = o.y + std::max(o.height, 1.0);
            if (o.x < (c + 1) * tile_size && right > c * tile_size && o.y < (r + 1) * tile_size && bottom > (r - 1) * tile_size)
                return true;
        }
        return false;
    };
    std::vector<std::uint32_t> terrain_data(cells.size(), 0), decoration_data(cells.size(), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < width; ++c) {
            const size_t i = static_cast<size_t>(r) * width + c;
            const int tile = drawn[i] >= 0 ? drawn[i] : autotile(w, cells, width, rows, c, r);
            terrain_data[i] = tile < 0 ? 0 : static_cast<std::uint32_t>(tile + 1);
            if (decoration[i] >= 0 && cells[i] == Cell::empty) decoration_data[i] = static_cast<std::uint32_t>(decoration[i] + 1);
        }
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < width; ++c) {
            const size_t i = static_cast<size_t>(r) * width + c, above = i - static_cast<size_t>(width);
            const int tile = static_cast<int>(terrain_data[i]) - 1;
            const bool grass = tile == w.tiles.top || tile == w.tiles.top_left || tile == w.tiles.top_right;
            const bool roomy = r >= 2 && cells[above] == Cell::empty && cells[above - static_cast<size_t>(width)] == Cell::empty;
            const double roll = rng.real(0, 1);
            if (!grass || !roomy || decoration_data[above] || roll >= flower_chance || object_near(c, r - 1)) continue;
            const auto k = static_cast<size_t>(rng.integer(0, static_cast<long long>(w.tiles.flowers.size()) - 1));
            decoration_data[above] = static_cast<std::uint32_t>(w.tiles.flowers[k] + 1);
        }

    Json map = Json::object();
    map["compressionlevel"] = -1;
    map["height"] = rows;
    map["width"] = width;
    map["infinite"] = false;
    map["orientation"] = "orthogonal";
    map["renderorder"] = "right-down";
    map["tiledversion"] = "1.10.2";
    map["version"] = "1.10";
    map["type"] = "map";
    map["tilewidth"] = tile_size;
    map["tileheight"] = tile_size;
    map["nextlayerid"] = 5;
    map["backgroundcolor"] = std::string(w.background);
    map["properties"] = Json::array();
    set_map_property(map, "start_code", "string", game::start_code::level_hd);
    set_map_property(map, "view_width", "int", 1200);
    set_map_property(map, "view_height", "int", 720);
    set_map_property(map, "view_follow", "string", "player");
    set_map_property(map, game::level_property::end_x, "float", end_x);
    set_map_property(map, game::level_property::recipe, "string", recipe);
    map["tilesets"] = Json::array({{{"firstgid", 1}, {"source", "../tilesets/" + std::string(w.tileset) + ".tsj"}}});

    auto tile_layer = [&](int id, const char* name, const std::vector<std::uint32_t>& data) {
        return Json{{"id", id}, {"name", name}, {"type", "tilelayer"}, {"width", width}, {"height", rows},
                    {"x", 0}, {"y", 0}, {"opacity", 1}, {"visible", true}, {"data", data}};
    };
    Json list = Json::array();
    int next_id = 1;
    auto add = [&](const ChunkObject& o) {
        Json j{{"id", next_id++}, {"name", o.name}, {"type", o.type}, {"x", o.x}, {"y", o.y},
               {"width", o.width}, {"height", o.height}, {"rotation", 0}, {"visible", true}};
        if (o.point) j["point"] = true;
        if (!o.properties.empty()) j["properties"] = o.properties;
        list.push_back(std::move(j));
    };
    // The controller first, the music last, as a level file has them.
    ChunkObject control, music;
    control.type = "control";
    control.x = control.y = 8;
    control.point = true;
    music.type = "muzyka";
    music.point = true;
    music.properties = Json::array({{{"name", "track"}, {"type", "string"}, {"value", std::string(w.music)}}});
    add(control);
    for (const ChunkObject& o : objects) add(o);
    add(music);
    map["nextobjectid"] = next_id + 1;  // the backdrop takes next_id
    map["layers"] = Json::array({tile_layer(1, "decoration", decoration_data), tile_layer(2, "terrain", terrain_data),
                                 Json{{"id", 3}, {"name", "objects"}, {"type", "objectgroup"}, {"draworder", "topdown"},
                                      {"x", 0}, {"y", 0}, {"opacity", 1}, {"visible", true}, {"objects", list}},
                                 backdrop_layer(4, w, next_id)});
    return map;
}

std::string level_path(const std::string& root, int level) {
    return (fs::path(root) / "assets" / "scenes" / (level_name(level) + ".tmj")).string();
}

std::optional<std::uint64_t> recorded_seed(const std::string& path) {
    if (!fs::exists(path)) return std::nullopt;
    try {
        const Json map = read_map(path);
        const Json* r = map_property(map, game::level_property::recipe);
        if (!r || !r->is_string()) return std::nullopt;
        const std::string text = r->get<std::string>();
        if (!text.starts_with("seed ")) return std::nullopt;
        return std::stoull(text.substr(5));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Composed compose_level(const std::string& root, int level, const ComposeOptions& options) {
    const World* world = world_of_level(level);
    if (!world) throw ChunkError(level_name(level) + ": its world has no chunk library yet");
    Composed out;
    out.path = level_path(root, level);
    const Written before = written_state(out.path);
    if (before == Written::by_hand && !options.force)
        throw FileError(out.path + ": edited by hand since the tool wrote it (or never written by it); compose it with "
                                   "--force to replace it");
    rt::TypeRegistry types;
    game::register_entity_types(types);
    // A chunk with an entity the game does not have yet (a walker still being made) waits for it.
    std::vector<Chunk> library;
    for (Chunk& c : read_chunk_library(root, *world)) {
        const auto unknown = std::find_if(c.objects.begin(), c.objects.end(), [&](const ChunkObject& o) {
            return o.name != "goal" && types.find(o.type) == rt::no_type;
        });
        if (unknown == c.objects.end()) library.push_back(std::move(c));
        else out.notes.push_back("chunk " + c.name + " waits for the type " + unknown->type);
    }
    const std::uint64_t seed = options.seed ? *options.seed : recorded_seed(out.path).value_or(static_cast<std::uint64_t>(level));
    const Plan plan = plan_level(*world, library, level, seed);
    Json map = build_map(plan, types, options.goal_type, out.notes);
    stamp(map);
    write_text(out.path, format_map(map));
    out.seed = seed;
    out.width = plan.width;
    for (const Piece& p : plan.pieces) out.pieces.push_back(p.chunk->name + " (" + std::to_string(p.chunk->difficulty) + ")");
    return out;
}

} // namespace levels
