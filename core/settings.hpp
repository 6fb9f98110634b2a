#pragma once
// The game's few settings: the privacy-policy page, the store pages of two other games of the
// maker, and the advertising service's application id and signature. The reader is in
// frontend/settings.*; every subsystem may read the values through the game host.
#include <string>

namespace game {

struct Settings {
    std::string privacy_url = "https://bastigo.example.com/privacy";
    std::string store_url_1 = "https://bastigo.example.com/games/first";
    std::string store_url_2 = "https://bastigo.example.com/games/second";
    std::string ad_app_id = "5a1c0ffee0ddba11c0de0001";                     // 24 hexadecimal digits
    std::string ad_signature = "0d15ea5e0ddba11c0ffee0000000000000c0de01";  // 40 hexadecimal digits
};

} // namespace game
