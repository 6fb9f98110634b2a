#include "services.hpp"

// Plain bytes: the save file holds ASCII numbers only.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace rt {

struct IniStorage::Impl {
    CSimpleIniA ini{true, false, false};
};

namespace {

namespace fs = std::filesystem;

// What is wrong with the text of a save file, or empty when it is what the game writes: INI lines
// of sections, keys and comments, in plain text.
std::string ini_fault(const std::string& text) {
    size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;  // a UTF-8 mark from an editor
    for (long long line = 1; at < text.size(); ++line) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view l(text.data() + at, end - at);
        at = end + 1;
        for (size_t i = 0; i < l.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(l[i]);
            if (c == 0) return "a NUL byte on line " + std::to_string(line);
            // A carriage return ends a line only before its line feed; alone, the INI reader takes
            // it for a line break of its own and reads other lines than these.
            if ((c < ' ' && c != '\t' && !(c == '\r' && i + 1 == l.size())) || c == 0x7F)
                return "a control character on line " + std::to_string(line);
        }
        const size_t first = l.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) continue;
        l = l.substr(first, l.find_last_not_of(" \t\r") - first + 1);
        if (l[0] == ';' || l[0] == '#') continue;
        if (l[0] == '[' && l.back() == ']' && l.size() > 2) continue;
        const size_t eq = l.find('=');
        if (l[0] != '[' && eq != std::string_view::npos && eq > 0) continue;
        return "line " + std::to_string(line) + " is not a [section], a key = value or a comment";
    }
    return {};
}

// The first of name.damaged, name.damaged.1, ... that does not exist yet; empty when none is free.
std::string free_damaged_name(const std::string& path) {
    std::string name = path + ".damaged";
    for (int n = 1; n <= 1000; ++n) {
        std::error_code ec;
        if (fs::symlink_status(name, ec).type() == fs::file_type::not_found) return name;
        name = path + ".damaged." + std::to_string(n);
    }
    return {};
}

// Writes the whole text to `fd`, going on after short writes and interruptions.
bool write_all(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

IniStorage::~IniStorage() { delete impl_; }

void IniStorage::report(std::string message) {
    error_ = std::move(message);
    std::fprintf(stderr, "%s\n", error_.c_str());
}

bool IniStorage::open(const std::string& file_name) {
    error_.clear();
    delete impl_;
    impl_ = new Impl;
    changed_ = false;
    keep_file_ = false;
    if (file_name.empty() || file_name.find_first_of("/\\") != std::string::npos || file_name == "." || file_name == "..") {
        error_ = "storage file name must be a plain file name: " + file_name;
        path_.clear();
        return false;
    }
    path_ = (fs::path(folder_) / file_name).string();
    std::error_code ec;
    const fs::file_status st = fs::status(path_, ec);
    if (st.type() == fs::file_type::not_found) return true;  // no file yet: every read gives its default

    // A file that cannot be read may still hold the player's progress: it is never written over.
    auto unreadable = [&](const std::string& why) {
        keep_file_ = true;
        report(path_ + ": cannot be read (" + why + "); it is left as it is and progress will not be saved");
        return false;
    };
    if (ec) return unreadable(ec.message());
    if (st.type() != fs::file_type::regular) return unreadable("not a plain file");
    errno = 0;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return unreadable(errno ? std::strerror(errno) : "cannot be opened");
    // Up to one byte past the bound, so a larger file is known without reading all of it.
    std::string text;
    char chunk[4096];
    while (static_cast<long long>(text.size()) <= max_file_bytes && (in.read(chunk, sizeof chunk) || in.gcount() > 0))
        text.append(chunk, static_cast<size_t>(in.gcount()));
    if (in.bad()) return unreadable("a read error");

    std::string fault = static_cast<long long>(text.size()) > max_file_bytes
                            ? "larger than " + std::to_string(max_file_bytes) + " bytes"
                            : ini_fault(text);
    if (fault.empty() && impl_->ini.LoadData(text) < 0) fault = "not INI text";
    if (fault.empty()) return true;

    // Damaged: none of it is taken, and it is moved aside before any save can replace it.
    impl_->ini.Reset();
    const std::string aside = free_damaged_name(path_);
    if (aside.empty()) ec = std::make_error_code(std::errc::file_exists);
    else fs::rename(path_, aside, ec);
    if (ec) {
        keep_file_ = true;
        report(path_ + ": damaged (" + fault + ") and cannot be moved aside (" + ec.message() +
               "); it is left as it is and progress will not be saved");
        return false;
    }
    report(path_ + ": damaged (" + fault + "); kept as " + aside + ", starting from defaults");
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
    if (changed_ && !path_.empty() && keep_file_) {
        report(path_ + ": not saved, so as not to write over the file there that could not be read or kept aside");
    } else if (changed_ && !path_.empty()) {
        std::error_code ec;
        fs::create_directories(folder_, ec);
        const std::string tmp = path_ + ".tmp";
        std::string data;
        impl_->ini.Save(data);
        // The new text is on the disk before it takes the old file's name, and the name is on the
        // disk before the save counts as done.
        int err = 0;
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            err = errno;
        } else {
            errno = 0;
            if (!write_all(fd, data) || ::fsync(fd) != 0) err = errno ? errno : EIO;
            if (::close(fd) != 0 && !err) err = errno;
        }
        if (!err && std::rename(tmp.c_str(), path_.c_str()) != 0) err = errno;
        if (err) {
            report(path_ + ": cannot be written (" + std::strerror(err) + "); the previous file is kept");
            fs::remove(tmp, ec);
        } else {
            const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool synced = dir >= 0 && ::fsync(dir) == 0;
            if (dir >= 0) ::close(dir);
            if (!synced) report(path_ + ": saved, but its folder could not be flushed to the disk");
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
