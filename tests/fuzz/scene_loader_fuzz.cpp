// The scene loader on a map and its tileset: the input is the map, then (after a NUL byte, which
// JSON text never holds) the tileset that the map finds at ../tilesets/t.tsj. A bad pair must be
// refused with a SceneError; an accepted scene must hold what the runtime relies on when it starts
// the scene.
#include <cmath>
#include <cstdint>

#include "fuzz_files.hpp"
#include "app/game.hpp"
#include "runtime/scene_data.hpp"

namespace {

// Built once and kept across inputs, so the types are registered a single time. rules holds a
// pointer to the types member beside it, so a copied or moved Setup would still point into the old
// object.
struct Setup {
    rt::TypeRegistry types;
    rt::SceneRules rules;
    fuzz::Folder folder{"scene_loader"};
    Setup() {
        game::register_entity_types(types);
        rules.types = &types;
        rules.start_codes = {game::start_code::title, game::start_code::level_hd, game::start_code::level_low};
    }
};

// The first broken check aborts the process, so later checks may lean on earlier ones: the
// tilesets are proved ordered and in range before layer cells are looked up in them.
void check_scene(const rt::SceneData& s, const rt::TypeRegistry& types) {
    using fuzz::check;
    check(s.tile_width > 0 && s.tile_height > 0 && s.width > 0 && s.height > 0, "the map has a size");
    // The remainders need the non-zero tile sizes proved just above.
    check(s.width % s.tile_width == 0 && s.height % s.tile_height == 0, "the map is whole tiles");
    // Widened before multiplying, so large sides don't overflow a narrower type. 32768 by 32768 is
    // exactly 1 << 30 and still passes.
    check(static_cast<long long>(s.width) * s.height <= 1LL << 30, "the collision grid over the map fits in memory");
    check(s.view_width >= 16 && s.view_height >= 16 && s.view_width <= 4096 && s.view_height <= 4096, "the view has a sane size");
    // Lowest number the next tileset may start at. Zero is left out because it marks an empty
    // cell. A tileset at 1 with 100 tiles moves this to 101; gaps are allowed, overlaps are not.
    std::uint32_t next_gid = 1;
    for (const auto& t : s.tilesets) {
        check(t.first_gid >= next_gid, "tilesets come in order, apart");
        check(t.tile_width > 0 && t.tile_height > 0 && t.columns > 0 && t.count > 0, "a tileset has tiles");
        check(t.collision.size() == static_cast<size_t>(t.count), "every tile has its collision");
        // Summed in 64 bits so that the check itself can't wrap; once it holds, the 32-bit sum
        // below can't either.
        check(t.first_gid + static_cast<std::uint64_t>(t.count) - 1 <= 0x1FFFFFFFu, "tile numbers leave the flip bits alone");
        next_gid = t.first_gid + static_cast<std::uint32_t>(t.count);
    }
    for (const auto& l : s.layers) {
        check(l.width > 0 && l.height > 0, "a layer has a size");
        check(l.gids.size() == static_cast<size_t>(l.width) * static_cast<size_t>(l.height), "a layer's data fills it");
        check(std::isfinite(l.parallax_x) && std::isfinite(l.parallax_y) && std::isfinite(l.depth), "layer numbers are numbers");
        for (std::uint32_t raw : l.gids) {
            // Drops the top three bits, which hold flips: 0x80000005 is tile 5.
            const std::uint32_t gid = raw & 0x1FFFFFFFu;
            if (gid == 0) continue;
            bool found = false;
            // The first comparison keeps the unsigned subtraction from wrapping. With first_gid
            // 101 and count 50, gid 150 gives 49 and is found, 151 gives 50 and is not.
            for (const auto& t : s.tilesets) found |= gid >= t.first_gid && gid - t.first_gid < static_cast<std::uint32_t>(t.count);
            check(found, "every tile is in a tileset");
        }
    }
    const double reach = 1e7;  // far beyond any map, well within the integers of collision boxes
    for (const auto& r : s.terrain) {
        check(!r.rect.empty(), "a terrain run covers something");
        check(r.rect.left >= 0 && r.rect.top >= 0 && r.rect.right <= reach && r.rect.bottom <= reach, "terrain lies near the map");
        check(types.info(r.type).make != nullptr, "terrain can be made");
    }
    for (const auto& p : s.objects) {
        // Unlike terrain, objects may have negative coordinates.
        check(std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < reach && std::abs(p.y) < reach, "objects stand near the map");
        check(std::isfinite(p.properties.width) && std::isfinite(p.properties.height) && p.properties.width >= 0 &&
                  p.properties.height >= 0 && p.properties.width < reach && p.properties.height < reach,
              "object sizes are sane");
        check(types.info(p.type).make != nullptr, "an object can be made");
        for (const auto& v : p.properties.values) check(std::isfinite(v.number), "property numbers are numbers");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static Setup setup;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    // Without a NUL, nul is npos and substr takes the whole input as the map.
    const std::string map = setup.folder.write("scenes/m.tmj", input.substr(0, nul));
    // The folder outlives each run, so a tileset from an earlier input would otherwise be picked
    // up and the result would depend on input order.
    if (nul == std::string_view::npos) setup.folder.remove("tilesets/t.tsj");
    else setup.folder.write("tilesets/t.tsj", input.substr(nul + 1));
    rt::SceneData scene;
    try {
        scene = rt::load_scene("m", map, setup.rules);
    } catch (const rt::SceneError& e) {
        // rfind from position 0 is a prefix test. Any other exception type goes uncaught and ends
        // the run.
        fuzz::check(std::string(e.what()).rfind(map + ":", 0) == 0, "a scene error names the file");
        return 0;
    }
    check_scene(scene, setup.types);
    return 0;
}
