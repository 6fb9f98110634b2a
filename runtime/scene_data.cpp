#include "scene_data.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace rt {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr std::uint32_t flip_bits = 0xE0000000u;

json read_json(const std::string& path, std::vector<std::string>& faults) {
    std::ifstream in(path);
    if (!in) {
        faults.push_back("cannot be read");
        return {};
    }
    try {
        return json::parse(in);
    } catch (const json::parse_error& e) {
        faults.push_back(std::string("malformed JSON: ") + e.what());
        return {};
    }
}

// Tiled stores custom properties as [{name, type, value}].
struct RawProperty {
    std::string name, type;
    json value;
};

std::vector<RawProperty> raw_properties(const json& owner) {
    std::vector<RawProperty> out;
    if (!owner.contains("properties") || !owner["properties"].is_array()) return out;
    for (const auto& p : owner["properties"]) {
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) continue;
        out.push_back({p["name"], p.value("type", "string"), p.value("value", json())});
    }
    return out;
}

const RawProperty* find(const std::vector<RawProperty>& props, const std::string& name) {
    for (const auto& p : props)
        if (p.name == name) return &p;
    return nullptr;
}

bool parse_color(const std::string& s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned v = 0;
    std::istringstream(s.substr(s.size() - 6)) >> std::hex >> v;
    out = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    return true;
}

void load_tileset(const json& ts, const std::string& base_dir, const SceneRules& rules, Tileset& out,
                  std::vector<std::string>& faults) {
    json doc = ts;
    std::string dir = base_dir;
    std::string label = "tileset";
    if (ts.contains("source")) {
        const std::string src = ts["source"].get<std::string>();
        const std::string path = (fs::path(base_dir) / src).lexically_normal().string();
        label = "tileset " + src;
        std::vector<std::string> sub;
        doc = read_json(path, sub);
        for (auto& f : sub) faults.push_back(label + ": " + f);
        if (!sub.empty()) return;
        dir = fs::path(path).parent_path().string();
    }
    try {
        out.image = (fs::path(dir) / doc.at("image").get<std::string>()).lexically_normal().string();
        out.tile_width = doc.at("tilewidth");
        out.tile_height = doc.at("tileheight");
        out.columns = doc.at("columns");
        out.count = doc.at("tilecount");
        if (out.tile_width <= 0 || out.tile_height <= 0 || out.columns <= 0 || out.count <= 0) {
            faults.push_back(label + ": tile size, columns and count must be positive");
            return;
        }
        out.collision.assign(static_cast<size_t>(out.count), no_type);
        if (doc.contains("tiles"))
            for (const auto& t : doc["tiles"]) {
                const int id = t.at("id");
                const auto props = raw_properties(t);
                const RawProperty* c = find(props, "collision");
                if (!c) continue;
                if (id < 0 || id >= out.count) {
                    faults.push_back(label + ": tile " + std::to_string(id) + " is outside the tileset");
                    continue;
                }
                const std::string kind = c->value.is_string() ? c->value.get<std::string>() : "";
                if (kind == "solid") out.collision[id] = rules.types->id(rules.solid_type);
                else if (kind == "oneway") out.collision[id] = rules.types->id(rules.oneway_type);
                else if (!kind.empty())
                    faults.push_back(label + ": tile " + std::to_string(id) + ": collision must be \"solid\" or \"oneway\", not \"" + kind + "\"");
            }
    } catch (const json::exception& e) {
        faults.push_back(label + ": missing or malformed field (" + e.what() + ")");
    }
}

