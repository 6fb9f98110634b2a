#pragma once
// Spikes (`kolce`, and `kolce_hd` for the high-resolution levels): a hero touching them takes a
// hit. They have no code of their own beyond their look; the hero's step decides the harm.
#include <span>
#include <string_view>

#include "../core/actor.hpp"

namespace game {

struct SpikeSettings {
    std::string_view type;
    std::string_view sprite;
    std::string_view kind_of{};  // the type it is a kind of, registered before it
};

// Every spike type (hazards.cpp).
std::span<const SpikeSettings> spike_rows();

class Spikes : public Actor {
public:
    explicit Spikes(const SpikeSettings& row) : settings_(&row) {}
    void on_create() override;
    bool traced() const override { return false; }

private:
    const SpikeSettings* settings_;
};

} // namespace game
