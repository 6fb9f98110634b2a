/*
 * Turns a Tiled map in JSON, with the tileset files it names, into a SceneData, and a manifest
 * file into an ordered list of scene names. Each helper checks what it reads, writes what is wrong
 * into a shared Faults and carries on where it can, so that one run reports many faults;
 * load_scene and load_manifest throw them together as one SceneError at the end. The order in
 * load_scene matters: the map's size and properties come first, then the tilesets, then the
 * layers, whose tiles are looked up in those tilesets and whose objects are checked against that
 * size. LayerWalk carries the state that nested group layers share.
 */
#include "scene_data.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace rt {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The top three bits of a stored tile number say how the tile is flipped. They must be masked off
// before a number is compared with a tileset's range, but they stay in TileLayer::gids.
constexpr std::uint32_t flip_bits = 0xE0000000u;

// What a map may declare. Everything built from an accepted scene (the collision grid over its
// area, its terrain runs and entities, the tiles drawn) then fits in memory and in the integers
// that hold it, so a scene that loads also starts.
constexpr std::uintmax_t max_file_size = 16u << 20;  // bytes of a map or tileset file
// A side of 4096 is allowed only while the product stays within max_tiles: 4096x256 is just
// accepted, 4096x257 is not.
constexpr long long max_side = 4096;                 // tiles along a map's or a layer's side
constexpr long long max_tiles = 1 << 20;             // tiles of a map, and of each of its layers
constexpr long long max_area = 1LL << 30;            // scene pixels, width times height
constexpr long long max_tile_size = 1024;            // pixels
constexpr long long max_tileset_tiles = 1 << 16;
constexpr long long max_gid = ~flip_bits;            // tile numbers leave the top bits to the flip flags
constexpr long long max_view_tiles = 1 << 14;        // tiles of one layer drawn in a frame
constexpr size_t max_tilesets = 256;
constexpr int max_tile_layers = 64;
constexpr int max_group_depth = 32;
constexpr size_t max_start_entities = 1 << 16;  // terrain runs and objects made when the scene starts
constexpr double position_margin = 4096;         // pixels beyond the map's edges where an object may stand
// 4096 * 1024 = 4194304 pixels, the longest side a map could have by the two limits above.
constexpr double max_object_size = static_cast<double>(max_side * max_tile_size);
constexpr double max_parallax = 100;
constexpr size_t max_listed_faults = 50;

// The faults of one file. Only the first ones are kept: a file of a million bad objects gives a
// message a person can read, in memory the loader can spare.
class Faults {
public:
    // Past the fiftieth fault only the number grows, so kept_ is never empty while more_ is above
    // zero. empty() relies on that.
    void push_back(std::string fault) {
        if (kept_.size() < max_listed_faults) kept_.push_back(std::move(fault));
        else ++more_;
    }
    bool empty() const { return kept_.empty(); }
    // Counts the dropped faults too, so comparing the count before and after a step tells whether
    // it found a fault even when the list is already full.
    size_t count() const { return kept_.size() + more_; }
    // Throws one SceneError with a line for each kept fault. It does not check that there are any,
    // so callers ask empty() first.
    [[noreturn]] void fail(const std::string& path) const {
        std::string msg = path + ":";
        for (const auto& f : kept_) msg += "\n  " + f;
        if (more_) msg += "\n  and " + std::to_string(more_) + " more";
        throw SceneError(msg);
    }
    // Copies `other`'s faults under `label`.
    void add(const std::string& label, const Faults& other) {
        // Goes through push_back, so the limit holds for the joined list as well. With 10 faults
        // here and 50 kept plus 7 more in `other`, 40 are copied, 10 are only counted, and the
        // next line brings more_ to 17.
        for (const auto& f : other.kept_) push_back(label + ": " + f);
        more_ += other.more_;
    }

private:
    std::vector<std::string> kept_;
    size_t more_ = 0;
};

// Returns a null value on failure, but a file may itself hold just null, so callers must look at
// `faults` and not at the result. The checks run from cheap to costly: nothing is allocated for
// the text until the file is known to be a regular one within the size limit.
json read_json(const std::string& path, Faults& faults) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        faults.push_back("cannot be read");
        return {};
    }
    // A directory or a device exists too, but has no size that could be trusted for the buffer
    // below.
    if (!fs::is_regular_file(status)) {
        faults.push_back("is not a file");
        return {};
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        faults.push_back("cannot be read");
        return {};
    }
    if (size > max_file_size) {
        faults.push_back("is larger than " + std::to_string(max_file_size >> 20) + " MB");
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    // Covers a file that could not be opened as well as one that became shorter since its size was
    // taken. An empty file passes here and is reported by the parser as malformed.
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
        faults.push_back("cannot be read");
        return {};
    }
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        // Syntax errors and numbers that no double holds (1e400) alike.
        faults.push_back(std::string("malformed JSON: ") + e.what());
        return {};
    }
}