void check_object_properties(const TypeInfo& info, const json& obj, Placement& placement, const std::string& where,
                             std::vector<std::string>& faults) {
    const auto props = raw_properties(obj);
    for (const auto& p : props) {
        const PropertySpec* rule = nullptr;
        for (const auto& s : info.properties)
            if (s.name == p.name) rule = &s;
        if (!rule) {
            faults.push_back(where + ": type " + info.name + " has no property \"" + p.name + "\"");
            continue;
        }
        Properties::Value v;
        v.name = p.name;
        switch (rule->kind) {
        case PropertySpec::Kind::number:
            if (!p.value.is_number()) {
                faults.push_back(where + ": property \"" + p.name + "\" must be a number");
                continue;
            }
            v.number = p.value.get<double>();
            if (!std::isfinite(v.number) || v.number < rule->min || v.number > rule->max) {
                std::ostringstream m;
                m << where << ": property \"" << p.name << "\" is " << v.number << ", outside " << rule->min << " to "
                  << rule->max;
                faults.push_back(m.str());
                continue;
            }
            break;
        case PropertySpec::Kind::flag:
            if (!p.value.is_boolean()) {
                faults.push_back(where + ": property \"" + p.name + "\" must be true or false");
                continue;
            }
            v.number = p.value.get<bool>() ? 1 : 0;
            break;
        case PropertySpec::Kind::text:
            if (!p.value.is_string()) {
                faults.push_back(where + ": property \"" + p.name + "\" must be text");
                continue;
            }
            v.text = p.value.get<std::string>();
            break;
        }
        placement.properties.values.push_back(std::move(v));
    }
    for (const auto& s : info.properties)
        if (s.required && !find(props, s.name))
            faults.push_back(where + ": type " + info.name + " needs the property \"" + s.name + "\"");
}

void load_objects(const json& layer, const SceneRules& rules, SceneData& scene, std::vector<std::string>& faults) {
    if (!layer.contains("objects") || !layer["objects"].is_array()) {
        faults.push_back("object layer \"" + layer.value("name", std::string()) + "\" has no objects list");
        return;
    }
    for (const auto& obj : layer["objects"]) {
        const int oid = obj.value("id", 0);
        std::string type = obj.value("type", std::string());
        if (type.empty()) type = obj.value("class", std::string());
        const double ox = obj.value("x", std::nan("")), oy = obj.value("y", std::nan(""));
        std::ostringstream w;
        w << "object " << oid;
        if (!type.empty()) w << " (" << type << ")";
        const std::string where = w.str();
        if (type.empty()) {
            faults.push_back(where + ": no type");
            continue;
        }
        const TypeId t = rules.types->find(type);
        if (t == no_type) {
            faults.push_back(where + ": unknown type \"" + type + "\"");
            continue;
        }
        const TypeInfo& info = rules.types->info(t);
        if (!info.make) {
            faults.push_back(where + ": \"" + type + "\" is a category and cannot be placed");
            continue;
        }
        if (!std::isfinite(ox) || !std::isfinite(oy)) {
            faults.push_back(where + ": position is missing or not a number");
            continue;
        }
        Placement p;
        p.type = t;
        p.x = ox;
        p.y = oy;
        p.object_id = oid;
        p.properties.width = obj.value("width", 0.0);
        p.properties.height = obj.value("height", 0.0);
        if (info.sized && (p.properties.width <= 0 || p.properties.height <= 0)) {
            faults.push_back(where + ": a " + type + " needs a width and a height");
            continue;
        }
        check_object_properties(info, obj, p, where, faults);
        scene.objects.push_back(std::move(p));
    }
}

std::vector<std::uint32_t> layer_data(const json& layer, const std::string& where, std::vector<std::string>& faults) {
    std::vector<std::uint32_t> out;
    if (layer.contains("encoding") && layer["encoding"] != "csv") {
        faults.push_back(where + ": tile data must be stored as CSV (set the map's tile layer format to CSV)");
        return out;
    }
    if (!layer.contains("data") || !layer["data"].is_array()) {
        faults.push_back(where + ": no tile data");
        return out;
    }
    for (const auto& v : layer["data"]) {
        if (!v.is_number_unsigned()) {
            faults.push_back(where + ": tile data holds something that is not a tile number");
            return {};
        }
        out.push_back(v.get<std::uint32_t>());
    }
    return out;
}

