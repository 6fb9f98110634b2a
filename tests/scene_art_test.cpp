// The art of the shipped scenes as the player sees it: every decoration stands on the ground.
// A decoration is a tile without a collision kind on a visible tile layer that scrolls with the
// terrain (bushes, flowers, signs); its bottom edge is the lowest opaque row of its art as drawn.
// Terrain is what the scene's solid and oneway tiles make.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "runtime/scene_data.hpp"
#include "runtime/sdl/platforms.hpp"

namespace {

constexpr std::uint32_t flip_x_bit = 0x80000000u, flip_y_bit = 0x40000000u, gid_bits = 0x1FFFFFFFu;

// The lowest drawn row of a tile holding opaque pixels (-1 when it draws nothing) and the
// columns opaque in that row, with the editor's flips applied as the runtime draws them.
struct BottomEdge {
    int row = -1;
    std::vector<int> columns;
};

BottomEdge bottom_edge(const rt::Image& image, int left, int top, int width, int height, bool flip_x, bool flip_y) {
    BottomEdge edge;
    for (int drawn = height - 1; drawn >= 0 && edge.row < 0; --drawn) {
        const int y = top + (flip_y ? height - 1 - drawn : drawn);
        for (int dx = 0; dx < width; ++dx)
            if (image.alpha(left + (flip_x ? width - 1 - dx : dx), y) != 0) edge.columns.push_back(dx);
        if (!edge.columns.empty()) edge.row = drawn;
    }
    return edge;
}

bool terrain_at(const rt::SceneData& scene, long long x, long long y) {
    for (const auto& run : scene.terrain)
        if (run.rect.contains(x, y)) return true;
    return false;
}

TEST(SceneArt, EveryDecorationStandsOnTerrain) {
    rt::sdl::HeadlessPlatform platform;
    game::Game g(platform, GAME_ASSET_DIR, 1);
    ASSERT_FALSE(g.scene_names().empty());
    int decorations = 0;
    for (const std::string& name : g.scene_names()) {
        g.start(name);
        const rt::SceneData& s = g.runtime().current_scene();
        std::vector<rt::Image> images;  // one per tileset
        for (const auto& ts : s.tilesets) {
            std::string error;
            auto image = platform.load_image(ts.image, error);
            ASSERT_TRUE(image) << error;
            images.push_back(std::move(*image));
        }
        for (const auto& layer : s.layers) {
            if (layer.parallax_x != 1 || layer.parallax_y != 1) continue;  // scenery behind the play
            for (int row = 0; row < layer.height; ++row)
                for (int col = 0; col < layer.width; ++col) {
                    const std::uint32_t raw = layer.gids[static_cast<size_t>(row) * layer.width + col];
                    const std::uint32_t gid = raw & gid_bits;
                    if (gid == 0) continue;
                    size_t k = s.tilesets.size() - 1;  // the loader has checked that a tileset holds it
                    while (k > 0 && gid < s.tilesets[k].first_gid) --k;
                    const rt::Tileset& ts = s.tilesets[k];
                    const int local = static_cast<int>(gid - ts.first_gid);
                    if (ts.collision.at(static_cast<size_t>(local)) != rt::no_type) continue;
                    ++decorations;
                    const BottomEdge edge =
                        bottom_edge(images[k], local % ts.columns * ts.tile_width, local / ts.columns * ts.tile_height,
                                    ts.tile_width, ts.tile_height, raw & flip_x_bit, raw & flip_y_bit);
                    if (edge.row < 0) continue;
                    // Tiles stand on their cell's bottom, as the runtime draws them.
                    const long long left = static_cast<long long>(col) * s.tile_width;
                    const long long below = static_cast<long long>(row + 1) * s.tile_height - ts.tile_height + edge.row + 1;
                    for (int dx : edge.columns)
                        if (!terrain_at(s, left + dx, below)) {
                            std::ostringstream where;
                            where << name << ", layer \"" << layer.name << "\", cell " << col << "," << row << ": tile "
                                  << local << " has no terrain under its bottom edge at scene pixel " << left + dx << ","
                                  << below;
                            ADD_FAILURE() << where.str();
                            break;
                        }
                }
        }
    }
    EXPECT_GT(decorations, 0);
}

} // namespace
