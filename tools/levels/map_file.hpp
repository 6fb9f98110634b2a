#pragma once
// Tiled map files as the level tool reads and writes them: JSON read whole, written in Tiled's
// own shape with each row of tiles on a line of its own, and a content hash that tells a map the
// tool wrote from one edited since.
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

namespace levels {

using Json = nlohmann::ordered_json;

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws FileError naming the file.
Json read_map(const std::string& path);
// The map as Tiled writes it, but each tile layer's rows one to a line.
std::string format_map(const Json& map);
// Writes through a temporary file that replaces the old one only when complete; throws FileError.
void write_text(const std::string& path, const std::string& text);

// A map property's value, or nullptr.
const Json* map_property(const Json& map, const std::string& name);
void set_map_property(Json& map, const std::string& name, const std::string& type, const Json& value);

// The hash of a map's content, leaving out the property that holds it.
std::string content_hash(const Json& map);
// Puts the map's content hash into it (the level_hash property).
void stamp(Json& map);

// What stands at a level's path before the composer writes there.
enum class Written {
    absent,     // no file
    untouched,  // the tool's own, as it wrote it
    by_hand,    // edited since, or never the tool's: not to be overwritten unless asked
};
Written written_state(const std::string& path);

} // namespace levels
