/*
 * Holds the coin rows and the pickup, which credits the shared game state and then destroys the
 * coin.
 */
#include "coins.hpp"

#include <array>
#include <string>

namespace game {

namespace {
constexpr std::array rows{
    CoinSettings{.type = "coin", .sprite = "spr_coin", .sparkles = true},
    CoinSettings{.type = "coinhd", .sprite = "spr_coinhd", .sparkles = false},  // high-resolution coin
};
} // namespace

std::span<const CoinSettings> coin_rows() { return rows; }

void Coin::on_create() {
    set_sprite(settings_->sprite);
    image_speed = spin_speed;
}

// Neither argument is read, so whatever touches the coin collects it: 7 coins and 300 points
// become 8 and 400.
void Coin::on_touch(rt::Entity&, rt::TypeId) {
    runtime().audio().stop("sfx_coin");
    play("sfx_coin");
    gs().coins += 1;
    gs().score += points;
    if (settings_->sparkles) runtime().spawn(x, y, ids().sparks);
    destroy();
}

} // namespace game