// --- fields ------------------------------------------------------------------------------------

// A value as the file has it, shortened, for messages.
std::string shown(const json& v) {
    // dump() writes the whole value, so a large list is written out once before it is cut. The cut
    // text is 37 characters and three dots, 40 in all.
    std::string s = v.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

std::string prefix(const std::string& where) { return where.empty() ? "" : where + ": "; }

// Gives nullptr both for a missing key and for an owner that is no object, so callers may pass any
// value without checking it first. The pointer leads into `owner` and lasts only as long as that
// value is neither changed nor destroyed.
const json* field(const json& owner, const char* key) {
    if (!owner.is_object()) return nullptr;
    const auto it = owner.find(key);
    return it == owner.end() ? nullptr : &*it;
}

// A whole number from lo to hi. Floats are checked before they are converted: one beyond the
// integer's range would convert with undefined behaviour.
std::optional<long long> whole(const json& v, long long lo, long long hi) {
    // The parser stores whole numbers without a minus sign as unsigned, and is_number_integer() is
    // true for those too, so this case must come first: a value above the signed range would
    // otherwise turn negative in the conversion. The cast of `hi` needs it to be zero or more,
    // which holds for all the callers here.
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return std::nullopt;
        const long long n = static_cast<long long>(u);
        return n < lo ? std::nullopt : std::optional(n);
    }
    if (v.is_number_integer()) {
        const long long n = v.get<std::int64_t>();
        return n < lo || n > hi ? std::nullopt : std::optional(n);
    }
    // A number written with a fraction or an exponent counts when its value is whole: 16.0 gives
    // 16, while 16.5 is refused.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d != std::floor(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi)) return std::nullopt;
        return static_cast<long long>(d);
    }
    return std::nullopt;
}

// A required whole-number field; a fault names the owner, the field, what it holds and its range.
bool read_whole(const json& owner, const char* key, long long lo, long long hi, long long& out, const std::string& where,
                Faults& faults) {
    // `out` is written only on success, so a caller that goes on after a fault still has its own
    // starting value there. Callers join several results with &= rather than &&, so that all the
    // fields are read and every bad one is reported.
    const json* v = field(owner, key);
    const std::string rule = "; it must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (!v) {
        faults.push_back(prefix(where) + key + " is missing" + rule);
        return false;
    }
    const auto n = whole(*v, lo, hi);
    if (!n) {
        faults.push_back(prefix(where) + key + " is " + shown(*v) + rule);
        return false;
    }
    out = *n;
    return true;
}

// An optional number field from lo to hi; `fallback` when absent or wrong.
double read_real(const json& owner, const char* key, double fallback, double lo, double hi, const std::string& where,
                 Faults& faults) {
    // An absent field is no fault; a wrong one is reported and then replaced by the fallback, so
    // that reading can go on and find further faults. read_text and read_flag work the same way.
    const json* v = field(owner, key);
    if (!v) return fallback;
    if (!v->is_number() || v->get<double>() < lo || v->get<double>() > hi) {
        std::ostringstream m;
        m << prefix(where) << key << " is " << shown(*v) << "; it must be a number from " << lo << " to " << hi;
        faults.push_back(m.str());
        return fallback;
    }
    return v->get<double>();
}

std::string read_text(const json& owner, const char* key, const std::string& fallback, const std::string& where,
                      Faults& faults) {
    const json* v = field(owner, key);
    if (!v) return fallback;
    if (!v->is_string()) {
        faults.push_back(prefix(where) + key + " is " + shown(*v) + "; it must be text");
        return fallback;
    }
    return v->get<std::string>();
}

bool read_flag(const json& owner, const char* key, bool fallback, const std::string& where, Faults& faults) {
    const json* v = field(owner, key);
    if (!v) return fallback;
    if (!v->is_boolean()) {
        faults.push_back(prefix(where) + key + " is " + shown(*v) + "; it must be true or false");
        return fallback;
    }
    return v->get<bool>();
}

// Tiled stores custom properties as [{name, type, value}].
struct RawProperty {
    std::string name;
    json value;
};

// Entries without a text name are passed over. One without a value gets a null, which then fails
// the callers' checks for a number, a flag or text as any value of the wrong kind does.
std::vector<RawProperty> raw_properties(const json& owner) {
    std::vector<RawProperty> out;
    const json* list = field(owner, "properties");
    if (!list || !list->is_array()) return out;
    for (const auto& p : *list) {
        const json* name = field(p, "name");
        if (!name || !name->is_string()) continue;
        const json* value = field(p, "value");
        out.push_back({name->get<std::string>(), value ? *value : json()});
    }
    return out;
}

