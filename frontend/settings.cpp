#include "settings.hpp"

// Plain bytes, as the runtime's INI storage reads them.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "../runtime/services.hpp"

namespace game {

namespace {

namespace fs = std::filesystem;

// A settings file is a handful of lines: a larger file is some other file and is not read on.
constexpr size_t max_file_size = 64 * 1024;
// It holds five settings; a file with more faults than this is some other file too, and is
// reported once instead of line by line.
constexpr size_t max_faults = 16;

bool hex_digits(const std::string& s, size_t n) {
    return s.size() == n && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

bool is_text(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < ' ' && c != '\t' && c != '\r' && c != '\n'; });
}

// Lines that hold nothing for the reader: blank ones and comments.
bool blank_or_comment(const std::string& line) {
    const auto b = line.find_first_not_of(" \t\r");
    return b == std::string::npos || line[b] == '#' || line[b] == ';';
}

} // namespace

Settings load_settings(const std::string& path, std::vector<std::string>& warnings) {
    Settings s;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return s;
    auto refuse = [&](const std::string& why) {
        warnings.push_back(path + ": not a settings file (" + why + "); using the defaults");
        return Settings{};
    };
    if (!fs::is_regular_file(status)) return refuse("not a regular file");
    std::string text(max_file_size + 1, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return refuse("it cannot be read");
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > max_file_size) return refuse("larger than " + std::to_string(max_file_size / 1024) + " KB");
    if (!is_text(text)) return refuse("not text");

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
    // Each line is given to the INI reader on its own, so that a warning can name its line. The
    // section does not matter: a key is the same setting in any section.
    std::vector<std::string> faults;
    CSimpleIniA ini;
    int n = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++n;
        const std::string where = path + ":" + std::to_string(n) + ": ";
        ini.Reset();
        if (ini.LoadData(line) < 0) return refuse("line " + std::to_string(n) + " cannot be read as INI");
        CSimpleIniA::TNamesDepend sections;
        ini.GetAllSections(sections);
        if (sections.empty() && !blank_or_comment(line)) faults.push_back(where + "expected key = value");
        for (const auto& section : sections) {
            CSimpleIniA::TNamesDepend keys;
            ini.GetAllKeys(section.pItem, keys);
            keys.sort(CSimpleIniA::Entry::LoadOrder());
            for (const auto& k : keys) {
                const std::string key = k.pItem, value = ini.GetValue(section.pItem, k.pItem, "");
                const Field* f = nullptr;
                for (const auto& candidate : fields)
                    if (key == candidate.key) f = &candidate;
                if (!f) faults.push_back(where + "unknown setting \"" + key + "\"");
                else if (!f->valid(value)) faults.push_back(where + key + " must be " + f->claim + "; using the default");
                else *f->value = value;
            }
        }
        if (faults.size() > max_faults) return refuse("more than " + std::to_string(max_faults) + " lines are not settings");
    }
    warnings.insert(warnings.end(), faults.begin(), faults.end());
    return s;
}

} // namespace game
