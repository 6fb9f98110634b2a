// Every entity type of the game, with the types it is a kind of: one line each, or one line per
// family whose rows name its types. The scene loader finds the types that level files name here,
// and so does a reader.
#include "../enemies/flyer.hpp"
#include "../enemies/plant.hpp"
#include "../enemies/remains.hpp"
#include "../enemies/walker.hpp"
#include "../frontend/adverts.hpp"
#include "../frontend/backdrops.hpp"
#include "../frontend/buttons.hpp"
#include "../frontend/credits.hpp"
#include "../frontend/device.hpp"
#include "../frontend/main_menu.hpp"
#include "../frontend/music.hpp"
#include "../frontend/sound_switch.hpp"
#include "../frontend/title_logo.hpp"
#include "../heroes/apple.hpp"
#include "../heroes/falcino.hpp"
#include "../heroes/pet.hpp"
#include "../heroes/player.hpp"
#include "../heroes/player_death.hpp"
#include "../heroes/shots.hpp"
#include "../level/blocks.hpp"
#include "../level/coins.hpp"
#include "../level/effects.hpp"
#include "../level/goals.hpp"
#include "../level/hazards.hpp"
#include "../heroes/setplayer.hpp"
#include "../level/platforms.hpp"
#include "../level/spring.hpp"
#include "../progress/level_select.hpp"
#include "../progress/progress_store.hpp"
#include "../runtime/runtime.hpp"
#include "game.hpp"
#include "../game/level_controller.hpp"
#include "../game/wipes.hpp"

