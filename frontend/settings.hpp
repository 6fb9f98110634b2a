#pragma once
// The game's few settings: the privacy-policy page, the store pages of two other games of the
// maker, and the advertising service's application id and signature. They are read from
// `settings.ini` in the asset folder; a missing file gives the defaults, a bad value a warning
// naming the file, the line and the key, and that key's default. A file that is no settings file
// (over 64 KB, not text, or mostly other lines) gives one warning saying so, and every default.
#include <string>
#include <vector>

namespace game {

struct Settings {
    std::string privacy_url = "https://bastigo.example.com/privacy";
    std::string store_url_1 = "https://bastigo.example.com/games/first";
    std::string store_url_2 = "https://bastigo.example.com/games/second";
    std::string ad_app_id = "5a1c0ffee0ddba11c0de0001";                     // 24 hexadecimal digits
    std::string ad_signature = "0d15ea5e0ddba11c0ffee0000000000000c0de01";  // 40 hexadecimal digits

    // Reads `path`; every value that is not what it claims to be adds a warning.
    static Settings load(const std::string& path, std::vector<std::string>& warnings);
};

} // namespace game
