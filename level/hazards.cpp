#include "hazards.hpp"

namespace game {

void Spikes::on_create() { set_sprite(type_name() == "kolce_hd" ? "spr_kolce_hd" : "spr_kolce"); }

} // namespace game
