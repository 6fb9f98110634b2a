#pragma once
// The advertising service's start-up and one advert, each an entity that does its job when it is
// created. The service must be started (`init_adverts`) before an interstitial is asked for.
#include "../core/actor.hpp"

namespace game {

// `pozwolenie`: the service collects as little data as it can.
class Pozwolenie : public Actor {
public:
    void on_create() override;
};

// `init_adverts`: starts the service with the settings' application id and signature.
class InitAdverts : public Actor {
public:
    void on_create() override;
};

// `show_advert`: one full-screen interstitial.
class ShowAdvert : public Actor {
public:
    void on_create() override;
};

} // namespace game
