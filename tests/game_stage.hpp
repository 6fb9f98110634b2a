#pragma once
// The real game on its built assets and the headless platform, for the tests of the game's
// behaviour: empty rooms made in code (ground and whatever the test puts there) or the game's own
// scenes, driven by scripted input, with the sounds the game played.
//
// A table of cases starts a room per row on the same game; room() clears the game record and the
// sound record as well. A row that must not meet anything an earlier row left behind (a scene it
// left, a controller, the platform's records) calls fresh() first: the next use builds a new
// platform and game, as at the program's start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/game.hpp"
#include "heroes/player.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sdl/platforms.hpp"

namespace test {

// A room made in code for the real game: `width` x `height` pixels, the start code of the chosen
// scale, and solid ground at `ground_y` across its width when asked.
inline rt::SceneData room_data(const rt::Runtime& rt, int width, int height, bool hd, bool ground, long long ground_y) {
    rt::SceneData s;
    s.name = "room";
    s.width = width;
    s.height = height;
    s.tile_width = s.tile_height = 32;
    s.start_code = hd ? game::start_code::level_hd : game::start_code::level_low;
    if (ground) s.terrain.push_back({rt.types().id("solid"), {0, ground_y, width, ground_y + 32}});
    return s;
}

// Makes the room the runtime's only scene and starts it, with nothing held before its first frame.
inline void start_room(rt::Runtime& rt, const rt::SceneData& s) {
    rt.set_scenes({s});
    rt.start(0);
    rt.input().begin_frame({});
}

inline rt::RawInput keys(const std::vector<int>& held) {
    rt::RawInput in;
    for (int k : held) in.keys.set(static_cast<size_t>(k));
    return in;
}

// An empty room's ground top and size, scene pixels.
inline constexpr int room_ground_y = 400;
inline constexpr int room_width = 2000, room_height = 1000;

// What an empty room holds.
struct Room {
    bool hd = false;      // the start code of the high-resolution levels, else the low-resolution one
    bool ground = true;   // solid ground at room_ground_y across the whole width
    int width = room_width, height = room_height;
    bool level = false;   // the level controller and the hero's start, as in a level file, so that
                          // it restarts like a level
};

class GameStage : public ::testing::Test {
protected:
    static constexpr int ground_y = room_ground_y;
    static constexpr int room_height = test::room_height;

    explicit GameStage(rt::sdl::HeadlessOptions window = {}) : window_(window) {}

    // Types a fixture adds to the game's own (stand-ins of a category); every new game gets them.
    virtual void add_types(rt::TypeRegistry&) {}

    // The next use builds a new platform and game.
    void fresh() {
        game_.reset();
        platform_.reset();
    }

    rt::sdl::HeadlessPlatform& platform() {
        build();
        return *platform_;
    }
    game::Game& game() {
        build();
        return *game_;
    }
    rt::Runtime& rt() { return game().runtime(); }
    game::GameState& state() { return game().state(); }
    rt::TypeId type(std::string_view name) { return rt().types().id(name); }
    const std::string& sprite_name(rt::SpriteId id) { return rt().sprites().get(id).name; }

    // One of the game's own scenes, started at once.
    void start(const std::string& scene) { game().start(scene); }

    // An empty room, started at once on a cleared game record, with nothing heard yet.
    void room(const Room& r = {}) {
        rt::SceneData s = room_data(rt(), r.width, r.height, r.hd, r.ground, ground_y);
        if (r.level) {
            place(s, "control", 8, 8);
            place(s, "setplayer", 300, ground_y);
        }
        state().clear();
        start_room(rt(), s);
        platform().audio_.calls.clear();
    }

    // A new hero: hero `n` becomes the game state's hero, standing with its feet at (x, y).
    game::Player* hero(double n, double x, double y = ground_y) {
        state().player = n;
        return rt().spawn_as<game::Player>(x, y, "player");
    }
    game::Player* the_hero() { return static_cast<game::Player*>(rt().first("player")); }

    // An entity with a collision rectangle of its own, relative to its position (terrain, a lid).
    rt::Entity* put(std::string_view kind, double x, double y, rt::IRect r) {
        rt::Entity* e = rt().spawn(x, y, kind);
        e->set_mask_rect(r);
        return e;
    }

    void frame(const rt::RawInput& in = {}) { rt().frame(in); }
    // `n` frames with the same keys held throughout.
    void frames(int n, const std::vector<int>& held = {}) {
        const rt::RawInput in = keys(held);
        for (int i = 0; i < n; ++i) rt().frame(in);
    }
    int plays(const std::string& sound) { return platform().audio_.plays(sound); }

private:
    void build() {
        if (game_) return;
        platform_ = std::make_unique<rt::sdl::HeadlessPlatform>(window_);
        game_ = std::make_unique<game::Game>(*platform_, GAME_ASSET_DIR, 1);
        add_types(game_->runtime().types());
    }
    void place(rt::SceneData& s, std::string_view kind, double x, double y) {
        rt::Placement p;
        p.type = type(kind);
        p.x = x;
        p.y = y;
        s.objects.push_back(p);
    }

    rt::sdl::HeadlessOptions window_;
    std::unique_ptr<rt::sdl::HeadlessPlatform> platform_;
    std::unique_ptr<game::Game> game_;
};

} // namespace test