// Returns the first property of that name. The pointer leads into `props`, so the list must
// outlive its use.
const RawProperty* find(const std::vector<RawProperty>& props, const std::string& name) {
    for (const auto& p : props)
        if (p.name == name) return &p;
    return nullptr;
}

// Takes #rrggbb and #aarrggbb. Only the last six digits are used, so the alpha is dropped:
// "#80ff8000" gives 255, 128, 0. `out` is left alone when the text is refused.
bool parse_color(const std::string& s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    // Checking every digit first means that std::stoul below can neither throw nor stop early.
    if (s[0] != '#' || !std::all_of(s.begin() + 1, s.end(), [](unsigned char c) { return std::isxdigit(c); })) return false;
    const unsigned v = static_cast<unsigned>(std::stoul(s.substr(s.size() - 6), nullptr, 16));
    out = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    return true;
}

// The tileset a tile number belongs to, or nullptr. The tilesets are in ascending order.
const Tileset* tileset_of(const std::vector<Tileset>& tilesets, std::uint32_t gid) {
    // Finds the first tileset that starts beyond `gid` and steps back to the one before it. With
    // tilesets starting at 1 (10 tiles) and 101 (20 tiles), 105 is tile 4 of the second, while 50
    // steps back to the first, where 49 is not below 10, so it belongs to none. The number must
    // come without its flip bits.
    auto it = std::upper_bound(tilesets.begin(), tilesets.end(), gid,
                               [](std::uint32_t g, const Tileset& t) { return g < t.first_gid; });
    if (it == tilesets.begin()) return nullptr;
    --it;
    return gid - it->first_gid < static_cast<std::uint32_t>(it->count) ? &*it : nullptr;
}

// --- tilesets ----------------------------------------------------------------------------------

std::string tileset_label(const json& ts) {
    const json* source = field(ts, "source");
    return source && source->is_string() ? "tileset " + source->get<std::string>() : "tileset";
}

// Fills `out` from a tileset that is either written inside the map or kept in a file of its own.
// True means that `out` can be used for looking up tiles; bad collision marks are reported in
// `faults` but still give true. False means the caller must not keep it.
bool load_tileset(const json& ts, const std::string& base_dir, const SceneRules& rules, Tileset& out, Faults& faults) {
    if (!ts.is_object()) {
        faults.push_back("tileset " + shown(ts) + ": not a tileset");
        return false;
    }
    const std::string label = tileset_label(ts);
    const json* source = field(ts, "source");
    long long first = 0;
    // The first tile number is read from the map's entry `ts`, never from the tileset file: it
    // says where this map places the tileset among its tile numbers.
    if (!read_whole(ts, "firstgid", 1, max_gid, first, label, faults)) return false;
    out.first_gid = static_cast<std::uint32_t>(first);

    // A copy, which is replaced by the file's content when there is a source. `source` points into
    // `ts` and not into `doc`, so it stays valid through that.
    json doc = ts;
    std::string dir = base_dir;
    if (source) {
        if (!source->is_string() || source->get<std::string>().empty()) {
            faults.push_back(label + ": source is " + shown(*source) + "; it must be a file name");
            return false;
        }
        const std::string path = (fs::path(base_dir) / source->get<std::string>()).lexically_normal().string();
        // Collected apart, because read_json's messages do not name their file; add() puts the
        // tileset's label before them.
        Faults sub;
        doc = read_json(path, sub);
        if (!sub.empty()) {
            faults.add(label, sub);
            return false;
        }
        if (!doc.is_object()) {
            faults.push_back(label + ": not a tileset (the file holds no JSON object)");
            return false;
        }
        // The image is named relative to the file that mentions it, so for an external tileset the
        // base changes from the map's directory to the tileset's.
        dir = fs::path(path).parent_path().string();
    }

    const std::string image = read_text(doc, "image", "", label, faults);
    if (image.empty()) {
        faults.push_back(label + ": needs an image");
        return false;
    }
    out.image = (fs::path(dir) / image).lexically_normal().string();
    long long tw = 0, th = 0, columns = 0, count = 0;
    bool ok = read_whole(doc, "tilewidth", 1, max_tile_size, tw, label, faults);
    ok &= read_whole(doc, "tileheight", 1, max_tile_size, th, label, faults);
    ok &= read_whole(doc, "columns", 1, max_tileset_tiles, columns, label, faults);
    ok &= read_whole(doc, "tilecount", 1, max_tileset_tiles, count, label, faults);
    if (!ok) return false;
    // Compares the last tile number: a tileset of 100 tiles from 1 ends at 100. Keeping it within
    // max_gid also keeps first_gid + count inside 32 bits, which the overlap check in load_scene
    // adds up.
    if (first + count - 1 > max_gid) {
        faults.push_back(label + ": its tile numbers go past " + std::to_string(max_gid));
        return false;
    }
    out.tile_width = static_cast<int>(tw);
    out.tile_height = static_cast<int>(th);
    out.columns = static_cast<int>(columns);
    out.count = static_cast<int>(count);
    // One entry for each tile, so that any tile number tileset_of accepts can index it. Tiles
    // without a collision property keep no_type and do not block.
    out.collision.assign(static_cast<size_t>(out.count), no_type);

    const json* tiles = field(doc, "tiles");
    if (!tiles) return true;
    if (!tiles->is_array()) {
        faults.push_back(label + ": tiles must be a list");
        return false;
    }
    for (const auto& t : *tiles) {
        const auto props = raw_properties(t);
        const RawProperty* c = find(props, "collision");
        if (!c) continue;
        const json* id_field = field(t, "id");
        // The id counts from 0 within the tileset, so it must be below `count`. It becomes an
        // index into out.collision, which is why a bad one is reported and passed over.
        const auto id = id_field ? whole(*id_field, 0, count - 1) : std::nullopt;
        if (!id) {
            faults.push_back(label + ": tile " + (id_field ? shown(*id_field) : "without an id") + " is outside the tileset");
            continue;
        }
        // A value that is not text becomes empty here, and so ends in the fault below with the
        // real value shown.
        const std::string kind = c->value.is_string() ? c->value.get<std::string>() : "";
        if (kind == "solid") out.collision[static_cast<size_t>(*id)] = rules.types->id(rules.solid_type);
        else if (kind == "oneway") out.collision[static_cast<size_t>(*id)] = rules.types->id(rules.oneway_type);
        else
            faults.push_back(label + ": tile " + std::to_string(*id) + ": collision must be \"solid\" or \"oneway\", not " +
                             shown(c->value));
    }
    return true;
}