namespace game {

namespace {
std::vector<std::string> kind_of(std::string_view parent) {
    if (parent.empty()) return {};
    return {std::string(parent)};
}
} // namespace

void register_entity_types(rt::TypeRegistry& t) {
    // Categories: types without code of their own that others are kinds of.
    t.add<rt::Terrain>("solid").sized();             // blocks movement
    t.add<rt::Terrain>("oneway", {"solid"}).sized(); // stood on from above, passed from below and the sides
    t.add("block", {"solid"});                       // bumpable from below
    t.add("npc");                                    // ground enemies
    t.add("npc_ptak");                               // flying enemies
    t.add<Player>("player");                         // the hero, heroes 1 to 7
    t.add<Falcino>("falcino", {"player"});            // the shooting hero
    // The shots (heroes/shots.cpp): `charged` is a kind of `bullet`, so whatever a `bullet`
    // touches or is touched by meets it too. Registered before the types that react to them.
    for (const auto& row : shot_rows())
        t.add_row<Shot>(row, kind_of(row.kind_of)).touches({"npc", "npc_ptak", "solid"});

    // Game flow.
    t.add<LevelController>("control").keys();
    t.add<CoverWipe>("fadeout");
    t.add<RevealWipe>("fadein");

    // Heroes.
    t.add<SetPlayer>("setplayer");  // where the level's hero starts
    t.add<PlayerDeath>("player_death");  // the dead hero: its fall, then the restart
    for (const auto& row : apple_rows()) t.add_row<Apple>(row).touches({"player"});  // fire ammunition
    t.add<Pet>("pet");                   // the companion that follows the hero

    // The families below are tables of settings rows, each row naming its type: the types are
    // listed in the tables beside their classes.

    // Moving platforms (level/platform_types.cpp) and their turn markers.
    for (const auto& row : platform_rows()) t.add_row<MovingPlatform>(row, {"solid"});
    for (const auto& row : turn_marker_rows()) t.add_row<TurnMarker>(row);

    // Ground walkers and the two shells (enemies/walker_types.cpp). The shells are no `npc`: the
    // hero's own shell rule stomps them for 400 points and nothing else of the hero's touches them
    // (as an `npc` a stomp would score 200 and a touch from the side would hurt); a shot's touch
    // kills them through their own handler.
    for (const auto& row : walker_rows()) {
        auto type = t.add_row<Walker>(row, kind_of(row.shell ? "" : "npc"));
        if (row.shell) type.touches({"bullet"});
    }
    // Flying patrols (enemies/flyer_types.cpp): every one an `npc_ptak`, so the hero stomps it or
    // is hurt by it and shots hit it. Their turn marker can be shown where a designer asks.
    for (const auto& row : flyer_rows()) t.add_row<Flyer>(row, {"npc_ptak"});
    t.add<FlyerTurnMarker>("strzalka_obrot").properties({{.name = "shown", .kind = rt::PropertySpec::Kind::flag}});
    // Pipe plants (enemies/plant_types.cpp): the others are kinds of `red_rura`, which the hero's
    // hazard rule names, so all four hurt; no `npc`, so they are never stomped and a shot flies
    // through, killing them by their own touch handler.
    for (const auto& row : plant_rows()) t.add_row<Plant>(row, kind_of(row.kind_of)).touches({"bullet"});
    // What dead enemies leave behind (enemies/remains.hpp).
    t.add<SquashedRemains>("dolny_zgniec_death");
    t.add<FallingRemains>("npc_death");

    // Coins (level/coins.cpp) and effects (level/effect_types.cpp).
    for (const auto& row : coin_rows()) t.add_row<Coin>(row).touches({"player"});
    for (const auto& row : effect_rows()) t.add_row<Effect>(row);

    // Springs and spikes (level/spring.cpp, level/hazards.cpp).
    for (const auto& row : spring_rows()) t.add_row<Spring>(row, kind_of(row.kind_of));
    for (const auto& row : spike_rows()) t.add_row<Spikes>(row, kind_of(row.kind_of));

    // Blocks (level/block_types.cpp): bumped from below; the bricks break on a shot's touch too.
    for (const auto& row : block_rows()) {
        auto type = t.add_row<Block>(row, {"block"});
        if (row.bump == BlockBump::breaks) type.touches({"bullet"});
    }

    // Goals (level/goal_types.cpp): the end of a level, one row per type.
    for (const auto& row : goal_rows()) t.add_row<Goal>(row);

    // Progress: the unlock defaults, then the save file over them, before anything reads a flag.
    t.add<LevelSystem>("level_system");
    t.add<SaveLoader>("save_loader");

    // Level select (progress/level_select_types.cpp): the title's start control, the world map,
    // the level pages and their buttons; the highlight walks whatever is a `page_control`.
    t.add("page_control");
    for (const auto& row : page_control_rows()) t.add_row<PageControl>(row, {"page_control"}).pointer();
    t.add<LevelButton>("level_button", {"page_control"})
        .pointer()
        .properties({{.name = "level", .required = true, .min = 1, .max = level_count}});
    t.add<PageCursor>("page_cursor");


    // Front end: the keyboard and pad menu, the title screen and its neighbours.
    t.add<MainMenu>("mainmenu");
    t.add<TitleLogo>("title_logo");
    t.add<Music>("muzyka").properties({{.name = "track", .kind = rt::PropertySpec::Kind::text}});  // the scene's music
    t.add<SoundSwitch>("dzwiek_on").pointer();
    for (const auto& row : scene_button_rows()) t.add_row<SceneButton>(row).pointer();  // frontend/button_types.cpp
    for (const auto& row : page_button_rows()) t.add_row<PageButton>(row).pointer();
    t.add<CreditsText>("draw_kredyty");
    t.add<ExitGame>("exit_game");
    // Start-up: the device, then the advertising service.
    t.add<DoubleClickOff>("double_click_off");
    t.add<SurfaceOff>("surface_off");
    t.add<Pozwolenie>("pozwolenie");
    t.add<InitAdverts>("init_adverts");
    t.add<ShowAdvert>("show_advert");

    // Backdrops (frontend/backdrop_types.cpp): the parallax layers of a world, or a still picture.
    t.add<ParallaxBackdrop>("scrollingbg")
        .properties({{.name = "world", .kind = rt::PropertySpec::Kind::number, .min = 1,
                      .max = static_cast<double>(parallax_worlds().size())}});
    for (const auto& row : still_backdrop_rows()) t.add_row<StillBackdrop>(row);
}

} // namespace game
