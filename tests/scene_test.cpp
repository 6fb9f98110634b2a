// Scene files: a bad map stops loading with a message naming the file, the object and the fault;
// a good one builds terrain runs, objects and settings, and every map the loader accepts starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/game.hpp"
#include "app/tiled_export.hpp"
#include "fixture.hpp"
#include "runtime/entity.hpp"
#include "runtime/runtime.hpp"
#include "runtime/scene_data.hpp"
#include "runtime/sdl/platforms.hpp"

namespace {

namespace fs = std::filesystem;

// An entity that adds nothing to its base, so the loader tests can register a placeable type
// without needing a class of the game.
struct Thing : rt::Entity {};

// Gives each test a registry of four types, rules that point at it and a folder of its own. A test
// writes `m.tmj` there and loads it, either through `load_error` for the message or through
// `rt::load_scene` for the result. `rules` holds a plain pointer to `types`, so the two must live
// equally long, as members of one fixture do.
struct SceneFiles : ::testing::Test {
    rt::TypeRegistry types;
    rt::SceneRules rules;
    fs::path dir;

    void SetUp() override {
        types.add<rt::Terrain>("solid").sized();
        types.add<rt::Terrain>("oneway", {"solid"}).sized();
        // Registered without an entity class: this makes it a category, which a map may not place.
        // The "block" case of the bad maps relies on that.
        types.add("block", {"solid"});
        // The property is required and bounded from 0 to 10. Both matter below: an object without
        // `speed` is refused, and so is one with 99.
        types.add<Thing>("thing").properties({{"speed", rt::PropertySpec::Kind::number, true, 0, 10}});
        rules.types = &types;
        // The one start code these rules accept, which is why the misspelt "levle" is a fault and
        // the default map's "level_low" is not.
        rules.start_codes = {"level_low"};
        // The process id keeps test processes that run side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("scene_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Tile ids count from 0 within the set, while the map adds its `firstgid` of 1. So in map
        // data 1 is the solid tile, 2 the oneway tile and 0 an empty cell. The image named here is
        // never created: loading scene data has to work without it.
        write("tiles.tsj", R"({"image":"tiles.png","tilewidth":32,"tileheight":32,"columns":4,"tilecount":8,
            "tiles":[{"id":0,"properties":[{"name":"collision","type":"string","value":"solid"}]},
                     {"id":1,"properties":[{"name":"collision","type":"string","value":"oneway"}]}]})");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Replaces a file of the same name. The temporary stream closes at the end of the statement,
    // so the whole text is on disk before a loader opens it.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    // A 4x2 map: solid, solid, oneway, empty over a row of solid; objects and properties vary.
    std::string map(const std::string& objects, const std::string& props = R"([{"name":"start_code","type":"string","value":"level_low"}])") {
        // Both arguments are pasted in as raw JSON, so each must be a complete array. The map
        // measures 4 x 32 = 128 by 2 x 32 = 64 pixels, the numbers the tests compare with.
        return R"({"width":4,"height":2,"tilewidth":32,"tileheight":32,"orientation":"orthogonal","infinite":false,
            "properties":)" + props + R"(,
            "tilesets":[{"firstgid":1,"source":"tiles.tsj"}],
            "layers":[{"type":"tilelayer","name":"terrain","width":4,"height":2,"data":[1,1,2,0,1,1,1,1]},
                      {"type":"objectgroup","name":"objects","objects":)" + objects + "}]}";
    }
    // Overwrites `m.tmj` and then loads it. A test that has already prepared the files, such as
    // one that edits the tileset, calls the overload without an argument instead.
    std::string load_error(const std::string& text) {
        write("m.tmj", text);
        return load_error();
    }
    // Returns the loader's message, or an empty string when the map loads. A test that looks for a
    // fault in the result therefore also fails when a bad map is accepted.
    std::string load_error() {
        try {
            rt::load_scene("m", (dir / "m.tmj").string(), rules);
        } catch (const rt::SceneError& e) {
            return e.what();
        } catch (const std::exception& e) {
            // Another kind of exception is a failure in itself: callers of the loader are promised
            // a `SceneError`, whatever is wrong with the file.
            ADD_FAILURE() << "not a SceneError: " << e.what();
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
    // The runs are checked by index, so their order counts: row by row, left to right. Two tiles
    // of 32 pixels from x 0 end at 64, and the bottom row is one run of 4 x 32 = 128 that does not
    // join the solid run above it.
    EXPECT_EQ(s.terrain[0].rect.right, 64);
    EXPECT_EQ(types.name(s.terrain[1].type), "oneway");
    EXPECT_EQ(s.terrain[2].rect.width(), 128);
    ASSERT_EQ(s.objects.size(), 1u);
    EXPECT_DOUBLE_EQ(s.objects[0].properties.number("speed"), 2.5);
}

// A tool's notes on the map are kept for it when the rules name them, and a fault otherwise.
TEST_F(SceneFiles, MapPropertiesTheRulesNameAreKeptAndOthersRefused) {
    const std::string props = R"([{"name":"start_code","type":"string","value":"level_low"},
        {"name":"tool_end","type":"float","value":1234.5},{"name":"tool_note","type":"string","value":"seed 7"}])";
    write("m.tmj", map("[]", props));
    EXPECT_NE(load_error().find("unknown map property \"tool_end\""), std::string::npos);
    // The file stays as it was; only the rules change between the two loads, so the rules alone
    // decide whether the properties are kept.
    rules.kept_properties = {"tool_end", "tool_note"};
    const auto s = rt::load_scene("m", (dir / "m.tmj").string(), rules);
    EXPECT_DOUBLE_EQ(s.properties.number("tool_end"), 1234.5);
    EXPECT_EQ(s.properties.text("tool_note"), "seed 7");
    // `tool_end` is still among the kept names here, so its name passes and the boolean value is
    // what gets refused. Being kept does not exempt a property from the check of its kind.
    write("m.tmj", map("[]", R"([{"name":"tool_end","type":"bool","value":true}])"));
    EXPECT_NE(load_error().find("map property tool_end must be a number or text"), std::string::npos);
}