// --- objects -----------------------------------------------------------------------------------

void check_object_properties(const TypeInfo& info, const json& obj, Placement& placement, const std::string& where,
                             Faults& faults) {
    const auto props = raw_properties(obj);
    // A `continue` inside the switch leaves for the next property, so a value that fails its check
    // is reported and never reaches the placement.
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
            // Flags share the number field: true is kept as 1, false as 0.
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
    // Looks in the raw properties, not in the accepted values, so a required property that is
    // present but wrong is reported once, for its value, and not a second time as missing.
    for (const auto& s : info.properties)
        if (s.required && !find(props, s.name))
            faults.push_back(where + ": type " + info.name + " needs the property \"" + s.name + "\"");
}

// Adds a Placement for each object that passes. One whose custom properties were refused is still
// added, but the fault keeps load_scene from returning the scene. `map_sized` says that
// scene.width and scene.height have been filled in.
void load_objects(const json& layer, const std::string& lname, const SceneRules& rules, SceneData& scene,
                  bool map_sized, Faults& faults) {
    const json* objects = field(layer, "objects");
    if (!objects || !objects->is_array()) {
        faults.push_back("object layer \"" + lname + "\" has no objects list");
        return;
    }
    for (const auto& obj : *objects) {
        if (!obj.is_object()) {
            faults.push_back("object layer \"" + lname + "\": " + shown(obj) + " is not an object");
            continue;
        }
        const json* id_field = field(obj, "id");
        // A missing id is no fault and counts as 0. `oid` is therefore empty only when the field
        // exists and is wrong, which is why the label below may use *id_field in that case.
        const auto oid = id_field ? whole(*id_field, 0, INT_MAX) : std::optional(0LL);
        // The label of an object contains its type, which is still being read here, so these
        // faults wait in a list of their own until the label is made.
        Faults local;
        std::string type = read_text(obj, "type", "", "", local);
        // The type may stand under either key; "class" is asked only when "type" gives nothing.
        if (type.empty()) type = read_text(obj, "class", "", "", local);
        std::ostringstream w;
        w << "object " << (oid ? std::to_string(*oid) : shown(*id_field));
        if (!type.empty()) w << " (" << type << ")";
        const std::string where = w.str();
        faults.add(where, local);
        if (!oid) {
            faults.push_back(where + ": id must be a whole number from 0 to " + std::to_string(INT_MAX));
            continue;
        }
        if (type.empty()) {
            // If reading the type failed, that was already reported above, and "no type" would
            // only repeat it.
            if (local.empty()) faults.push_back(where + ": no type");
            continue;
        }
        const TypeId t = rules.types->find(type);
        if (t == no_type) {
            // Types are checked here, before the scene starts, so that a misspelled name appears
            // in the list of faults together with the others.
            faults.push_back(where + ": unknown type \"" + type + "\"");
            continue;
        }
        const TypeInfo& info = rules.types->info(t);
        if (!info.make) {
            faults.push_back(where + ": \"" + type + "\" is a category and cannot be placed");
            continue;
        }
        const json* jx = field(obj, "x");
        const json* jy = field(obj, "y");
        if (!jx || !jy || !jx->is_number() || !jy->is_number()) {
            faults.push_back(where + ": position is missing or not a number");
            continue;
        }
        Placement p;
        p.type = t;
        p.x = jx->get<double>();
        p.y = jy->get<double>();
        p.object_id = static_cast<int>(*oid);
        // Far outside the map an object could never matter, and its position would leave the
        // integers that the collision boxes use.
        if (map_sized && (p.x < -position_margin || p.x > scene.width + position_margin || p.y < -position_margin ||
                          p.y > scene.height + position_margin)) {
            std::ostringstream m;
            m << where << ": position " << p.x << ", " << p.y << " is more than " << position_margin
              << " pixels outside the map";
            faults.push_back(m.str());
            continue;
        }
        // read_real falls back to 0 after a fault, which for a sized type would bring a second,
        // misleading message about a missing size. Comparing the counts ends this object first.
        const size_t before = faults.count();
        p.properties.width = read_real(obj, "width", 0, 0, max_object_size, where, faults);
        p.properties.height = read_real(obj, "height", 0, 0, max_object_size, where, faults);
        if (faults.count() != before) continue;
        // Width and height are 0 when absent, so this also catches a point object of a type that
        // needs an area.
        if (info.sized && (p.properties.width <= 0 || p.properties.height <= 0)) {
            faults.push_back(where + ": a " + type + " needs a width and a height");
            continue;
        }
        check_object_properties(info, obj, p, where, faults);
        scene.objects.push_back(std::move(p));
    }
}

