#pragma once
// Platform services that need no device: INI storage in a folder, the address check for the
// browser, the local advertising service, and recorders that the headless platform uses.
#include <map>
#include <string>
#include <vector>

#include "platform.hpp"

namespace rt {

// Numbers in an INI file in `folder`. Writes go to a temporary file that replaces the old one only
// once complete, so a crash mid-write never loses the saved progress.
class IniStorage : public Storage {
public:
    explicit IniStorage(std::string folder) : folder_(std::move(folder)) {}
    ~IniStorage() override;
    bool open(const std::string& file_name) override;
    double read(const std::string& section, const std::string& key, double fallback) override;
    void write(const std::string& section, const std::string& key, double value) override;
    void close() override;
    // Why the last open or close failed (empty when it did not).
    const std::string& last_error() const { return error_; }

private:
    struct Impl;
    std::string folder_;
    std::string path_;
    Impl* impl_ = nullptr;
    bool changed_ = false;
    std::string error_;
};

// Only web pages may be opened: an address must be http:// or https:// with a host and no spaces
// or control characters.
bool is_web_address(const std::string& url);

// The double-tap rule both platforms follow: while on, a press that comes within `window_ms` of
// the last press and within `radius` window pixels of it is a double tap. The pair is spent, so a
// third quick tap is a press again.
class DoubleTaps {
public:
    static constexpr long long window_ms = 500;
    static constexpr int radius = 32;

    void set_on(bool on) {
        on_ = on;
        last_ = {};
    }
    bool on() const { return on_; }
    // A pointer went down at `time_ms`; true when it is a double tap.
    bool press(long long time_ms, int x, int y);

private:
    struct Last {
        bool valid = false;
        long long time_ms = 0;
        int x = 0, y = 0;
    };
    bool on_ = true;
    Last last_;
};

// Records every call; no network. The interstitial shows nothing.
class LocalAds : public Ads {
public:
    void start(const std::string& app_id, const std::string& signature) override;
    void restrict_data_collection() override;
    void show_interstitial(int placement) override;
    const std::vector<std::string>& calls() const { return calls_; }

private:
    std::vector<std::string> calls_;
};

class RecordingBrowser : public Browser {
public:
    void open_url(const std::string& url) override {
        if (is_web_address(url)) opened.push_back(url);
    }
    std::vector<std::string> opened;
};

// Headless sound: nothing is heard; every call is kept for tests.
class RecordingAudio : public Audio {
public:
    struct Call {
        std::string op;  // play, stop, stop_all, gain
        std::string name;
        int priority = 0;
        bool loop = false;
    };
    bool load(const std::string& name, const std::string& path, std::string& error) override;
    void play(const std::string& name, int priority, bool loop) override { calls.push_back({"play", name, priority, loop}); }
    void stop(const std::string& name) override { calls.push_back({"stop", name}); }
    void stop_all() override { calls.push_back({"stop_all", ""}); }
    void set_master_gain(double gain) override { calls.push_back({"gain", std::to_string(gain)}); }
    int plays(const std::string& name) const;
    std::vector<Call> calls;
};

// In-memory storage for tests: nothing touches the disk.
class MemoryStorage : public Storage {
public:
    bool open(const std::string& file_name) override;
    double read(const std::string& section, const std::string& key, double fallback) override;
    void write(const std::string& section, const std::string& key, double value) override;
    void close() override {}
    std::map<std::string, std::map<std::string, double>> files;  // "file/section/key"

private:
    std::string file_;
};

} // namespace rt