TEST_F(SceneFiles, BadMapsNameTheFileTheObjectAndTheFault) {
    // Supplies the required property to the object that has no `x`, so the missing position is the
    // fault that case provokes.
    const std::string speed = R"("properties":[{"name":"speed","type":"float","value":1}])";
    // Most rows put one bad object or property into the good map of the fixture. The last two are
    // whole maps without a tileset: one has a single number for 2 x 1 cells, the other uses tile 5
    // with no set to hold it.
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
        // The file name is checked apart from the fault, because it must appear in every message,
        // even for text that is not JSON at all.
        EXPECT_NE(msg.find("m.tmj"), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.expected), std::string::npos) << "expected \"" << c.expected << "\" in:\n" << msg;
    }
}

// Two bad objects in one load: the loader has to gather faults and go on, not throw at the first,
// or "spook" would be missing from the message.
TEST_F(SceneFiles, EveryFaultOfAFileIsListedAtOnce) {
    const std::string msg = load_error(map(R"([{"id":1,"type":"ghost","x":0,"y":0},{"id":2,"type":"spook","x":0,"y":0}])"));
    EXPECT_NE(msg.find("ghost"), std::string::npos);
    EXPECT_NE(msg.find("spook"), std::string::npos);
}

// `text` with its first `from` replaced by `to`.
std::string edited(std::string text, const std::string& from, const std::string& to) {
    // Only the first match is replaced, so a pattern that occurs twice needs its surroundings.
    // `"width":4,"height":2` stands in both the map and its layer; adding the `tilewidth` after it
    // picks the map, adding the name before it picks the layer.
    const auto at = text.find(from);
    if (at == std::string::npos) {
        // Without this failure, a change to the fixture's text could leave a case loading an
        // unedited file, and the missing fault would be hard to explain.
        ADD_FAILURE() << "no " << from << " in " << text;
        return text;
    }
    return text.replace(at, from.size(), to);
}