// --- tile layers -------------------------------------------------------------------------------

std::vector<std::uint32_t> layer_data(const json& layer, const std::string& where, Faults& faults) {
    std::vector<std::uint32_t> out;
    if (const json* e = field(layer, "encoding"); e && *e != "csv") {
        faults.push_back(where + ": tile data must be stored as CSV (set the map's tile layer format to CSV)");
        return out;
    }
    const json* data = field(layer, "data");
    if (!data || !data->is_array()) {
        faults.push_back(where + ": no tile data");
        return out;
    }
    // Checked before the copy, so that the memory for one layer is bounded whatever the file says.
    if (data->size() > static_cast<size_t>(max_tiles)) {
        faults.push_back(where + ": holds more than " + std::to_string(max_tiles) + " tiles");
        return out;
    }
    out.reserve(data->size());
    for (const auto& v : *data) {
        // One bad entry drops the whole layer: leaving it out would shift every tile after it.
        // Negative numbers and numbers with a fraction are refused as well, since the parser
        // stores neither as unsigned.
        if (!v.is_number_unsigned() || v.get<std::uint64_t>() > UINT32_MAX) {
            faults.push_back(where + ": tile data holds something that is not a tile number");
            return {};
        }
        out.push_back(v.get<std::uint32_t>());
    }
    return out;
}

// Appends the layer's terrain runs; stops once `out` holds more than a scene may start with.
void merge_terrain(const TileLayer& layer, const SceneData& scene, std::vector<TerrainRun>& out) {
    // The type a cell collides as, or no_type for an empty or passable cell. The flip bits are
    // masked off, so a flipped tile collides just like the unflipped one. The index relies on the
    // layer holding width * height numbers, which load_tile_layer checks before it calls
    // merge_terrain.
    auto kind_at = [&](int col, int row) -> TypeId {
        const std::uint32_t gid = layer.gids[static_cast<size_t>(row) * layer.width + col] & ~flip_bits;
        if (gid == 0) return no_type;
        const Tileset* ts = tileset_of(scene.tilesets, gid);
        return ts ? ts->collision[gid - ts->first_gid] : no_type;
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
            // The box is left, top, right, bottom in scene pixels, the last two exclusive. Tiles
            // of 16 pixels that block in columns 3 to 5 of row 2 give 48, 32, 96, 48. A solid tile
            // beside a oneway one starts a new run, and rows are never joined.
            out.push_back({k,
                           {static_cast<long long>(col) * scene.tile_width, static_cast<long long>(row) * scene.tile_height,
                            static_cast<long long>(end) * scene.tile_width,
                            static_cast<long long>(row + 1) * scene.tile_height}});
            // Stopping one past the limit is enough: the total checked at the end of load_scene is
            // then too high and the scene is refused.
            if (out.size() > max_start_entities) return;
            col = end;
        }
    }
}

