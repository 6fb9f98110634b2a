/*
 * Loads a map as JSON, lays it out as text, saves it, and decides whether the map on disk still
 * matches the hash stored in it. That hash lives in the map's own property list, so stamping goes
 * through the property setter and checking through the property getter. A map has to be stamped
 * after its last change and before it is formatted, because a later change to its content leaves
 * the stored hash stale.
 */
#include "map_file.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game.hpp"

namespace levels {

namespace fs = std::filesystem;

Json read_map(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::exception& e) {
        throw FileError(path + ": malformed JSON: " + e.what());
    }
}

namespace {

// Recurses through the value, one space of indent per level. row_length is above zero only for the
// value under a "data" key, and comes from the integer "width" of the object that holds it. With
// width 3, six tiles come out as two lines, 1,2,3 and 4,5,6; without a positive width each element
// gets its own line.
void format(const Json& v, int indent, std::string& out, long long row_length) {
    const std::string pad(static_cast<size_t>(indent), ' '), inner(static_cast<size_t>(indent) + 1, ' ');
    if (v.is_object()) {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        const long long width = v.contains("width") && v["width"].is_number_integer() ? v["width"].get<long long>() : 0;
        for (const auto& [key, value] : v.items()) {
            if (!first) out += ",\n";
            first = false;
            out += inner + Json(key).dump() + ": ";
            // A tile layer's data, a row to a line.
            format(value, indent + 1, out, key == "data" ? width : 0);
        }
        out += "\n" + pad + "}";
    } else if (v.is_array()) {
        if (v.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        if (row_length > 0) {
            for (size_t i = 0; i < v.size(); ++i) {
                if (i % static_cast<size_t>(row_length) == 0) out += (i ? ",\n" : "") + inner;
                else out += ",";
                out += v[i].dump();
            }
        } else {
            for (size_t i = 0; i < v.size(); ++i) {
                if (i) out += ",\n";
                out += inner;
                format(v[i], indent + 1, out, 0);
            }
        }
        out += "\n" + pad + "]";
    } else {
        out += v.dump();
    }
}

} // namespace

std::string format_map(const Json& map) {
    std::string out;
    format(map, 0, out, 0);
    return out + "\n";
}

void write_text(const std::string& path, const std::string& text) {
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // A failed open is caught here too: writing to an unopened stream sets its error state,
        // and flush does not clear it.
        if (!out.flush()) throw FileError(path + ": cannot be written");
    }
    std::error_code ec;
    // The block above has closed the stream by now, so the rename moves a complete file, and
    // within one directory.
    fs::rename(temp, path, ec);
    if (ec) throw FileError(path + ": cannot be written (" + ec.message() + ")");
}

// The pointer leads into the map itself, so it must not be used after the property list has
// changed.
const Json* map_property(const Json& map, const std::string& name) {
    if (!map.contains("properties") || !map["properties"].is_array()) return nullptr;
    for (const auto& p : map["properties"])
        if (p.is_object() && p.value("name", "") == name && p.contains("value")) return &p["value"];
    return nullptr;
}

void set_map_property(Json& map, const std::string& name, const std::string& type, const Json& value) {
    // Indexing a missing key adds it as null, which the next line turns into an empty list.
    Json& list = map["properties"];
    if (!list.is_array()) list = Json::array();
    for (auto& p : list)
        if (p.is_object() && p.value("name", "") == name) {
            p["type"] = type;
            p["value"] = value;
            return;
        }
    list.push_back({{"name", name}, {"type", type}, {"value", value}});
}

std::string content_hash(const Json& map) {
    // The stored hash is taken out of a copy first, since a hash that covered itself would change
    // as soon as it was stored.
    Json copy = map;
    if (copy.contains("properties") && copy["properties"].is_array()) {
        Json& list = copy["properties"];
        for (size_t i = 0; i < list.size();)
            if (list[i].is_object() && list[i].value("name", "") == game::level_property::hash) list.erase(i);
            else ++i;
    }
    // FNV-1a over the compact text: the same content gives the same hash however it was laid out.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : copy.dump()) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen zero-padded digits and the terminator, so the text has the same length for small
    // values too.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

void stamp(Json& map) { set_map_property(map, game::level_property::hash, "string", content_hash(map)); }

// Doubt counts as by_hand: a file that does not parse, or whose hash is absent or not a string, is
// reported as someone's work and not as the tool's.
Written written_state(const std::string& path) {
    if (!fs::exists(path)) return Written::absent;
    Json map;
    try {
        map = read_map(path);
    } catch (const FileError&) {
        return Written::by_hand;
    }
    const Json* h = map_property(map, game::level_property::hash);
    if (!h || !h->is_string()) return Written::by_hand;
    return h->get<std::string>() == content_hash(map) ? Written::untouched : Written::by_hand;
}

} // namespace levels
