/*
 * Supplies the spike rows and gives each new spike its sprite; kolce stands first because kolce_hd
 * is a kind of it.
 */
#include "hazards.hpp"

#include <array>
#include <string>

namespace game {

namespace {
constexpr std::array rows{
    SpikeSettings{.type = "kolce", .sprite = "spr_kolce"},
    SpikeSettings{.type = "kolce_hd", .sprite = "spr_kolce_hd", .kind_of = "kolce"},  // high-resolution spikes
};
} // namespace

std::span<const SpikeSettings> spike_rows() { return rows; }

void Spikes::on_create() { set_sprite(settings_->sprite); }

} // namespace game