// What a walk over the layers carries along. There is one for the whole map, handed by reference
// into nested groups, so the counters run on in file order through groups and do not start again
// inside them. The references must outlive the walk.
struct LayerWalk {
    const SceneRules& rules;
    SceneData& scene;
    Faults& faults;
    bool map_sized = false;
    bool seen_objects = false;
    int index = 0;
    int tile_layers = 0;
};

void load_tile_layer(const json& layer, const std::string& lname, LayerWalk& walk) {
    SceneData& scene = walk.scene;
    Faults& faults = walk.faults;
    const std::string where = "tile layer \"" + lname + "\"";
    // The count goes on past the limit, so that only the first layer too many is reported and the
    // rest are skipped silently.
    if (++walk.tile_layers > max_tile_layers) {
        if (walk.tile_layers == max_tile_layers + 1)
            faults.push_back(where + ": a map may have at most " + std::to_string(max_tile_layers) + " tile layers");
        return;
    }
    TileLayer tl;
    tl.name = lname;
    long long w = 0, h = 0;
    // The remaining fields and the tile data are read even if the size is wrong, so that their
    // faults appear in the same message.
    bool sized = read_whole(layer, "width", 1, max_side, w, where, faults);
    sized &= read_whole(layer, "height", 1, max_side, h, where, faults);
    tl.parallax_x = read_real(layer, "parallaxx", 1.0, -max_parallax, max_parallax, where, faults);
    tl.parallax_y = read_real(layer, "parallaxy", 1.0, -max_parallax, max_parallax, where, faults);
    const bool visible = read_flag(layer, "visible", true, where, faults);
    tl.gids = layer_data(layer, where, faults);
    if (!sized || tl.gids.empty()) return;
    tl.width = static_cast<int>(w);
    tl.height = static_cast<int>(h);
    // The data holds at most max_tiles numbers, so this also refuses a layer such as 4096x4096,
    // which passes the limits on its sides alone.
    if (tl.gids.size() != static_cast<size_t>(w * h)) {
        faults.push_back(where + ": its data does not match its size " + std::to_string(w) + "x" + std::to_string(h));
        return;
    }
    // Every tile must belong to a tileset before terrain is made or the layer kept. The first
    // unknown number ends the layer, as a missing tileset would otherwise fill the message with
    // one fault for each tile.
    for (std::uint32_t g : tl.gids) {
        const std::uint32_t gid = g & ~flip_bits;
        if (gid != 0 && !tileset_of(scene.tilesets, gid)) {
            faults.push_back(where + ": tile number " + std::to_string(gid) + " is in no tileset");
            return;
        }
    }
    // Layers before the objects are drawn behind them, later ones in front.
    const auto props = raw_properties(layer);
    // A depth set on the layer wins. Otherwise it follows from the place in the file, where larger
    // depths are drawn first: a third layer gets 9997 before any object layer, a fifth one after
    // it gets -10005. Subtracting the index puts later layers in front of earlier ones.
    if (const RawProperty* d = find(props, "depth"); d && d->value.is_number()) tl.depth = d->value.get<double>();
    else tl.depth = walk.seen_objects ? -10000.0 - walk.index : 10000.0 - walk.index;
    // The runs are measured with the map's tile size, which is filled in only when map_sized is
    // true. This must also come before the next line, which moves the layer away.
    if (walk.map_sized) merge_terrain(tl, scene, scene.terrain);  // hidden layers still collide: a designer may hide terrain art
    if (visible) scene.layers.push_back(std::move(tl));
}

