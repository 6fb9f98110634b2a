// The game's list of entity types against the code and the data: every type that can be made
// is made and drawn at both scales, the categories whose kinds the game casts hold only kinds of
// the class it casts to, every sprite and type a settings row names exists, and every sound the
// code or a scene names is one the game loads.
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/bumpable.hpp"
#include "core/enemy.hpp"
#include "game_stage.hpp"
#include "heroes/roster.hpp"
#include "level/blocks.hpp"
#include "level/coins.hpp"
#include "level/effects.hpp"
#include "level/hazards.hpp"
#include "level/platforms.hpp"
#include "level/spring.hpp"
#include "runtime/trace.hpp"
#include "sources.hpp"

namespace {

using Registry = test::GameStage;

TEST_F(Registry, EveryTypeThatCanBeMadeSpawnsAndDrawsAtBothScales) {
    const rt::TypeRegistry& types = rt().types();
    for (bool hd : {false, true}) {
        for (rt::TypeId t = 0; t < types.size(); ++t) {
            if (!types.info(t).make) continue;  // a category
            SCOPED_TRACE(testing::Message() << types.name(t) << " at hdgraphics " << hd);
            room({.hd = hd});
            ASSERT_EQ(state().hdgraphics, hd ? 1 : 0);
            EXPECT_NO_THROW(rt().spawn(320, 200, t));
            EXPECT_NO_THROW(frames(1));
        }
    }
}

// The solver plays on from snapshots: every type that can be made must copy whole, so a restored
// copy plays its next frames as the original would have.
TEST_F(Registry, EveryTypeThatCanBeMadeCopiesIntoASnapshotWhole) {
    const rt::TypeRegistry& types = rt().types();
    for (rt::TypeId t = 0; t < types.size(); ++t) {
        if (!types.info(t).make) continue;
        SCOPED_TRACE(types.name(t));
        EXPECT_TRUE(types.info(t).copy) << "the type has no copy for snapshots";
        room({.hd = true});
        rt().spawn(320, 200, t);
        frames(2);
        rt::Snapshot snap;
        ASSERT_NO_THROW(snap = rt().snapshot());
        std::vector<std::uint64_t> expected;
        for (int i = 0; i < 10; ++i) {
            frame();
            rt::TraceWriter w(false);
            rt().trace(w);
            expected.push_back(w.hash());
        }
        rt().restore(snap);
        for (int i = 0; i < 10; ++i) {
            frame();
            rt::TraceWriter w(false);
            rt().trace(w);
            EXPECT_EQ(w.hash(), expected[static_cast<size_t>(i)]) << "frame " << i + 1 << " after the restore";
        }
    }
}

template <class Base>
bool derives_from(const rt::Entity& e) {
    return dynamic_cast<const Base*>(&e) != nullptr;
}

// The hero and the blocks' bumpers static_cast what these categories find to their base class.
TEST_F(Registry, EveryKindOfACastCategoryDerivesFromItsBase) {
    const struct {
        const char* category;
        const char* base;
        bool (*derives)(const rt::Entity&);
    } categories[] = {
        {"block", "game::Bumpable", derives_from<game::Bumpable>},
        {"npc", "game::Enemy", derives_from<game::Enemy>},
        {"npc_ptak", "game::Enemy", derives_from<game::Enemy>},
        {"skorupiak_death", "game::Enemy", derives_from<game::Enemy>},
        {"pancernik_death", "game::Enemy", derives_from<game::Enemy>},
    };
    const rt::TypeRegistry& types = rt().types();
    for (const auto& c : categories)
        for (rt::TypeId kind : types.kinds_of(types.id(c.category))) {
            if (!types.info(kind).make) continue;
            EXPECT_TRUE(c.derives(*types.info(kind).make()))
                << types.name(kind) << " is a kind of " << c.category << " but not a " << c.base;
        }
}

// One name a settings row gives: a sprite to show or a type to make or be a kind of.
struct Named {
    std::string row;    // family and row type, for the message
    std::string field;  // the row's field that names it
    std::string_view name;
};

std::vector<Named> sprites_rows_name() {
    std::vector<Named> out;
    auto add = [&](std::string row, const char* field, std::string_view name) {
        if (!name.empty()) out.push_back({std::move(row), field, name});
    };
    for (const auto& r : game::block_rows()) {
        add("block " + std::string(r.type), "sprite", r.sprite);
        add("block " + std::string(r.type), "piece_sprite", r.piece_sprite);
    }
    for (const auto& r : game::effect_rows()) add("effect " + std::string(r.type), "sprite", r.sprite);
    for (const auto& r : game::platform_rows()) add("platform " + std::string(r.type), "sprite", r.sprite);
    for (const auto& r : game::turn_marker_rows()) add("turn marker " + std::string(r.type), "sprite", r.sprite);
    for (const auto& r : game::coin_rows()) add("coin " + std::string(r.type), "sprite", r.sprite);
    for (const auto& r : game::spring_rows()) add("spring " + std::string(r.type), "sprite", r.sprite);
    for (const auto& r : game::spike_rows()) add("spikes " + std::string(r.type), "sprite", r.sprite);
    for (int n = 1; n <= game::roster_size; ++n) {
        const game::HeroRow& r = *game::roster_row(n);
        const std::string row = "hero " + std::to_string(n);
        for (const auto& [field, name] : {std::pair{"idle", r.idle}, {"jump", r.jump}, {"run", r.run}, {"dead", r.dead},
                                          {"mask", r.mask}})
            add(row, field, name);
    }
    return out;
}

std::vector<Named> types_rows_name() {
    std::vector<Named> out;
    auto add = [&](std::string row, const char* field, std::string_view name) {
        if (!name.empty()) out.push_back({std::move(row), field, name});
    };
    for (const auto& r : game::block_rows()) {
        const std::string row = "block " + std::string(r.type);
        add(row, "piece_type", r.piece_type);
        add(row, "used_up", r.used_up);
        add(row, "coin", r.coin);
    }
    for (const auto& r : game::platform_rows()) add("platform " + std::string(r.type), "marker", r.marker);
    for (const auto& r : game::spring_rows()) add("spring " + std::string(r.type), "kind_of", r.kind_of);
    for (const auto& r : game::spike_rows()) add("spikes " + std::string(r.type), "kind_of", r.kind_of);
    return out;
}

TEST_F(Registry, EverySpriteAndTypeARowNamesExists) {
    for (const Named& n : sprites_rows_name())
        EXPECT_NE(rt().sprites().find(std::string(n.name)), rt::no_sprite)
            << n.row << ": " << n.field << " names the unknown sprite \"" << n.name << "\"";
    for (const Named& n : types_rows_name())
        EXPECT_NE(rt().types().find(n.name), rt::no_type)
            << n.row << ": " << n.field << " names the unknown type \"" << n.name << "\"";
}

// A sound is heard only when the game loaded it at start-up, and it loads only the ones it lists.
TEST_F(Registry, EverySoundTheCodeOrASceneNamesIsOneTheGameLoads) {
    const auto& names = game::Game::sound_names();
    const std::set<std::string> known(names.begin(), names.end());
    const std::regex sound_literal(R"re("((?:sfx|snd)_[A-Za-z0-9_]+)")re");
    int found = 0;
    for (const test::SourceFile& f : test::source_files()) {
        if (!test::is_game_folder(f.folder)) continue;
        for (std::sregex_iterator m(f.text.begin(), f.text.end(), sound_literal), end; m != end; ++m) {
            ++found;
            EXPECT_TRUE(known.contains((*m)[1].str())) << f.path << " names the sound " << (*m)[1] << ", which "
                                                       << "game::Game::sound_names() does not list";
        }
    }
    EXPECT_GT(found, 0) << "no sound names found in the sources: has the way sounds are named changed?";
    const rt::TypeId music = type("muzyka");
    for (int n = 0; n < rt().scene_count(); ++n) {
        const rt::SceneData scene = game().load_scene(n);
        for (const rt::Placement& p : scene.objects)
            if (p.type == music && p.properties.find("track")) {
                const std::string track = p.properties.text("track");
                EXPECT_TRUE(known.contains(track)) << scene.file << ": object " << p.object_id
                                                   << " plays the track " << track << ", which the game does not load";
            }
    }
}

} // namespace
