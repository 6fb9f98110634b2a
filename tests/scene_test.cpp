// Scene files: a bad map stops loading with a message naming the file, the object and the fault;
// a good one builds terrain runs, objects and settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/game.hpp"
#include "app/tiled_export.hpp"
#include "runtime/entity.hpp"
#include "runtime/runtime.hpp"
#include "runtime/scene_data.hpp"
#include "runtime/sdl/platforms.hpp"

namespace {

namespace fs = std::filesystem;

struct Thing : rt::Entity {};

struct SceneFiles : ::testing::Test {
    rt::TypeRegistry types;
    rt::SceneRules rules;
    fs::path dir;

    void SetUp() override {
        types.add<rt::Terrain>("solid").sized();
        types.add<rt::Terrain>("oneway", {"solid"}).sized();
        types.add("block", {"solid"});
        types.add<Thing>("thing").properties({{"speed", rt::PropertySpec::Kind::number, true, 0, 10}});
        rules.types = &types;
        rules.start_codes = {"level_low"};
        dir = fs::temp_directory_path() / ("scene_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        write("tiles.tsj", R"({"image":"tiles.png","tilewidth":32,"tileheight":32,"columns":4,"tilecount":8,
            "tiles":[{"id":0,"properties":[{"name":"collision","type":"string","value":"solid"}]},
                     {"id":1,"properties":[{"name":"collision","type":"string","value":"oneway"}]}]})");
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    // A 4x2 map: solid, solid, oneway, empty over a row of solid; objects and properties vary.
    std::string map(const std::string& objects, const std::string& props = R"([{"name":"start_code","type":"string","value":"level_low"}])") {
        return R"({"width":4,"height":2,"tilewidth":32,"tileheight":32,"orientation":"orthogonal","infinite":false,
            "properties":)" + props + R"(,
            "tilesets":[{"firstgid":1,"source":"tiles.tsj"}],
            "layers":[{"type":"tilelayer","name":"terrain","width":4,"height":2,"data":[1,1,2,0,1,1,1,1]},
                      {"type":"objectgroup","name":"objects","objects":)" + objects + "}]}";
    }
    std::string load_error(const std::string& text) {
        write("m.tmj", text);
        try {
            rt::load_scene("m", (dir / "m.tmj").string(), rules);
        } catch (const rt::SceneError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(SceneFiles, AGoodMapGivesTerrainRunsObjectsAndSettings) {
    write("m.tmj", map(R"([{"id":3,"type":"thing","x":40,"y":20,"properties":[{"name":"speed","type":"float","value":2.5}]}])"));
    const auto s = rt::load_scene("m", (dir / "m.tmj").string(), rules);
    EXPECT_EQ(s.width, 128);
    EXPECT_EQ(s.height, 64);
    EXPECT_EQ(s.start_code, "level_low");
    ASSERT_EQ(s.terrain.size(), 3u);  // solid x2 merged, the oneway, the full bottom row
    EXPECT_EQ(s.terrain[0].rect.right, 64);
    EXPECT_EQ(types.name(s.terrain[1].type), "oneway");
    EXPECT_EQ(s.terrain[2].rect.width(), 128);
    ASSERT_EQ(s.objects.size(), 1u);
    EXPECT_DOUBLE_EQ(s.objects[0].properties.number("speed"), 2.5);
}

TEST_F(SceneFiles, BadMapsNameTheFileTheObjectAndTheFault) {
    const std::string speed = R"("properties":[{"name":"speed","type":"float","value":1}])";
    const struct {
        std::string text, expected;
    } cases[] = {
        {"{ not json", "malformed JSON"},
        {map(R"([{"id":7,"type":"ghost","x":0,"y":0}])"), "object 7 (ghost): unknown type \"ghost\""},
        {map(R"([{"id":8,"type":"thing","x":0,"y":0}])"), "object 8 (thing): type thing needs the property \"speed\""},
        {map(R"([{"id":9,"type":"thing","x":0,"y":0,"properties":[{"name":"speed","type":"float","value":99}]}])"),
         "object 9 (thing): property \"speed\" is 99, outside 0 to 10"},
        {map(R"([{"id":2,"type":"thing","x":0,"y":0,"properties":[{"name":"sped","type":"float","value":1}]}])"),
         "type thing has no property \"sped\""},
        {map(R"([{"id":4,"type":"block","x":0,"y":0}])"), "\"block\" is a category and cannot be placed"},
        {map(R"([{"id":5,"x":0,"y":0}])"), "object 5: no type"},
        {map(R"([{"id":6,"type":"solid","x":0,"y":0}])"), "a solid needs a width and a height"},
        {map("[]", R"([{"name":"start_code","type":"string","value":"levle"}])"), "start_code \"levle\" is not one of"},
        {map("[]", R"([{"name":"view_width","type":"int","value":0}])"), "view_width must be a whole number"},
        {map(R"([{"id":1,"type":"thing","y":0,)" + speed + "}]"), "object 1 (thing): position is missing"},
        {R"({"width":2,"height":1,"tilewidth":32,"tileheight":32,"layers":[{"type":"tilelayer","name":"t","width":2,"height":1,"data":[1]}]})",
         "tile layer \"t\": its data does not match its size 2x1"},
        {R"({"width":1,"height":1,"tilewidth":32,"tileheight":32,"layers":[{"type":"tilelayer","name":"t","width":1,"height":1,"data":[5]}]})",
         "tile number 5 is in no tileset"},
    };
    for (const auto& c : cases) {
        const std::string msg = load_error(c.text);
        EXPECT_NE(msg.find("m.tmj"), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.expected), std::string::npos) << "expected \"" << c.expected << "\" in:\n" << msg;
    }
}

TEST_F(SceneFiles, EveryFaultOfAFileIsListedAtOnce) {
    const std::string msg = load_error(map(R"([{"id":1,"type":"ghost","x":0,"y":0},{"id":2,"type":"spook","x":0,"y":0}])"));
    EXPECT_NE(msg.find("ghost"), std::string::npos);
    EXPECT_NE(msg.find("spook"), std::string::npos);
}

TEST_F(SceneFiles, TheManifestListsPlainUniqueNames) {
    const struct {
        std::string text, expected;
    } cases[] = {
        {R"({"scenes":["a","b","a"]})", "listed twice"},
        {R"({"scenes":["../x"]})", "must be a plain name"},
        {R"({"scenes":[]})", "lists no scenes"},
        {R"({"levels":[]})", "needs a \"scenes\" list"},
    };
    for (const auto& c : cases) {
        write("manifest.json", c.text);
        try {
            rt::load_manifest((dir / "manifest.json").string());
            ADD_FAILURE() << c.text;
        } catch (const rt::SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    write("manifest.json", R"({"scenes":["title","Level1_1"]})");
    EXPECT_EQ(rt::load_manifest((dir / "manifest.json").string()), (std::vector<std::string>{"title", "Level1_1"}));
}

} // namespace

// Every scene the game ships loads, with its backdrop and tileset images: the same check that
// `--check-scenes` runs for designers.
TEST(ShippedScenes, EveryScenePassesTheCheck) {
    rt::sdl::HeadlessPlatform platform;
    game::Game g(platform, GAME_ASSET_DIR, 1);
    EXPECT_FALSE(g.scene_names().empty());
    for (const auto& fault : g.check_scenes()) ADD_FAILURE() << fault;
}

// The project file designers open in the editor lists the types the game has now: regenerate it
// with `build/game --export-tiled assets/scenes/bastigo.tiled-project` after adding a type.
TEST(ShippedScenes, TheEditorsProjectFileListsTheCurrentTypes) {
    rt::sdl::HeadlessPlatform platform;
    game::Game g(platform, GAME_ASSET_DIR, 1);
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/assets/scenes/bastigo.tiled-project");
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string current = game::tiled_project(g.runtime().types());
    EXPECT_EQ(stored, current) << "regenerate the project file with --export-tiled";
    const auto project = nlohmann::json::parse(current);
    bool music_track = false;
    for (const auto& c : project["propertyTypes"])
        if (c["name"] == "muzyka")
            for (const auto& m : c["members"]) music_track |= m["name"] == "track" && m["type"] == "string";
    EXPECT_TRUE(music_track);
}
