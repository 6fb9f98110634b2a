/*
 * Each entity hides itself and makes a single call to the platform's ads service as it is created,
 * so creation order is call order.
 */
#include "adverts.hpp"

#include "../core/adverts.hpp"

namespace game {

void Pozwolenie::on_create() {
    visible = false;
    runtime().platform().ads().restrict_data_collection();
}

void InitAdverts::on_create() {
    visible = false;
    runtime().platform().ads().start(game().settings().ad_app_id, game().settings().ad_signature);
}

void ShowAdvert::on_create() {
    visible = false;
    runtime().platform().ads().show_interstitial(advert_placement);
}

} // namespace game
