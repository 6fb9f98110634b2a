#pragma once
// The reader of the game's settings. They are read from
// `settings.ini` in the asset folder; a missing file gives the defaults, a bad value a warning
// naming the file, the line and the key, and that key's default. A file that is no settings file
// (over 64 KB, not text, or mostly other lines) gives one warning saying so, and every default.
#include <string>
#include <vector>

#include "../core/settings.hpp"

namespace game {

// Reads `path`; every value that is not what it claims to be adds a warning.
Settings load_settings(const std::string& path, std::vector<std::string>& warnings);

} // namespace game