// Walks one list of layers and calls itself for groups. `depth` is the number of groups around the
// list, 0 for the map's own.
void load_layers(const json& layers, LayerWalk& walk, int depth) {
    if (!layers.is_array()) {
        walk.faults.push_back("layers must be a list");
        return;
    }
    for (const auto& layer : layers) {
        // Groups, object layers and unusable entries count as well, so the index gives each layer
        // in the file its own place in the drawing order.
        ++walk.index;
        if (!layer.is_object()) {
            walk.faults.push_back("layer " + shown(layer) + " is not a layer");
            continue;
        }
        const std::string lname = read_text(layer, "name", "", "layer " + std::to_string(walk.index), walk.faults);
        const std::string type = read_text(layer, "type", "", "layer \"" + lname + "\"", walk.faults);
        if (type == "group") {
            const json* inner = field(layer, "layers");
            if (!inner) continue;
            // Bounds the recursion: 32 groups inside one another are read, and the contents of a
            // thirty-third are reported and left unread.
            if (depth >= max_group_depth)
                walk.faults.push_back("group layer \"" + lname + "\": groups may nest at most " +
                                      std::to_string(max_group_depth) + " deep");
            else load_layers(*inner, walk, depth + 1);
        } else if (type == "objectgroup") {
            // Set before the objects are read and never taken back, so every later tile layer
            // counts as in front, even when this object layer lies inside a group.
            walk.seen_objects = true;
            load_objects(layer, lname, walk.rules, walk.scene, walk.map_sized, walk.faults);
        } else if (type == "tilelayer") {
            load_tile_layer(layer, lname, walk);
        } else if (type == "imagelayer") {
            walk.faults.push_back("layer \"" + lname + "\": image layers are not supported; a backdrop is an object placed in the scene");
        }
    }
}

// Takes the properties of the map itself. Unlike other unknown fields of the file, an unknown
// property is a fault, so a misspelled name does not pass unnoticed. Names in
// rules.kept_properties are stored in the scene without being interpreted here.
void load_map_properties(const json& doc, const SceneRules& rules, SceneData& scene, Faults& faults) {
    for (const auto& p : raw_properties(doc)) {
        if (p.name == "start_code") {
            scene.start_code = p.value.is_string() ? p.value.get<std::string>() : "";
            if (!rules.start_codes.count(scene.start_code)) {
                std::string known;
                for (const auto& c : rules.start_codes) known += (known.empty() ? "" : ", ") + c;
                faults.push_back("map property start_code \"" + scene.start_code + "\" is not one of: " + known);
            }
        } else if (p.name == "view_width" || p.name == "view_height") {
            // The conditional picks which of the two fields is assigned; a refused value leaves
            // that field at its default.
            if (const auto v = whole(p.value, 16, 4096)) (p.name == "view_width" ? scene.view_width : scene.view_height) = static_cast<int>(*v);
            else faults.push_back("map property " + p.name + " must be a whole number from 16 to 4096");
        } else if (p.name == "view_follow") {
            scene.follow = p.value.is_string() ? p.value.get<std::string>() : "";
            if (rules.types->find(scene.follow) == no_type)
                faults.push_back("map property view_follow names the unknown type \"" + scene.follow + "\"");
        } else if (rules.kept_properties.count(p.name)) {
            Properties::Value v{p.name, 0, {}};
            if (p.value.is_number()) v.number = p.value.get<double>();
            else if (p.value.is_string()) v.text = p.value.get<std::string>();
            else faults.push_back("map property " + p.name + " must be a number or text");
            scene.properties.values.push_back(std::move(v));
        } else {
            faults.push_back("unknown map property \"" + p.name + "\"");
        }
    }
}

} // namespace

