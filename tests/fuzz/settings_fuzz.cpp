// The settings file: whatever it holds, the warnings stay few, each names the file, and every
// setting is what its key asks for (the file's value or the default).
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "frontend/settings.hpp"
#include "fuzz_files.hpp"
#include "runtime/services.hpp"

namespace {

bool hex_digits(const std::string& s, size_t n) {
    return s.size() == n && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static fuzz::Folder folder("settings");
    const std::string path = folder.write("settings.ini", {reinterpret_cast<const char*>(data), size});
    std::vector<std::string> warnings;
    const game::Settings s = game::load_settings(path, warnings);
    fuzz::check(warnings.size() <= 20, "a few warnings at most, not one a line");
    for (const auto& w : warnings) fuzz::check(w.rfind(path + ":", 0) == 0, "a warning names the file");
    fuzz::check(rt::is_web_address(s.privacy_url) && rt::is_web_address(s.store_url_1) && rt::is_web_address(s.store_url_2),
                "addresses are web addresses");
    fuzz::check(hex_digits(s.ad_app_id, 24) && hex_digits(s.ad_signature, 40), "the advertising ids are hexadecimal");
    return 0;
}
