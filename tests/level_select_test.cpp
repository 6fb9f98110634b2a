// The touch front end on the real game, in pages made in code: the level buttons' images and
// taps, the world controls and arrows, and the keyboard and pad highlight.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "fixture.hpp"
#include "game_stage.hpp"
#include "progress/level_select.hpp"
#include "progress/progress_store.hpp"

namespace {

// Window pixels are twice the page's pixels: the 400 x 240 view in the 800 x 480 window.
constexpr int window_scale = 2;

// Takes page coordinates and doubles them before the cast, so touch(110, 70) puts the one pointer
// at window pixel (220, 140), and half a page pixel still counts. A frame given {} afterwards
// holds no pointer, which lifts the finger.
rt::RawInput touch(double x, double y) {
    rt::RawInput in;
    in.pointers.push_back({0, static_cast<int>(x * window_scale), static_cast<int>(y * window_scale)});
    return in;
}

struct Placed {
    std::string type;
    double x, y;
    // Left at 0 for every other type, and start() then writes no "level" property at all.
    int level = 0;  // level buttons only
};

// One whole game for one case: the tests make a new stage per case, so unlock flags and sound
// counts never carry over. The platform is declared before the game because members are destroyed
// in reverse order, and the game is built on a reference to it.
struct PageStage {
    std::unique_ptr<rt::sdl::HeadlessPlatform> platform;
    std::unique_ptr<game::Game> game;

    explicit PageStage(int device_class = 7) {
        rt::sdl::HeadlessOptions o;
        o.device_class = device_class;
        platform = std::make_unique<rt::sdl::HeadlessPlatform>(o);
        game = std::make_unique<game::Game>(*platform, GAME_ASSET_DIR, 1);
    }
    rt::Runtime& rt() { return game->runtime(); }