// Returns a complete scene or throws SceneError; a scene with a fault never leaves this function.
// `path` is also the base from which the tilesets are found.
SceneData load_scene(const std::string& name, const std::string& path, const SceneRules& rules) {
    Faults faults;
    SceneData scene;
    scene.name = name;
    scene.file = path;
    const json doc = read_json(path, faults);
    // Without a readable document the later checks would only report everything as missing, so
    // this one fails at once.
    if (!faults.empty()) faults.fail(path);
    if (!doc.is_object()) {
        faults.push_back("not a map (the file holds no JSON object)");
        faults.fail(path);
    }
    if (read_text(doc, "orientation", "orthogonal", "", faults) != "orthogonal") faults.push_back("the map must be orthogonal");
    if (read_flag(doc, "infinite", false, "", faults)) faults.push_back("the map must not be infinite (fixed size)");

    long long tw = 0, th = 0, w = 0, h = 0;
    bool sized = read_whole(doc, "tilewidth", 1, max_tile_size, tw, "", faults);
    sized &= read_whole(doc, "tileheight", 1, max_tile_size, th, "", faults);
    sized &= read_whole(doc, "width", 1, max_side, w, "", faults);
    sized &= read_whole(doc, "height", 1, max_side, h, "", faults);
    // The tile count is checked before the area, and neither product can overflow: the sides alone
    // keep w * tw * h * th within 2^44. 1024x1024 tiles of 32 pixels come to exactly 2^30 pixels
    // and are accepted; tiles of 33 pixels are not.
    if (sized && w * h > max_tiles) {
        faults.push_back("the map is " + std::to_string(w) + "x" + std::to_string(h) + " tiles; at most " +
                         std::to_string(max_tiles) + " tiles in all");
        sized = false;
    } else if (sized && w * tw * h * th > max_area) {
        faults.push_back("the map is " + std::to_string(w * tw) + "x" + std::to_string(h * th) + " pixels; at most " +
                         std::to_string(max_area) + " pixels in all");
        sized = false;
    }
    // After a fault in the size these fields keep their defaults, and `sized` goes on to tell the
    // later steps not to rely on them.
    if (sized) {
        scene.tile_width = static_cast<int>(tw);
        scene.tile_height = static_cast<int>(th);
        scene.width = static_cast<int>(w * tw);
        scene.height = static_cast<int>(h * th);
    }
    // An absent colour keeps the scene's default. parse_color writes into the scene directly, and
    // only when the text is good.
    if (const json* bg = field(doc, "backgroundcolor"); bg && !(bg->is_string() && parse_color(bg->get<std::string>(), scene.background)))
        faults.push_back("backgroundcolor must be #rrggbb");

    load_map_properties(doc, rules, scene, faults);
    if (sized) {
        // Rounded up to whole tiles: a view of 400x240 over tiles of 16 gives 25 x 15 = 375. A
        // view of 4096x4096 over the same tiles would give 65536 and is refused. The map
        // properties must have been read by now, since they may change the view's size.
        const long long across = (scene.view_width + tw - 1) / tw, down = (scene.view_height + th - 1) / th;
        if (across * down > max_view_tiles)
            faults.push_back("the view of " + std::to_string(scene.view_width) + "x" + std::to_string(scene.view_height) +
                             " pixels shows " + std::to_string(across * down) + " tiles of a layer at once; at most " +
                             std::to_string(max_view_tiles));
    }

    const std::string dir = fs::path(path).parent_path().string();
    if (const json* tilesets = field(doc, "tilesets")) {
        if (!tilesets->is_array()) {
            faults.push_back("tilesets must be a list");
        } else if (tilesets->size() > max_tilesets) {
            faults.push_back("a map may have at most " + std::to_string(max_tilesets) + " tilesets");
        } else {
            for (const auto& ts : *tilesets) {
                Tileset t;
                // A tileset that failed is left out, so tiles that use its numbers are then
                // reported by their layer as belonging to no tileset.
                if (!load_tileset(ts, dir, rules, t, faults)) continue;
                // Tiles find their tileset by number: the ranges must come in order, apart.
                if (!scene.tilesets.empty() &&
                    t.first_gid < scene.tilesets.back().first_gid + static_cast<std::uint32_t>(scene.tilesets.back().count)) {
                    faults.push_back(tileset_label(ts) + ": firstgid " +
                                     std::to_string(t.first_gid) + " overlaps the tileset before it");
                    continue;
                }
                scene.tilesets.push_back(std::move(t));
            }
        }
    }
    // The layers come after all the tilesets, because each tile is looked up among them and takes
    // its collision type from there.
    LayerWalk walk{rules, scene, faults, sized};
    if (const json* layers = field(doc, "layers")) load_layers(*layers, walk, 0);
    // Terrain from all the layers and all the placed objects share one limit, so it can be checked
    // only after the walk is done.
    if (scene.terrain.size() + scene.objects.size() > max_start_entities)
        faults.push_back("the scene would start with more than " + std::to_string(max_start_entities) +
                         " entities (terrain runs and objects)");
    if (!faults.empty()) faults.fail(path);
    return scene;
}

// Reads the names of the scenes and keeps their order in the file. It throws SceneError with all
// the faults found, and otherwise returns at least one name, with no duplicates.
std::vector<std::string> load_manifest(const std::string& path) {
    Faults faults;
    const json doc = read_json(path, faults);
    std::vector<std::string> names;
    if (faults.empty()) {
        const json* scenes = field(doc, "scenes");
        if (!scenes || !scenes->is_array())
            faults.push_back("needs a \"scenes\" list");
        else
            for (const auto& s : *scenes) {
                if (!s.is_string() || s.get<std::string>().empty()) {
                    faults.push_back("every scene must be a name");
                    continue;
                }
                const std::string n = s;
                if (std::find(names.begin(), names.end(), n) != names.end()) faults.push_back("scene " + n + " is listed twice");
                // A slash, backslash or dot would let a name carry a directory or a file
                // extension.
                if (n.find_first_of("/\\.") != std::string::npos) faults.push_back("scene name " + n + " must be a plain name");
                // Added even after a fault, so that a later repeat of a bad name is reported as
                // well; the list is thrown away in that case.
                names.push_back(n);
            }
        // Said only when nothing else was reported: a list whose entries were all refused is empty
        // too, and its faults already say why.
        if (faults.empty() && names.empty()) faults.push_back("lists no scenes");
    }
    if (!faults.empty()) faults.fail(path);
    return names;
}

} // namespace rt
