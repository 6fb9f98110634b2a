#include "music.hpp"

namespace game {

namespace {
constexpr int music_priority = 0;
} // namespace

void Music::on_create() {
    visible = false;
    start(default_track);
}

void Music::apply_properties(const rt::Properties& p) {
    const std::string track = p.text("track", default_track);
    if (track != playing_) start(track);
}

void Music::start(const std::string& track) {
    // A restarted level creates its music entity again: stop the piece first so it never plays twice.
    runtime().audio().stop(playing_);
    runtime().audio().stop(track);
    playing_ = track;
    play(track, music_priority, true);
}

} // namespace game
