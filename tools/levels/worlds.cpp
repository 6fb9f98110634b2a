#include "worlds.hpp"

namespace levels {

namespace {

constexpr std::array world_rows{
    World{.number = 1,
          .name = "green",
          .tileset = "green_hd",
          .background = "#8fd3ff",
          .music = "snd_muzyka",
          .rows = 16,
          .base_ground = 3,
          .min_ground = 1,
          .max_ground = 9,
          .tiles = {.top_left = 0, .top = 1, .top_right = 2,
                    .column_top = 13, .single = 20,
                    .left = 8, .fill = 9, .right = 10, .column = 21,
                    .bottom_left = 16, .bottom = 17, .bottom_right = 18,
                    .corner_left = 11, .corner_right = 12,
                    .ledge_left = 3, .ledge = 4, .ledge_right = 5,
                    .flowers = {6, 7, 15, 22, 23},
                    .sign = 14}},
};

} // namespace

std::span<const World> worlds() { return world_rows; }

const World* world_of_level(int level) {
    if (level < 1 || level > levels_per_world * world_count) return nullptr;
    const int number = (level - 1) / levels_per_world + 1;
    for (const World& w : world_rows)
        if (w.number == number) return &w;
    return nullptr;
}

int autotile(const World& w, const std::vector<Cell>& cells, int width, int rows, int c, int r) {
    auto at = [&](int cc, int rr) {
        if (rr < 0) return Cell::empty;
        if (rr >= rows) return Cell::solid;
        cc = cc < 0 ? 0 : cc >= width ? width - 1 : cc;
        return cells[static_cast<size_t>(rr) * width + cc];
    };
    const Cell self = at(c, r);
    if (self == Cell::empty) return -1;
    const TerrainTiles& t = w.tiles;
    if (self == Cell::oneway) {
        const bool left = at(c - 1, r) == Cell::oneway, right = at(c + 1, r) == Cell::oneway;
        if (left == right) return t.ledge;
        return left ? t.ledge_right : t.ledge_left;
    }
    auto solid = [&](int cc, int rr) { return at(cc, rr) == Cell::solid; };
    const bool up = solid(c, r - 1), down = solid(c, r + 1), left = solid(c - 1, r), right = solid(c + 1, r);
    if (!up) {
        if (!left && !right) return down ? t.column_top : t.single;
        if (!left) return t.top_left;
        if (!right) return t.top_right;
        return t.top;
    }
    if (!left && !right) return t.column;
    if (!left) return down ? t.left : t.bottom_left;
    if (!right) return down ? t.right : t.bottom_right;
    if (!down) return t.bottom;
    if (!solid(c - 1, r - 1)) return t.corner_left;
    if (!solid(c + 1, r - 1)) return t.corner_right;
    return t.fill;
}

} // namespace levels
