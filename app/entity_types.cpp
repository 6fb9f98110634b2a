// Every entity type of the game, one line each, with the types it is a kind of. The scene loader
// finds the types that level files name here, and so does a reader.
#include "../frontend/music.hpp"
#include "../frontend/title_card.hpp"
#include "../heroes/falcino.hpp"
#include "../heroes/player.hpp"
#include "../heroes/player_death.hpp"
#include "../level/blocks.hpp"
#include "../level/coins.hpp"
#include "../level/effects.hpp"
#include "../level/hazards.hpp"
#include "../heroes/setplayer.hpp"
#include "../level/platforms.hpp"
#include "../level/spring.hpp"
#include "../runtime/runtime.hpp"
#include "game.hpp"
#include "../game/level_controller.hpp"
#include "../game/wipes.hpp"

namespace game {

void register_entity_types(rt::TypeRegistry& t) {
    // Categories: types without code of their own that others are kinds of.
    t.add<rt::Terrain>("solid").sized();             // blocks movement
    t.add<rt::Terrain>("oneway", {"solid"}).sized(); // stood on from above, passed from below and the sides
    t.add("block", {"solid"});                       // bumpable from below
    t.add("npc");                                    // ground enemies
    t.add("npc_ptak");                               // flying enemies
    t.add("red_rura");                               // the pipe plant that hurts on touch
    t.add("skorupiak_death");                        // shells: stomped for points, harmless otherwise
    t.add("pancernik_death");
    t.add<Player>("player");                         // the hero, heroes 1 to 7
    t.add<Falcino>("falcino", {"player"});            // the shooting hero
    t.add("bullet");
    t.add("charged", {"bullet"});

    // Game flow.
    t.add<LevelController>("control").keys();
    t.add<CoverWipe>("fadeout");
    t.add<RevealWipe>("fadein");

    // Heroes.
    t.add<SetPlayer>("setplayer");  // where the level's hero starts
    t.add<PlayerDeath>("player_death");  // the dead hero: its fall, then the restart

    // Moving platforms and their turn markers.
    t.add<MovingPlatform>("horizontal_192", {"solid"});  // carries the hero
    t.add<MovingPlatform>("vertical_192", {"solid"});    // carries the hero
    t.add<MovingPlatform>("movingp", {"solid"});
    t.add<MovingPlatform>("movingp_horizontal", {"solid"});
    t.add<TurnMarker>("platform_zawrot");  // turns horizontal_192 and vertical_192
    t.add<TurnMarker>("turnaround");       // turns movingp and movingp_horizontal

    // Coins and effects.
    t.add<Coin>("coin").touches({"player"});    // leaves a sparkle
    t.add<Coin>("coinhd").touches({"player"});  // high-resolution coin, no sparkle
    t.add<Effect>("sparks");
    t.add<Effect>("hit");
    t.add<Effect>("coinup");    // pays the hero under a bumped coin block
    t.add<Effect>("coinuphd");

    // Springs and spikes.
    t.add<Spring>("spring");
    t.add<Spring>("spring_hd", {"spring"});  // high-resolution spring
    t.add<Spikes>("kolce");
    t.add<Spikes>("kolce_hd", {"kolce"});  // high-resolution spikes

    // Blocks: bumped from below; the bricks break on a shot's touch too.
    t.add<Block>("brick", {"block"}).touches({"bullet"});
    t.add<Block>("brickhd", {"block"}).touches({"bullet"});
    t.add<Block>("plaza", {"block"}).touches({"bullet"});        // beach brick
    t.add<Block>("block_snieg", {"block"}).touches({"bullet"});  // snow brick
    t.add<Block>("coinblock", {"block"});
    t.add<Block>("coinblockhd", {"block"});
    t.add<Block>("plaza_blockhd", {"block"});  // unbreakable, bounces
    t.add<Block>("empty", {"block"});          // a used-up coin block
    t.add<Block>("emtpyhd", {"block"});        // a used-up coin block, HD
    t.add<Effect>("brokenblock");              // a brick's piece
    t.add<Effect>("brokenblock_plaza");
    t.add<Effect>("brokenblock_jaskinia");

    // Front end.
    t.add<TitleCard>("title_card").pointer();
    t.add<Music>("muzyka").properties({{.name = "track", .kind = rt::PropertySpec::Kind::text}});  // the scene's music
}

} // namespace game