void merge_terrain(const TileLayer& layer, const SceneData& scene, std::vector<TerrainRun>& out) {
    auto kind_at = [&](int col, int row) -> TypeId {
        const std::uint32_t gid = layer.gids[static_cast<size_t>(row) * layer.width + col] & ~flip_bits;
        if (gid == 0) return no_type;
        for (auto it = scene.tilesets.rbegin(); it != scene.tilesets.rend(); ++it)
            if (gid >= it->first_gid) {
                const std::uint32_t local = gid - it->first_gid;
                return local < it->collision.size() ? it->collision[local] : no_type;
            }
        return no_type;
    };
    // Runs of one kind along a row become one entity: far fewer entities than tiles.
    for (int row = 0; row < layer.height; ++row) {
        int col = 0;
        while (col < layer.width) {
            const TypeId k = kind_at(col, row);
            if (k == no_type) {
                ++col;
                continue;
            }
            int end = col + 1;
            while (end < layer.width && kind_at(end, row) == k) ++end;
            out.push_back({k,
                           {static_cast<long long>(col) * scene.tile_width, static_cast<long long>(row) * scene.tile_height,
                            static_cast<long long>(end) * scene.tile_width,
                            static_cast<long long>(row + 1) * scene.tile_height}});
            col = end;
        }
    }
}

void load_layers(const json& layers, const SceneRules& rules, SceneData& scene, std::vector<std::string>& faults,
                 bool& seen_objects, int& index) {
    for (const auto& layer : layers) {
        const std::string type = layer.value("type", std::string());
        const std::string lname = layer.value("name", std::string());
        ++index;
        if (type == "group") {
            if (layer.contains("layers")) load_layers(layer["layers"], rules, scene, faults, seen_objects, index);
        } else if (type == "objectgroup") {
            seen_objects = true;
            load_objects(layer, rules, scene, faults);
        } else if (type == "tilelayer") {
            const std::string where = "tile layer \"" + lname + "\"";
            TileLayer tl;
            tl.name = lname;
            tl.width = layer.value("width", 0);
            tl.height = layer.value("height", 0);
            tl.parallax_x = layer.value("parallaxx", 1.0);
            tl.parallax_y = layer.value("parallaxy", 1.0);
            tl.gids = layer_data(layer, where, faults);
            if (tl.gids.empty()) continue;
            if (tl.width <= 0 || tl.height <= 0 || tl.gids.size() != static_cast<size_t>(tl.width) * tl.height) {
                faults.push_back(where + ": its data does not match its size " + std::to_string(tl.width) + "x" +
                                 std::to_string(tl.height));
                continue;
            }
            for (std::uint32_t g : tl.gids) {
                const std::uint32_t gid = g & ~flip_bits;
                if (gid == 0) continue;
                bool known = false;
                for (const auto& ts : scene.tilesets)
                    if (gid >= ts.first_gid && gid < ts.first_gid + static_cast<std::uint32_t>(ts.count)) known = true;
                if (!known) {
                    faults.push_back(where + ": tile number " + std::to_string(gid) + " is in no tileset");
                    break;
                }
            }
            // Layers before the objects are drawn behind them, later ones in front.
            const auto depth_prop = raw_properties(layer);
            if (const RawProperty* d = find(depth_prop, "depth"); d && d->value.is_number()) tl.depth = d->value.get<double>();
            else tl.depth = seen_objects ? -10000.0 - index : 10000.0 - index;
            merge_terrain(tl, scene, scene.terrain);  // hidden layers still collide: a designer may hide terrain art
            if (layer.value("visible", true)) scene.layers.push_back(std::move(tl));
        } else if (type == "imagelayer") {
            faults.push_back("layer \"" + lname + "\": image layers are not supported; use the map's backdrop property");
        }
    }
}

} // namespace