    // A bare room of 13 by 8 tiles of 32 pixels, slightly larger than the 400 x 240 view, with no
    // objects until the caller adds some.
    static rt::SceneData room(const std::string& name) {
        rt::SceneData s;
        s.name = name;
        s.width = 416;
        s.height = 256;
        s.tile_width = s.tile_height = 32;
        return s;
    }
    // The page first, then a room for every scene its controls may lead to.
    void start(const std::vector<Placed>& objects, const std::set<std::string>& others) {
        rt::SceneData page = room("page");
        for (const auto& o : objects) {
            rt::Placement p;
            p.type = rt().types().id(o.type);
            p.x = o.x;
            p.y = o.y;
            if (o.level > 0) p.properties.values.push_back({"level", static_cast<double>(o.level), {}});
            page.objects.push_back(p);
        }
        // The page must stay at index 0, since start(0) below opens it by number; the other rooms
        // are only checked by name, so their sorted order doesn't matter.
        std::vector<rt::SceneData> scenes{page};
        for (const auto& name : others) scenes.push_back(room(name));
        rt().set_scenes(scenes);
        // Clears the flags on every start, so a test has to open its levels after calling start(),
        // not before.
        game::reset_unlocks(game->state());
        // Set before the page starts because an entry control changes the hero to 6 as the page
        // comes up; setting it later would hide that.
        game->state().player = 1;
        rt().start(0);
        // One round of empty input before the test's own frames, so a test may tap in its very
        // first frame.
        rt().input().begin_frame({});
    }
    game::LevelButton* button(int level) {
        for (rt::Entity* e : rt().all(rt().types().id("level_button")))
            if (static_cast<game::LevelButton*>(e)->level == level) return static_cast<game::LevelButton*>(e);
        return nullptr;
    }
    // Needs the button to exist in the current scene, so it has to be read before a tap leads
    // away.
    std::string image(int level) { return rt().sprites().get(button(level)->sprite()).name; }
    int coin_sounds() const { return platform->audio_.plays("sfx_coin"); }
};

TEST(LevelButtons, TheFlagGivesTheImageAndOnlyAnOpenLevelStarts) {
    struct Case {
        const char* name;
        int level;
        double flag;         // the flag from the page's first frame
        const char* image;   // what the button shows then
        const char* tap_to;  // the scene a tap leads to; "page": the tap is refused
    };
    // The images repeat every 75 levels: the number shown is (level - 1) % 75 + 1, so 150 gives
    // 149 % 75 + 1 = 75 and 151 gives 150 % 75 + 1 = 1. The scene name keeps the full level
    // number.
    const Case cases[] = {
        {"level 1 is always open", 1, 1, "spr_one_level1", "poziom_1"},
        {"a locked level", 7, 0, "spr_locked", "page"},
        {"the step range ends at 20", 20, 1, "spr_twenty_level20", "poziom_20"},
        {"the begin-step range starts at 21", 21, 1, "spr_twenty_level21", "poziom_21"},
        {"level 76 shows the image of 1", 76, 1, "spr_one_level1", "poziom_76"},
        {"level 150 shows the image of 75", 150, 1, "spr_seventy_level75", "poziom_150"},
        {"level 151 shows the image of 1", 151, 1, "spr_one_level1", "poziom_151"},
        {"level 175 shows the image of 25", 175, 1, "spr_twenty_level25", "poziom_175"},
        {"only 1 opens: a 2 leaves the image as it was", 9, 2, "spr_locked", "page"},
        {"a level not made yet starts nothing", 30, 1, "spr_thirty_level30", "page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageStage s;
        std::set<std::string> levels{"poziom_" + std::to_string(c.level)};
        // Without a scene poziom_30 the button still shows its open image, but the tap has nowhere
        // to lead.
        if (c.level == 30) levels = {};
        s.start({{"level_button", 100, 60, c.level}}, levels);
        // Level 1 is left as reset_unlocks() made it, to show that it needs no help from the test.
        if (c.level != 1) s.game->state().unlocked[static_cast<size_t>(c.level)] = c.flag;
        // A frame without input lets the button take its image from the flag before the tap.
        s.rt().frame({});
        EXPECT_EQ(s.image(c.level), c.image);
        s.rt().frame(touch(110, 70));
        EXPECT_EQ(s.rt().scene_name(), c.tap_to);
        EXPECT_EQ(s.coin_sounds(), 0);
    }
}

TEST(LevelButtons, AnUnlockShowsFromTheNextFrameAndAHeldPressStartsOnce) {
    PageStage s;
    // The level holds a button of its own under the same spot: a held press that counted again
    // would start the level anew.
    s.start({{"level_button", 100, 60, 12}}, {"poziom_12"});
    s.rt().frame({});
    EXPECT_EQ(s.image(12), "spr_locked");
    s.game->state().unlocked[12] = 1;
    s.rt().frame({});
    EXPECT_EQ(s.image(12), "spr_twelve_level12");

    rt::SceneData level = PageStage::room("poziom_12");
    // The flag for level 12 is already 1, so this second button is open too and would react if the
    // held finger counted as a new press.
    level.objects.push_back({s.rt().types().id("level_button"), 100, 60, {{{"level", 12, {}}}}, 1});
    s.rt().set_scenes({PageStage::room("page"), level});
    s.rt().frame(touch(110, 70));
    ASSERT_EQ(s.rt().scene_name(), "poziom_12");
    // Starting the level anew would make a new button with another id, so an unchanged id proves
    // that the room was entered once.
    const rt::EntityId entered = s.rt().first("level_button")->id();
    for (int i = 0; i < 10; ++i) s.rt().frame(touch(110, 70));
    EXPECT_EQ(s.rt().first("level_button")->id(), entered);
}

TEST(PageControls, EntriesChooseHeroSixAndPlayTheCoinArrowsAreSilent) {
    for (const auto& row : game::page_control_rows()) {
        SCOPED_TRACE(std::string(row.type));
        const bool entry = row.role == game::ControlRole::entry;
        for (const double hero_at_tap : {6.0, 2.0}) {
            PageStage s;
            s.start({{std::string(row.type), 100, 60}}, {std::string(row.leads_to)});
            EXPECT_EQ(s.game->state().player, entry ? 6 : 1);
            // Overrides the hero the page has just chosen: with 2, an entry has to refuse the tap.
            s.game->state().player = hero_at_tap;
            s.rt().frame(touch(112, 72));
            // An entry leads on only while hero 6 is chosen; an arrow leads on whoever plays.
            const bool leads = !entry || hero_at_tap == 6;
            EXPECT_EQ(s.rt().scene_name(), leads ? std::string(row.leads_to) : "page");
            // The coin plays for an entry even when the tap is refused, so both heroes expect one.
            EXPECT_EQ(s.coin_sounds(), entry ? 1 : 0);
        }
    }
}

TEST(PageCursor, TheArrowsWalkTheControlsAndAPressActsAsATap) {
    auto keys = [](std::initializer_list<int> k) { return test::keys(k); };
    auto pad = [](int button) {
        rt::RawInput in;
        in.pads[0].connected = true;
        // The held buttons are indexed from the first pad button, not by the raw button code.
        in.pads[0].held.set(static_cast<size_t>(button - rt::pad::first));
        return in;
    };
    struct Case {
        const char* name;
        int device_class;
        // The free frame releases the key, so the same key twice in a row counts as two presses.
        std::vector<rt::RawInput> frames;  // one frame each, with a free frame after each
        const char* scene;                 // where the game is afterwards
        const char* on;                    // what the highlight is on, while still on the page
    };
    using rt::key::down, rt::key::enter, rt::key::left, rt::key::right, rt::key::space, rt::key::up;
    // Levels 1, 2 and 3 stand in a row with the arrow at its right end, two pixels lower, and
    // level 6 stands under level 1. Three presses of right therefore go from 1 to 2, to 3, to the
    // arrow.
    const Case cases[] = {
        {"it starts on the first control placed", 7, {}, "page", "level 1"},
        {"right moves to the next button", 7, {keys({right})}, "page", "level 2"},
        {"past the last button to the arrow", 7, {keys({right}), keys({right}), keys({right})}, "page", "right_poziomy"},
        {"the arrow pressed", 7, {keys({right}), keys({right}), keys({right}), keys({space})}, "room_poziomy_dwa", ""},
        {"down to the row below", 7, {keys({down})}, "page", "level 6"},
        {"nothing further left", 7, {keys({left})}, "page", "level 1"},
        {"up from below comes back", 7, {keys({down}), keys({up})}, "page", "level 1"},
        {"a locked button refuses the press", 7, {keys({down}), keys({space})}, "page", "level 6"},
        {"enter presses an open button", 7, {keys({right}), keys({enter})}, "poziom_2", ""},
        {"the d-pad and face button 1", 7, {pad(rt::pad::dpad_right), pad(rt::pad::face1)}, "poziom_2", ""},
        {"a tap goes where it is, not where the highlight is", 7, {touch(206, 70)}, "poziom_3", ""},
        {"on a phone the first press only shows it", 2, {keys({right})}, "page", "level 1"},
        {"and the next one moves it", 2, {keys({right}), keys({right})}, "page", "level 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageStage s(c.device_class);
        // Level 1 comes first because the highlight starts on the first control placed.
        s.start({{"level_button", 100, 60, 1},
                 {"level_button", 148, 60, 2},
                 {"level_button", 196, 60, 3},
                 {"level_button", 100, 106, 6},
                 {"right_poziomy", 352, 62},
                 {"page_cursor", 0, 0}},
                {"poziom_1", "poziom_2", "poziom_3", "poziom_6", "room_poziomy_dwa"});
        // Level 6 stays locked for the case in which a press is refused.
        s.game->state().unlocked[2] = s.game->state().unlocked[3] = 1;
        s.rt().frame({});
        auto* cursor = static_cast<game::PageCursor*>(s.rt().first("page_cursor"));
        // Device class 2 hides the highlight until a key is pressed, and that first press doesn't
        // move it.
        EXPECT_EQ(cursor->shown, c.device_class == 2 ? 0 : 1);
        for (const auto& in : c.frames) {
            s.rt().frame(in);
            s.rt().frame({});
        }
        EXPECT_EQ(s.rt().scene_name(), c.scene);
        // Once the page is left, the cursor pointer belongs to a scene that is gone, so it must
        // not be read.
        if (s.rt().scene_name() != "page") continue;
        EXPECT_EQ(cursor->shown, 1);
        const rt::Entity* on = cursor->target();
        ASSERT_NE(on, nullptr);
        // The level is cast to int so that the text reads "level 2", without decimals.
        const std::string what = on->is("level_button")
                                     ? "level " + std::to_string(static_cast<int>(static_cast<const game::LevelButton*>(on)->level))
                                     : on->type_name();
        EXPECT_EQ(what, c.on);
    }
}

} // namespace
