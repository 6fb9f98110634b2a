#pragma once
// Collects named values of the game state for the per-frame trace (one JSON line a frame) and for
// the state hash a replay prints. Both see exactly the same values, in the same order.
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

class TraceWriter {
public:
    explicit TraceWriter(bool keep_json) : keep_json_(keep_json) {}

    void begin_object(std::string_view name = {});
    void end_object();
    void begin_array(std::string_view name);
    void end_array();
    void field(std::string_view name, double value);
    void field(std::string_view name, std::string_view value);

    std::uint64_t hash() const { return hash_; }
    const std::string& json() const { return json_; }

private:
    void key(std::string_view name);
    void mix(std::string_view bytes);
    void separator();

    bool keep_json_;
    std::string json_;
    std::uint64_t hash_ = 1469598103934665603ull;  // FNV-1a offset basis
    bool need_comma_ = false;
};

} // namespace rt
