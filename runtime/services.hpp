#pragma once
// Platform services that need no device: INI storage in a folder, the address check for the
// browser, the local advertising service, and recorders that the headless platform uses.
#include <map>
#include <string>
#include <vector>

#include "platform.hpp"

namespace rt {

// Numbers in an INI file in `folder`. Writes go to a temporary file, flushed to the disk, that
// replaces the old one only once complete, so a crash or a power cut mid-write never loses the
// saved progress.
//
// A file that is not what the game writes (over max_file_bytes, NUL bytes or other control
// characters, a line that is neither a [section], a key = value nor a comment) is damaged: it is
// moved aside to `<name>.damaged` (`<name>.damaged.1`, ... when earlier ones are kept), none of its
// values are taken, and the game starts from defaults. A file that cannot be read at all (no
// permission, not a plain file) is left as it is and never written over: open fails and so does
// every save of it. Each of these prints one line naming the file and the fault to stderr.
class IniStorage : public Storage {
public:
    static constexpr long long max_file_bytes = 1 << 20;

    explicit IniStorage(std::string folder) : folder_(std::move(folder)) {}
    ~IniStorage() override;
    IniStorage(const IniStorage&) = delete;
    IniStorage& operator=(const IniStorage&) = delete;
    bool open(const std::string& file_name) override;
    double read(const std::string& section, const std::string& key, double fallback) override;
    void write(const std::string& section, const std::string& key, double value) override;
    void close() override;
    // Why the last open or close failed or what it had to do (empty when all went well).
    const std::string& last_error() const { return error_; }

private:
    struct Impl;
    void report(std::string message);
    std::string folder_;
    std::string path_;
    Impl* impl_ = nullptr;
    bool changed_ = false;
    bool keep_file_ = false;  // the file could not be read: it is never replaced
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

// Headless sound: nothing is heard; every call is kept for tests, unless told to keep none (a long
// replay would otherwise grow with every sound it plays).
class RecordingAudio : public Audio {
public:
    struct Call {
        std::string op;  // play, stop, stop_all, gain
        std::string name;
        int priority = 0;
        bool loop = false;
    };
    bool load(const std::string& name, const std::string& path, std::string& error) override;
    void play(const std::string& name, int priority, bool loop) override {
        if (keep_calls) calls.push_back({"play", name, priority, loop});
    }
    void stop(const std::string& name) override {
        if (keep_calls) calls.push_back({"stop", name});
    }
    void stop_all() override {
        if (keep_calls) calls.push_back({"stop_all", ""});
    }
    void set_master_gain(double gain) override {
        if (keep_calls) calls.push_back({"gain", std::to_string(gain)});
    }
    int plays(const std::string& name) const;
    bool keep_calls = true;  // when not, a call makes nothing at all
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
