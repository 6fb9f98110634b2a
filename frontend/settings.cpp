#include "settings.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "../runtime/services.hpp"

namespace game {

namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool hex_digits(const std::string& s, size_t n) {
    return s.size() == n && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

} // namespace

Settings load_settings(const std::string& path, std::vector<std::string>& warnings) {
    Settings s;
    std::ifstream in(path);
    if (!in) return s;
    struct Field {
        const char* key;
        std::string* value;
        bool (*valid)(const std::string&);
        const char* claim;
    };
    const Field fields[] = {
        {"privacy_url", &s.privacy_url, rt::is_web_address, "an http or https address"},
        {"store_url_1", &s.store_url_1, rt::is_web_address, "an http or https address"},
        {"store_url_2", &s.store_url_2, rt::is_web_address, "an http or https address"},
        {"ad_app_id", &s.ad_app_id, [](const std::string& v) { return hex_digits(v, 24); }, "24 hexadecimal digits"},
        {"ad_signature", &s.ad_signature, [](const std::string& v) { return hex_digits(v, 40); }, "40 hexadecimal digits"},
    };
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[') continue;
        const auto eq = t.find('=');
        const std::string where = path + ":" + std::to_string(n) + ": ";
        if (eq == std::string::npos) {
            warnings.push_back(where + "expected key = value");
            continue;
        }
        const std::string key = trim(t.substr(0, eq)), value = trim(t.substr(eq + 1));
        const Field* f = nullptr;
        for (const auto& candidate : fields)
            if (key == candidate.key) f = &candidate;
        if (!f) {
            warnings.push_back(where + "unknown setting \"" + key + "\"");
        } else if (!f->valid(value)) {
            warnings.push_back(where + key + " must be " + f->claim + "; using the default");
        } else {
            *f->value = value;
        }
    }
    return s;
}

} // namespace game