SceneData load_scene(const std::string& name, const std::string& path, const SceneRules& rules) {
    std::vector<std::string> faults;
    SceneData scene;
    scene.name = name;
    scene.file = path;
    const json doc = read_json(path, faults);
    auto fail = [&]() {
        std::string msg = path + ":";
        for (const auto& f : faults) msg += "\n  " + f;
        throw SceneError(msg);
    };
    if (!faults.empty()) fail();
    if (!doc.is_object()) {
        faults.push_back("not a map (the file holds no JSON object)");
        fail();
    }
    try {
        if (doc.value("orientation", std::string("orthogonal")) != "orthogonal") faults.push_back("the map must be orthogonal");
        if (doc.value("infinite", false)) faults.push_back("the map must not be infinite (fixed size)");
        scene.tile_width = doc.at("tilewidth");
        scene.tile_height = doc.at("tileheight");
        const int w = doc.at("width"), h = doc.at("height");
        if (scene.tile_width <= 0 || scene.tile_height <= 0 || w <= 0 || h <= 0 || w > 100000 || h > 100000)
            faults.push_back("map size and tile size must be positive");
        scene.width = w * scene.tile_width;
        scene.height = h * scene.tile_height;
        if (doc.contains("backgroundcolor") && !parse_color(doc["backgroundcolor"].get<std::string>(), scene.background))
            faults.push_back("backgroundcolor must be #rrggbb");

        const auto props = raw_properties(doc);
        for (const auto& p : props) {
            if (p.name == "start_code") {
                scene.start_code = p.value.is_string() ? p.value.get<std::string>() : "";
                if (!rules.start_codes.count(scene.start_code)) {
                    std::string known;
                    for (const auto& c : rules.start_codes) known += (known.empty() ? "" : ", ") + c;
                    faults.push_back("map property start_code \"" + scene.start_code + "\" is not one of: " + known);
                }
            } else if (p.name == "view_width" || p.name == "view_height") {
                const double v = p.value.is_number() ? p.value.get<double>() : -1;
                if (v < 16 || v > 4096 || v != std::floor(v))
                    faults.push_back("map property " + p.name + " must be a whole number from 16 to 4096");
                else (p.name == "view_width" ? scene.view_width : scene.view_height) = static_cast<int>(v);
            } else if (p.name == "view_follow") {
                scene.follow = p.value.is_string() ? p.value.get<std::string>() : "";
                if (rules.types->find(scene.follow) == no_type)
                    faults.push_back("map property view_follow names the unknown type \"" + scene.follow + "\"");
            } else if (p.name == "backdrop") {
                scene.backdrop = p.value.is_string() ? p.value.get<std::string>() : "";
            } else if (p.name == "backdrop_parallax") {
                if (!p.value.is_number()) faults.push_back("map property backdrop_parallax must be a number");
                else scene.backdrop_parallax = p.value.get<double>();
            } else {
                faults.push_back("unknown map property \"" + p.name + "\"");
            }
        }

        const std::string dir = fs::path(path).parent_path().string();
        if (doc.contains("tilesets"))
            for (const auto& ts : doc["tilesets"]) {
                Tileset t;
                t.first_gid = ts.at("firstgid");
                load_tileset(ts, dir, rules, t, faults);
                scene.tilesets.push_back(std::move(t));
            }
        bool seen_objects = false;
        int index = 0;
        if (doc.contains("layers")) load_layers(doc.at("layers"), rules, scene, faults, seen_objects, index);
    } catch (const json::exception& e) {
        faults.push_back(std::string("missing or malformed field (") + e.what() + ")");
    }
    if (!faults.empty()) fail();
    return scene;
}

std::vector<std::string> load_manifest(const std::string& path) {
    std::vector<std::string> faults;
    const json doc = read_json(path, faults);
    std::vector<std::string> names;
    if (faults.empty()) {
        if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
            faults.push_back("needs a \"scenes\" list");
        else
            for (const auto& s : doc["scenes"]) {
                if (!s.is_string() || s.get<std::string>().empty()) {
                    faults.push_back("every scene must be a name");
                    continue;
                }
                const std::string n = s;
                if (std::find(names.begin(), names.end(), n) != names.end()) faults.push_back("scene " + n + " is listed twice");
                if (n.find_first_of("/\\.") != std::string::npos) faults.push_back("scene name " + n + " must be a plain name");
                names.push_back(n);
            }
        if (faults.empty() && names.empty()) faults.push_back("lists no scenes");
    }
    if (!faults.empty()) {
        std::string msg = path + ":";
        for (const auto& f : faults) msg += "\n  " + f;
        throw SceneError(msg);
    }
    return names;
}

} // namespace rt