TEST_F(SceneFiles, ValuesOutOfRangeAreFaultsOfTheFileNotCrashesLater) {
    const std::string thing = R"([{"id":3,"type":"thing","x":40,"y":20,"properties":[{"name":"speed","type":"float","value":2.5}]}])";
    const std::string good_map = map(thing);
    // Reads back the tileset that `SetUp` wrote, so the cases edit the real text and can restore
    // it afterwards.
    std::string good_tileset;
    {
        std::ifstream in(dir / "tiles.tsj");
        good_tileset.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A folder that exists under the name one case gives as its tileset source, to tell "is not a
    // file" from "cannot be read".
    fs::create_directories(dir / "sets");
    // Several values pass one check to reach another. A map of 4096x4096 has legal sides but
    // 16777216 tiles, far over 1048576. With tiles of 1 pixel the view shows 400 x 240 = 96000 of
    // them. A set of 8 tiles from 1 takes numbers 1 to 8, so a second one at 5 overlaps. Tile
    // 4294967297 is 2^32 + 1, which would pass for tile 1 if cut to 32 bits.
    const struct {
        const char* file;  // the file edited: the map or its tileset
        // `from` must occur in the named file, and `expected` is only a part of the message, so
        // the wording around it may change.
        std::string from, to, expected;
    } cases[] = {
        {"m.tmj", R"("tilewidth":32)", R"("tilewidth":1e400)", "malformed JSON"},
        {"m.tmj", R"("source":"tiles.tsj")", R"("source":"sets")", "tileset sets: is not a file"},
        {"m.tmj", R"("source":"tiles.tsj")", R"("source":"none.tsj")", "tileset none.tsj: cannot be read"},
        {"m.tmj", R"("tilewidth":32)", R"("tilewidth":1e300)", "tilewidth is 1e+300; it must be a whole number from 1 to 1024"},
        {"m.tmj", R"("tilewidth":32)", R"("tilewidth":0)", "tilewidth is 0; it must be"},
        {"m.tmj", R"("tilewidth":32)", R"("tilewidth":2.5)", "tilewidth is 2.5; it must be"},
        {"m.tmj", R"("tilewidth":32)", R"("tilewidth":"32")", R"(tilewidth is "32"; it must be)"},
        {"m.tmj", R"("tilewidth":32)", R"("tilewidth":-9223372036854775808)", "tilewidth is -9223372036854775808"},
        {"m.tmj", R"("tilewidth":32)", R"("tilewidth":18446744073709551615)", "tilewidth is 18446744073709551615"},
        {"m.tmj", R"("width":4,"height":2,"tilewidth":32)", R"("width":100000,"height":100000,"tilewidth":32)",
         "width is 100000; it must be a whole number from 1 to 4096"},
        {"m.tmj", R"("width":4,"height":2,"tilewidth":32)", R"("width":4096,"height":4096,"tilewidth":32)",
         "the map is 4096x4096 tiles; at most 1048576 tiles in all"},
        {"m.tmj", R"("width":4,"height":2,"tilewidth":32,"tileheight":32)",
         R"("width":4096,"height":2,"tilewidth":1024,"tileheight":1024)", "the map is 4194304x2048 pixels; at most"},
        {"m.tmj", R"("tilewidth":32,"tileheight":32)", R"("tilewidth":1,"tileheight":1)",
         "the view of 400x240 pixels shows 96000 tiles of a layer at once; at most 16384"},
        {"m.tmj", R"("orientation":"orthogonal")", R"("orientation":7)", "orientation is 7; it must be text"},
        {"m.tmj", R"("infinite":false)", R"("infinite":"no")", R"(infinite is "no"; it must be true or false)"},
        {"m.tmj", R"("firstgid":1)", R"("firstgid":1e300)", "tileset tiles.tsj: firstgid is 1e+300"},
        {"m.tmj", R"({"firstgid":1,"source":"tiles.tsj"})", R"({"firstgid":1,"source":"tiles.tsj"},{"firstgid":5,"source":"tiles.tsj"})",
         "tileset tiles.tsj: firstgid 5 overlaps the tileset before it"},
        {"m.tmj", R"("name":"terrain","width":4,"height":2)", R"("name":"terrain","width":4,"height":1e300)",
         "tile layer \"terrain\": height is 1e+300"},
        {"m.tmj", R"("type":"tilelayer",)", R"("type":"tilelayer","parallaxx":1e300,)",
         "tile layer \"terrain\": parallaxx is 1e+300; it must be a number from -100 to 100"},
        {"m.tmj", "[1,1,2,0", "[4294967297,1,2,0", "tile layer \"terrain\": tile data holds something that is not a tile number"},
        // Backdrops are placed entities: a map still naming one in its properties is told so.
        {"m.tmj", R"([{"name":"start_code")", R"([{"name":"backdrop","type":"string","value":"bg_tlo_zielone"},{"name":"start_code")",
         "unknown map property \"backdrop\""},
        {"m.tmj", R"("id":3)", R"("id":1e300)", "object 1e+300 (thing): id must be a whole number from 0 to 2147483647"},
        {"m.tmj", R"("x":40)", R"("x":1e300)", "object 3 (thing): position 1e+300, 20 is more than 4096 pixels outside the map"},
        {"m.tmj", R"("y":20)", R"("y":-5000)", "object 3 (thing): position 40, -5000 is more than 4096 pixels outside the map"},
        {"m.tmj", R"("type":"thing")", R"("type":5)", "object 3: type is 5; it must be text"},
        {"m.tmj", R"("objects":[{)", R"("objects":[7,{)", "object layer \"objects\": 7 is not an object"},
        {"m.tmj", R"("type":"thing","x":40,"y":20,)", R"("type":"solid","x":40,"y":20,"width":1e300,"height":32,)",
         "object 3 (solid): width is 1e+300; it must be a number from 0 to"},
        {"tiles.tsj", R"("tilewidth":32)", R"("tilewidth":1e300)", "tileset tiles.tsj: tilewidth is 1e+300"},
        {"tiles.tsj", R"("tilecount":8)", R"("tilecount":1e9)", "tileset tiles.tsj: tilecount is 1000000000"},
        {"tiles.tsj", R"("id":0)", R"("id":1e300)", "tileset tiles.tsj: tile 1e+300 is outside the tileset"},
        {"tiles.tsj", R"("image":"tiles.png")", R"("image":["tiles.png"])", "tileset tiles.tsj: image is [\"tiles.png\"]; it must be text"},
    };
    for (const auto& c : cases) {
        const bool in_map = std::string(c.file) == "m.tmj";
        // Both files are written anew in each round, the unedited one too; otherwise the edit of
        // the round before would remain and its fault would mix with this one.
        write("m.tmj", in_map ? edited(good_map, c.from, c.to) : good_map);
        write("tiles.tsj", in_map ? good_tileset : edited(good_tileset, c.from, c.to));
        const std::string msg = load_error();
        // This holds for faults in the tileset as well: the message names the map that was being
        // loaded, not only the file with the bad value.
        EXPECT_NE(msg.find("m.tmj"), std::string::npos) << c.to << ": " << msg;
        EXPECT_NE(msg.find(c.expected), std::string::npos) << "expected \"" << c.expected << "\" in:\n" << msg;
    }
}

TEST_F(SceneFiles, WhatAMapWouldStartWithIsBounded) {
    // Alternate solid and empty tiles: every solid one is a terrain run of its own.
    auto alternating = [](int w, int h) {
        std::string data;
        // Even positions are solid and odd ones empty. With an even width each row starts solid
        // and ends empty, so 600 x 256 = 153600 cells give 76800 runs. That is over the 65536
        // entities allowed but well under the limit on tiles, so the entity limit is the one
        // tested.
        for (int i = 0; i < w * h; ++i) data += (i ? "," : "") + std::string(i % 2 ? "0" : "1");
        return R"({"width":)" + std::to_string(w) + R"(,"height":)" + std::to_string(h) +
               R"(,"tilewidth":32,"tileheight":32,"tilesets":[{"firstgid":1,"source":"tiles.tsj"}],
               "layers":[{"type":"tilelayer","name":"t","width":)" + std::to_string(w) + R"(,"height":)" + std::to_string(h) +
               R"(,"data":[)" + data + "]}]}";
    };
    std::string nested = R"({"width":1,"height":1,"tilewidth":32,"tileheight":32,"layers":)";
    // Each step opens a layer list and a group whose own `layers` comes next; the later loop
    // closes them in reverse around the innermost empty list. The depth of 100000 is far beyond
    // the 32 allowed, so the loader has to stop by its limit and not by running out of stack.
    for (int i = 0; i < 100000; ++i) nested += R"([{"type":"group","name":"g","layers":)";
    nested += "[]";
    for (int i = 0; i < 100000; ++i) nested += "}]";
    nested += "}";
    const struct {
        std::string text, expected;
    } cases[] = {
        {alternating(600, 256), "the scene would start with more than 65536 entities"},
        {nested, "group layer \"g\": groups may nest at most 32 deep"},
    };
    for (const auto& c : cases) {
        const std::string msg = load_error(c.text);
        // The search covers the whole message; only the printed part is cut, which keeps a failure
        // readable with inputs this large.
        EXPECT_NE(msg.find(c.expected), std::string::npos) << "expected \"" << c.expected << "\" in:\n" << msg.substr(0, 400);
    }
}

TEST_F(SceneFiles, AFileOfManyFaultsListsTheFirstAndCountsTheRest) {
    std::string objects = "[";
    // Every object has exactly one fault, its unknown type, so the count is exact: of 1000 faults
    // the first 50 are spelled out and 950 are only counted. Object 0 must therefore be named and
    // object 999 must not.
    for (int i = 0; i < 1000; ++i) objects += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"type":"ghost","x":0,"y":0})";
    const std::string msg = load_error(map(objects + "]"));
    EXPECT_NE(msg.find("object 0 (ghost)"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("object 999 (ghost)"), std::string::npos) << msg;
    EXPECT_NE(msg.find("and 950 more"), std::string::npos) << msg;
}

// The largest maps within the bounds, with objects at the far edges of where they may stand,
// start and run: nothing the loader accepts fails when its scene comes.
TEST(SceneBounds, TheLargestMapsTheLoaderAcceptsStart) {
    const fs::path dir = fs::temp_directory_path() / ("scene_bounds_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const struct {
        // Each map sits at a different edge of the bounds. The first two have the longest side in
        // tiles and 4096 x 1024 = 4194304 pixels along it. The last two hold 1048576 tiles, the
        // highest total accepted, once with tiles of 32 pixels and once with tiles of 4.
        int width, height, tile_width, tile_height;
    } cases[] = {{4096, 1, 1024, 256}, {1, 4096, 256, 1024}, {1024, 1024, 32, 32}, {4096, 256, 4, 4}};
    for (const auto& c : cases) {
        test::World w;
        // The type has to be registered before the map is loaded, since the loader looks "thing"
        // up in this registry. The rules point at the world's own registry, so loader and runtime
        // agree on the types.
        w.types.add<Thing>("thing");
        rt::SceneRules rules;
        rules.types = &w.types;
        // Objects may stand up to 4096 pixels outside the map, so this is the last accepted x: for
        // the first case 4194304 + 4096 = 4198400. The other object takes the opposite corner at
        // -4096, -4096.
        const long long right = static_cast<long long>(c.width) * c.tile_width + 4096;
        const long long bottom = static_cast<long long>(c.height) * c.tile_height + 4096;
        std::string data;
        // Every cell is empty, so the map needs no tileset and starts with no terrain; only its
        // size and the two objects are put to the test.
        for (long long i = 0; i < static_cast<long long>(c.width) * c.height; ++i) data += i ? ",0" : "0";
        std::ofstream(dir / "big.tmj") << R"({"width":)" << c.width << R"(,"height":)" << c.height << R"(,"tilewidth":)"
                                       << c.tile_width << R"(,"tileheight":)" << c.tile_height
                                       << R"(,"layers":[{"type":"tilelayer","name":"t","width":)" << c.width << R"(,"height":)"
                                       << c.height << R"(,"data":[)" << data << R"(]},
            {"type":"objectgroup","name":"o","objects":[{"id":1,"type":"thing","x":-4096,"y":-4096},
            {"id":2,"type":"thing","x":)" << right << R"(,"y":)" << bottom << "}]}]}";
        w.scenes.push_back(rt::load_scene("big", (dir / "big.tmj").string(), rules));
        w.start();
        w.frames(2);
        // Loading is not enough: after two frames both objects must still be there, although they
        // stand far outside the map.
        EXPECT_EQ(w.runtime->count("thing"), 2) << c.width << "x" << c.height;
    }
    fs::remove_all(dir);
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
            // Reached only when the bad manifest was accepted, so the test cannot pass merely
            // because nothing was thrown.
            ADD_FAILURE() << c.text;
        } catch (const rt::SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    write("manifest.json", R"({"scenes":["title","Level1_1"]})");
    // The names come back in the order of the file, and capitals, digits and underscores count as
    // plain.
    EXPECT_EQ(rt::load_manifest((dir / "manifest.json").string()), (std::vector<std::string>{"title", "Level1_1"}));
}

} // namespace

