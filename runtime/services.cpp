#include "services.hpp"

// Plain bytes: the save file holds ASCII numbers only.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rt {

struct IniStorage::Impl {
    CSimpleIniA ini{true, false, false};
};

IniStorage::~IniStorage() { delete impl_; }

bool IniStorage::open(const std::string& file_name) {
    error_.clear();
    delete impl_;
    impl_ = new Impl;
    changed_ = false;
    if (file_name.empty() || file_name.find_first_of("/\\") != std::string::npos || file_name == "." || file_name == "..") {
        error_ = "storage file name must be a plain file name: " + file_name;
        path_.clear();
        return false;
    }
    path_ = (std::filesystem::path(folder_) / file_name).string();
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return true;  // no file yet: every read gives its default
    if (impl_->ini.LoadFile(path_.c_str()) < 0) {
        // Unreadable: start from defaults, and keep the damaged file aside instead of overwriting it.
        error_ = path_ + ": cannot be read as INI; starting from defaults";
        impl_->ini.Reset();
        std::filesystem::copy_file(path_, path_ + ".damaged", std::filesystem::copy_options::overwrite_existing, ec);
    }
    return true;
}

double IniStorage::read(const std::string& section, const std::string& key, double fallback) {
    if (!impl_) return fallback;
    const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!v) return fallback;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    if (end == v || !std::isfinite(d)) return fallback;  // a damaged value reads as its default
    return d;
}

void IniStorage::write(const std::string& section, const std::string& key, double value) {
    if (!impl_ || path_.empty()) return;
    std::ostringstream s;
    s.precision(17);
    s << value;
    if (const char* old = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr); old && s.str() == old) return;
    impl_->ini.SetValue(section.c_str(), key.c_str(), s.str().c_str());
    changed_ = true;
}

void IniStorage::close() {
    if (!impl_) return;
    if (changed_ && !path_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        const std::string tmp = path_ + ".tmp";
        std::string data;
        impl_->ini.Save(data);
        bool ok = false;
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << data;
            out.flush();
            ok = static_cast<bool>(out);
        }
        if (ok) std::filesystem::rename(tmp, path_, ec);
        if (!ok || ec) {
            error_ = path_ + ": cannot be written; the previous file is kept";
            std::filesystem::remove(tmp, ec);
        }
    }
    delete impl_;
    impl_ = nullptr;
    changed_ = false;
}

bool is_web_address(const std::string& url) {
    std::string rest;
    if (url.rfind("https://", 0) == 0) rest = url.substr(8);
    else if (url.rfind("http://", 0) == 0) rest = url.substr(7);
    else return false;
    if (rest.empty() || rest[0] == '/' || rest[0] == '.') return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F || c == '"' || c == '\\' || c == '<' || c == '>') return false;
    return true;
}

bool DoubleTaps::press(long long time_ms, int x, int y) {
    if (!on_) return false;
    const bool second = last_.valid && time_ms - last_.time_ms <= window_ms && std::abs(x - last_.x) <= radius &&
                        std::abs(y - last_.y) <= radius;
    last_ = second ? Last{} : Last{true, time_ms, x, y};
    return second;
}

void LocalAds::start(const std::string& app_id, const std::string&) { calls_.push_back("start " + app_id); }
void LocalAds::restrict_data_collection() { calls_.push_back("restrict"); }
void LocalAds::show_interstitial(int placement) { calls_.push_back("interstitial " + std::to_string(placement)); }

bool RecordingAudio::load(const std::string&, const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    if (!in.read(magic, 4) || std::string(magic, 4) != "RIFF") {
        error = path + ": cannot be read as a sound";
        return false;
    }
    return true;
}

int RecordingAudio::plays(const std::string& name) const {
    int n = 0;
    for (const auto& c : calls) n += c.op == "play" && c.name == name;
    return n;
}

bool MemoryStorage::open(const std::string& file_name) {
    file_ = file_name;
    return true;
}

double MemoryStorage::read(const std::string& section, const std::string& key, double fallback) {
    auto& f = files[file_];
    auto it = f.find(section + "/" + key);
    return it == f.end() ? fallback : it->second;
}

void MemoryStorage::write(const std::string& section, const std::string& key, double value) {
    files[file_][section + "/" + key] = value;
}

} // namespace rt
