#pragma once
// Scenes built in code on the headless platform with types of the test's own, for the runtime's
// tests and for entity types tried alone. Tests on the real game use game_stage.hpp.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/runtime.hpp"
#include "runtime/sdl/platforms.hpp"

namespace test {

// A plain sprite of the given size, solid all over, with its origin where asked.
inline rt::SpriteId box_sprite(rt::SpriteBank& bank, rt::Platform& p, const std::string& name, int w, int h, int ox,
                               int oy, int frames = 1) {
    rt::Image img;
    img.width = w * frames;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(img.width) * h * 4, 255);
    rt::Mask m;
    m.box = {0, 0, w, h};
    return bank.add(p, name, img, w, h, ox, oy, m);
}

struct NullHost : rt::Host {
    std::vector<std::string> codes;
    int restarts = 0;
    void on_scene_start(const std::string& code) override { codes.push_back(code); }
    void on_game_restart() override { ++restarts; }
};

// Owns everything a runtime needs; scenes are added in code.
struct World {
    rt::sdl::HeadlessPlatform platform;
    rt::TypeRegistry types;
    rt::SpriteBank sprites;
    NullHost null_host;
    rt::Host* host = &null_host;
    std::unique_ptr<rt::Runtime> runtime;
    std::vector<rt::SceneData> scenes;

    World() {
        types.add<rt::Terrain>("solid").sized();
        types.add<rt::Terrain>("oneway", {"solid"}).sized();
    }

    rt::SceneData& scene(const std::string& name, int w = 640, int h = 480) {
        rt::SceneData s;
        s.name = name;
        s.width = w;
        s.height = h;
        s.tile_width = s.tile_height = 32;
        s.view_width = 320;
        s.view_height = 240;
        scenes.push_back(std::move(s));
        return scenes.back();
    }
    static void place(rt::SceneData& s, rt::TypeId type, double x, double y) {
        rt::Placement p;
        p.type = type;
        p.x = x;
        p.y = y;
        s.objects.push_back(p);
    }
    static void wall(rt::SceneData& s, rt::TypeId type, rt::IRect r) { s.terrain.push_back({type, r}); }

    rt::Runtime& start(int scene = 0, std::uint64_t seed = 1) {
        sprites.finish(platform);
        runtime = std::make_unique<rt::Runtime>(types, platform, sprites, *host, seed);
        runtime->set_scenes(scenes);
        runtime->start(scene);
        return *runtime;
    }
    void frame(const rt::RawInput& in = {}) { runtime->frame(in); }
    void frames(int n, const rt::RawInput& in = {}) {
        for (int i = 0; i < n; ++i) runtime->frame(in);
    }
};

} // namespace test