// Every scene the game ships loads, with its tileset images: the same check that
// `--check-scenes` runs for designers.
TEST(ShippedScenes, EveryScenePassesTheCheck) {
    // Declared before the game that is built on it, so it is destroyed after the game.
    rt::sdl::HeadlessPlatform platform;
    game::Game g(platform, GAME_ASSET_DIR, 1);
    // With no scenes there would be no faults either, and the check below would pass without
    // testing anything.
    EXPECT_FALSE(g.scene_names().empty());
    for (const auto& fault : g.check_scenes()) ADD_FAILURE() << fault;
}

// The project file designers open in the editor lists the types the game has now: regenerate it
// with `build/game --export-tiled assets/scenes/bastigo.tiled-project` after adding a type.
TEST(ShippedScenes, TheEditorsProjectFileListsTheCurrentTypes) {
    rt::sdl::HeadlessPlatform platform;
    game::Game g(platform, GAME_ASSET_DIR, 1);
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/assets/scenes/bastigo.tiled-project");
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of reading the file.
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string current = game::tiled_project(g.runtime().types());
    // The comparison is of the exact text, so a difference in spacing or order fails too, not just
    // a missing type.
    EXPECT_EQ(stored, current) << "regenerate the project file with --export-tiled";
    const auto project = nlohmann::json::parse(current);
    // Looks through the members of the type "muzyka" for a `track` of type string. The equality
    // above would also hold if both texts lacked it, so this pins it down separately.
    bool music_track = false;
    for (const auto& c : project["propertyTypes"])
        if (c["name"] == "muzyka")
            for (const auto& m : c["members"]) music_track |= m["name"] == "track" && m["type"] == "string";
    EXPECT_TRUE(music_track);
}
