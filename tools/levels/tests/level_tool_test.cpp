// The level tool on small levels made for each case: the trap checks find the traps they are
// for and nothing in a level without them; the composer keeps to the curve, never overwrites a
// level edited by hand and refuses a chunk whose notes disagree with its terrain; the solver
// finishes a level it can and gives up on one it cannot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/game.hpp"
#include "enemies/flyer.hpp"
#include "enemies/plant.hpp"
#include "enemies/walker.hpp"
#include "tools/levels/checks.hpp"
#include "tools/levels/compose.hpp"
#include "tools/levels/solver.hpp"

namespace {

namespace fs = std::filesystem;
using namespace levels;

// Level 1 is within the range world_of_level accepts, so the pointer it gives is not null here.
// The reference may be kept, since the worlds are a constant table that lasts as long as the
// program.
const World& green() { return *world_of_level(1); }

// Reads in binary so that comparing two results compares the exact bytes on disk. A file that
// cannot be opened gives an empty string and no error, so a wrong path shows up only in what the
// caller expects of the text.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A source tree of its own for a test: the built game's sprites and tilesets, the real chunk
// library, and empty scene and chunk folders to write into.
class Scratch {
public:
    // The process id keeps apart test processes running side by side, and the counter keeps apart
    // the trees one process makes.
    Scratch() {
        static std::atomic<int> count{0};
        root = fs::temp_directory_path() / ("level_tool_test_" + std::to_string(getpid()) + "_" + std::to_string(count++));
        const fs::path built(GAME_ASSET_DIR);
        // Both folders must exist before the links and copies below, which do not create their own
        // parents.
        fs::create_directories(assets() / "scenes");
        fs::create_directories(assets() / "levels");
        fs::create_directory_symlink(built / "sprites", assets() / "sprites");
        fs::create_directory_symlink(built / "tilesets", assets() / "tilesets");
        // The chunk library is a link into the source tree, so anything written through it would
        // change the real chunks. A test that needs a chunk of its own replaces the link with a
        // copy, or writes to another folder.
        fs::create_directory_symlink(fs::path(GAME_SOURCE_DIR) / "assets" / "levels" / "chunks", assets() / "levels" / "chunks");
        fs::copy_file(built / "settings.ini", assets() / "settings.ini");
        fs::copy_file(built / "scenes" / "title.tmj", assets() / "scenes" / "title.tmj");
        // The temporary stream closes at the end of this statement, so the manifest is complete on
        // disk before a test reads it.
        std::ofstream(assets() / "scenes" / "manifest.json") << R"({"scenes":["title"]})";
    }
    // remove_all deletes the links themselves and does not follow them, so the sprites, tilesets
    // and chunks they point to stay.
    ~Scratch() { fs::remove_all(root); }
    fs::path assets() const { return root / "assets"; }

    // The composer's tests pass this as the source tree, while the trap checks and the solver are
    // given assets() below it.
    fs::path root;
};

// A level sketched in text, bottom rows last, on the green world's map height:
//   # ground   = one-way plank   P the hero's start (feet at the cell's bottom)   G the goal
//   S spring   V vertical_192    m movingp    M platform_zawrot    T turnaround   ^ spikes
Chunk sketch(const std::vector<std::string>& rows) {
    // All rows must be as wide as the first, because the loop indexes each of them up to that
    // width, and there may be no more of them than the world has rows.
    Chunk c;
    c.name = "sketch";
    c.theme = "test";
    c.role = "finish";
    c.width = static_cast<int>(rows.front().size());
    c.rows = green().rows;
    // Cells lie row after row, so the cell at row r and column col is at r * width + col. A sketch
    // 20 wide on 16 rows has 320 of them.
    c.cells.assign(static_cast<size_t>(c.width) * c.rows, Cell::empty);
    c.decoration.assign(c.cells.size(), -1);
    // The sketch sits at the bottom of the map and what is above it stays empty. With 16 rows in
    // the world, a sketch of 4 fills rows 12 to 15.
    const int top = c.rows - static_cast<int>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (int col = 0; col < c.width; ++col) {
            const int r = top + static_cast<int>(i);
            const double x = col * tile_size, y = r * tile_size;
            // Offsets count from the top left corner of the character's cell, in pixels, so an
            // object can be larger than its cell or lie anywhere in it.
            auto put = [&](const char* type, double dx, double dy, double w, double h) {
                ChunkObject o;
                o.type = type;
                o.x = x + dx;
                o.y = y + dy;
                o.width = w;
                o.height = h;
                c.objects.push_back(o);
            };
            switch (rows[i][static_cast<size_t>(col)]) {
            case '#': c.cells[static_cast<size_t>(r) * c.width + col] = Cell::solid; break;
            case '=': c.cells[static_cast<size_t>(r) * c.width + col] = Cell::oneway; break;
            // Half a tile across and a whole tile down is the middle of the cell's bottom edge. A
            // P in column 1 of row 12 gives x 144 and y 1248, the top of ground that starts in row
            // 13.
            case 'P': put("setplayer", 48, tile_size, 0, 0); break;
            // The goal is known by its name and has no type, so it cannot go through put. It is
            // two tiles high and stands on the cell's bottom: in row 12 it spans y 1056 to 1248.
            case 'G': {
                ChunkObject g;
                g.name = "goal";
                g.x = x;
                g.y = y + tile_size - 192;
                g.width = 96;
                g.height = 192;
                c.objects.push_back(g);
                break;
            }
            case 'S': put("spring_hd", 0, 0, 96, 96); break;
            // The lift is two cells wide but takes one character, so the sketch has to leave the
            // cell to its right free.
            case 'V': put("vertical_192", 0, 0, 192, 40); break;
            case 'm': put("movingp", 0, 0, 96, 32); break;
            // A 32 pixel square set 32 pixels in is centred across the 96 pixel cell, in line with
            // the middle of a movingp drawn in the same column.
            case 'M': put("platform_zawrot", 32, 0, 32, 32); break;
            case 'T': put("turnaround", 32, 0, 32, 32); break;
            case '^': put("kolce_hd", 0, 0, 96, 96); break;
            // A dot and any character without a case of its own leave the cell as empty air, with
            // no error. The c in the solver's first level is one of these.
            default: break;
            }
        }
    return c;
}

// Writes the sketch as scene `name` of the scratch tree.
void write_level(const Scratch& s, const std::string& name, const Chunk& chunk) {
    // The plan is filled in by hand with the sketch as its only piece. plan_level is not involved,
    // so the curve, the themes and the start and finish roles do not apply to these levels.
    Plan plan;
    plan.level = 1;
    plan.world = &green();
    plan.seed = 1;
    // The piece holds a pointer to the chunk. A sketch made in the call's own arguments lives
    // until the call returns, which is long enough because the map is written before that.
    plan.pieces.push_back({&chunk, 0, 0});
    plan.width = chunk.width;
    rt::TypeRegistry types;
    game::register_entity_types(types);
    std::vector<std::string> notes;
    // The file name is the scene name the callers later hand to check_level or solve together with
    // the same assets folder, so the two must match.
    write_text((s.assets() / "scenes" / (name + ".tmj")).string(), format_map(build_map(plan, types, "controlled_goal", notes)));
}

// Three rows by default, the same height as green land's base ground.
std::vector<std::string> ground(int width, int height = 3) { return std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '#')); }

// Puts the upper rows before the lower ones, as sketch expects them. Both parts must have the same
// width.
std::vector<std::string> rows(std::vector<std::string> above, const std::vector<std::string>& below) {
    above.insert(above.end(), below.begin(), below.end());
    return above;
}

TEST(TrapChecks, FindEachTrapAndNothingElse) {
    // Several cases come in pairs on either side of a limit: one free row under a plank is a trap
    // and two, 192 pixels, are not; a pit of 5 tiles passes and one of 7 does not; a wall fails
    // until a spring stands before it. A change to a check that moves its limit too far breaks one
    // half of a pair.
    const struct {
        const char* name;
        std::vector<std::string> level;
        // Kinds only, as a set: the same trap reported at several places counts once, and the
        // order of the reports does not matter.
        std::set<std::string> traps;
    } cases[] = {
        {"open ground", rows({".P..............G..."}, ground(20)), {}},
        {"a plank lying on the ground", rows({".P......===.....G..."}, ground(20)), {"oneway_on_ground"}},
        // The hero is 120 pixels tall and a tile 96: a plank with one free row under it is in his head.
        {"a plank a row above the ground", rows({"........===.........", ".P..............G..."}, ground(20)),
         {"oneway_on_ground"}},
        {"a plank two rows above the ground",
         rows({"........===.........", "....................", ".P..............G..."}, ground(20)), {}},
        {"a plank under terrain over a pit",
         rows({"........###.........", "........===.........", ".P..............G..."},
              {"#######......#######", "#######......#######", "#######......#######"}),
         {"oneway_on_ground"}},
        {"a vertical_192 beside the ground it rises past",
         rows({"......M.............", "....................", "....................", ".P....V.........G..."},
              {"######....##########", "######M...##########", "######....##########"}),
         {"vertical_edge"}},
        // The same place holds no trap for the slow lift, which carries by the hero's whole mask.
        {"a movingp beside the ground it rises past",
         rows({"......T.............", "....................", ".P....m.........G..."},
              {"######....##########", "######T...##########", "######....##########"}),
         {}},
        {"the hero under a low roof", rows({"#####...............", ".P..............G..."}, ground(20)),
         {"spawn_in_terrain"}},
        {"a pit five tiles wide", rows({".P..............G..."}, {"#####.....##########", "#####.....##########", "#####.....##########"}), {}},
        {"a pit seven tiles wide", rows({".P..............G..."}, {"#####.......########", "#####.......########", "#####.......########"}),
         {"uncrossable_gap"}},
        // A roof the hero fits under is no wall to jump over.
        {"a pit under a thick roof",
         rows({"...############.....", "...############.....", "....................", "....................",
               "....................", ".P..............G..."},
              {"########..##########", "########..##########", "########..##########"}),
         {}},
        {"a wall five tiles high",
         rows({"........####........", "........####........", "........####........", "........####........",
               ".P......####....G..."},
              ground(20)),
         {"uncrossable_gap"}},
        {"a wall five tiles high with a spring before it",
         rows({"........####........", "........####........", "........####........", "........####........",
               ".P....S.####....G..."},
              ground(20)),
         {}},
    };
    Scratch scratch;
    // Both reaches are made once from the scratch tree's assets and serve all the cases; the flag
    // sets the spring's reach apart from the plain jump's.
    const JumpReach jump(scratch.assets().string(), false), spring(scratch.assets().string(), true);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scene file, case0, case1 and so on, since they share one tree.
        const std::string name = "case" + std::to_string(n++);
        write_level(scratch, name, sketch(c.level));
        std::set<std::string> found;
        // The set loses where and why a trap was reported, so the full text is gathered here for
        // the failure message.
        std::string said;
        for (const Trap& t : check_level(scratch.assets().string(), name, jump, spring)) {
            found.insert(t.kind);
            said += "\n  " + t.kind + ": " + t.what;
        }
        // Equality catches both a trap that was missed and one reported where there is none.
        EXPECT_EQ(found, c.traps) << said;
    }
}

TEST(Composer, NeverOverwritesALevelEditedByHandUnlessForced) {
    Scratch scratch;
    const std::string root = scratch.root.string(), path = level_path(root, 3);
    compose_level(root, 3, {});
    EXPECT_EQ(written_state(path), Written::untouched);
    // Any change of content counts, however small; a new layout of the same content does not.
    const Json map = read_map(path);
    // dump() without an indent puts the whole map on one line, so the bytes change while the
    // parsed content stays equal.
    write_text(path, map.dump());
    EXPECT_EQ(written_state(path), Written::untouched);
    std::string text = read_file(path);
    // The ten characters are the eight of the name and its two quotes. Replacing the quotes as
    // well keeps the text valid JSON, so the file is told apart by its content and not by a parse
    // error.
    text.replace(text.find("\"level_hd\""), 10, "\"level_low\"");
    write_text(path, text);
    EXPECT_EQ(written_state(path), Written::by_hand);
    EXPECT_THROW(compose_level(root, 3, {}), FileError);
    // The refusal must come before anything is written: the edited file is still there byte for
    // byte after the throw.
    EXPECT_EQ(read_file(path), text);
    ComposeOptions force;
    force.force = true;
    // Forcing replaces the edit, and the new file counts as the composer's own again, so later
    // calls need no force.
    compose_level(root, 3, force);
    EXPECT_EQ(written_state(path), Written::untouched);
}

TEST(Composer, ASeedMakesOneLevelAndALevelKeepsItsSeed) {
    Scratch scratch;
    const std::string root = scratch.root.string(), path = level_path(root, 9);
    compose_level(root, 9, {});
    const std::string first = read_file(path);
    // The same default options over an existing file must give the same bytes, which fails if
    // anything but the level and its seed decides the result.
    compose_level(root, 9, {});
    EXPECT_EQ(read_file(path), first);
    ComposeOptions other;
    other.seed = 77;
    compose_level(root, 9, other);
    const std::string seventy_seven = read_file(path);
    EXPECT_NE(seventy_seven, first);
    // These options name no seed, so 77 can only come from the file already there. Falling back to
    // the level's first seed would give the first text, which was just shown to differ.
    compose_level(root, 9, {});
    EXPECT_EQ(read_file(path), seventy_seven) << "composed again, a level keeps the seed it was last made with";
}

TEST(Composer, AChunkWithATypeTheGameLacksWaitsForIt) {
    Scratch scratch;
    const fs::path chunks = scratch.assets() / "levels" / "chunks";
    // This removes the link and not the library behind it. The copy has to take its place before
    // the new chunk is written, or that chunk would land in the source tree.
    fs::remove(chunks);
    fs::copy(fs::path(GAME_SOURCE_DIR) / "assets" / "levels" / "chunks", chunks, fs::copy_options::recursive);
    std::string text = read_file(chunks / "green" / "meadow_coins.tmj");
    // Only the first coin is renamed, eight characters with the quotes. One unknown type is enough
    // to hold back the whole chunk.
    text.replace(text.find("\"coinhd\""), 8, "\"a_walker_to_come\"");
    write_text((chunks / "green" / "meadow_walker.tmj").string(), text);
    const Composed c = compose_level(scratch.root.string(), 1, {});
    // Nothing inside the copied text says meadow_walker, so the name in the note comes from the
    // file's name.
    EXPECT_NE(std::find(c.notes.begin(), c.notes.end(), "chunk meadow_walker waits for the type a_walker_to_come"),
              c.notes.end());
    EXPECT_EQ(read_file(c.path).find("a_walker_to_come"), std::string::npos);
}

TEST(Composer, EveryPlanKeepsToTheCurveTheHeightsAndTheThemes) {
    for (const World& world : worlds()) {
        const std::vector<Chunk> library = read_chunk_library(GAME_SOURCE_DIR, world);
        for (int place = 1; place <= levels_per_world; ++place)
            for (std::uint64_t seed = 1; seed <= 6; ++seed) {
                // Places count from 1 in each world, so world 1 place 1 is level 1 and world 2
                // place 1 is levels_per_world + 1.
                const int level = (world.number - 1) * levels_per_world + place;
                SCOPED_TRACE(testing::Message() << "level " << level << ", seed " << seed);
                const Plan plan = plan_level(world, library, level, seed);
                const Curve curve = curve_at(place_in_world(level));
                // An ASSERT, because front() and back() below are undefined on an empty plan.
                // Three pieces are a start, a finish and at least one between them.
                ASSERT_GE(plan.pieces.size(), 3u);
                EXPECT_EQ(plan.pieces.front().chunk->role, "start");
                EXPECT_EQ(plan.pieces.back().chunk->role, "finish");
                // Whole chunks rarely add up to the exact length, so a range is allowed: a curve
                // length of 200 columns accepts 180 to 250.
                EXPECT_GE(plan.width, curve.length * 0.9);
                EXPECT_LE(plan.width, curve.length * 1.05 + 40);
                // Follows the ground height from piece to piece the way the plan must have. With
                // ground 3, a chunk that enters at 3 and leaves at 5 has shift 0, and the next
                // one, entering at 3, needs shift 2.
                int ground = world.base_ground;
                for (size_t i = 0; i < plan.pieces.size(); ++i) {
                    const Chunk& c = *plan.pieces[i].chunk;
                    EXPECT_EQ(plan.pieces[i].shift, ground - c.entry) << c.name;
                    // lowest and highest are offsets from the ground at the chunk's entry. In
                    // green land, with limits 1 and 9, a chunk placed at ground 3 may go down by 2
                    // and up by 6.
                    EXPECT_GE(ground + c.lowest, world.min_ground) << c.name;
                    EXPECT_LE(ground + c.highest, world.max_ground) << c.name;
                    EXPECT_LE(c.difficulty, curve.hardest) << c.name;
                    // The first piece has no neighbour before it, and i - 1 would wrap around for
                    // an unsigned 0.
                    if (i > 0) {
                        EXPECT_NE(c.theme, plan.pieces[i - 1].chunk->theme) << c.name << " follows its own theme";
                    }
                    // Moved on only after the checks, which need the height at this piece's entry.
                    ground += c.exit - c.entry;
                }
            }
    }
}

TEST(Composer, AWorldShowsItsOwnPiecesOftenerThanTheOnesItBorrows) {
    for (const World& world : worlds()) {
        if (world.borrows.empty()) continue;
        SCOPED_TRACE(world.name);
        const std::vector<Chunk> library = read_chunk_library(GAME_SOURCE_DIR, world);
        // Starts and finishes have a role and are left out on both sides of the comparison; only
        // the pieces with no role are counted.
        auto between = [](const Chunk& c) { return c.role.empty(); };
        const auto own_in_library = std::count_if(library.begin(), library.end(), [&](const Chunk& c) {
            return between(c) && c.world == world.name;
        });
        const auto in_library = std::count_if(library.begin(), library.end(), between);
        // Without a piece of its own the world's library share would be 0 and the comparison would
        // mean nothing. It also makes sure in_library is not 0 before it divides.
        ASSERT_GT(own_in_library, 0);
        int own = 0, placed = 0;
        for (int place = 1; place <= levels_per_world; ++place)
            for (std::uint64_t seed = 1; seed <= 4; ++seed)
                for (const Piece& p : plan_level(world, library, (world.number - 1) * levels_per_world + place, seed).pieces)
                    if (between(*p.chunk)) {
                        ++placed;
                        own += p.chunk->world == world.name;
                    }
        // The casts keep these from being integer divisions, which would give 0 for a share below
        // one. With 10 of 40 pieces its own, a world's library share is 0.25 and its share in the
        // plans must be above 0.375.
        const double share = static_cast<double>(own) / placed, library_share = static_cast<double>(own_in_library) / in_library;
        // Weighed the same, they would come about as often as their share of the library.
        EXPECT_GT(share, 1.5 * library_share) << own << " of " << placed << " pieces";
    }
}

TEST(Worlds, EachHasItsTilesMusicAndCreatures) {
    // A creature stands in only for one of its own kind: a walker for a walker, a flyer for a flyer
    // of the same family (across or up and down), a plant for a plant.
    std::map<std::string, std::string> kind;
    // The kinds come from the game's own tables, so a swap that names a type the game does not
    // have is found here as well.
    for (const game::WalkerSettings& row : game::walker_rows()) kind[std::string(row.type)] = "walker";
    for (const game::FlyerSettings& row : game::flyer_rows())
        kind[std::string(row.type)] = row.family == game::FlyerFamily::vertical ? "vertical flyer" : "horizontal flyer";
    for (const game::PlantSettings& row : game::plant_rows()) kind[std::string(row.type)] = "plant";
    const auto& sounds = game::Game::sound_names();
    const World* before = nullptr;
    for (const World& w : worlds()) {
        SCOPED_TRACE(w.name);
        // Numbers must run 1, 2, 3 without a gap in table order, because world_of_level works out
        // a number from the level and looks for the row that carries it.
        EXPECT_EQ(w.number, before ? before->number + 1 : 1);
        EXPECT_TRUE(fs::exists(fs::path(GAME_SOURCE_DIR) / "assets" / "tilesets" / (std::string(w.tileset) + ".tsj")));
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), w.music), sounds.end()) << w.music;
        // Only worlds next to each other are compared. Green and city share a piece of music, with
        // sugar between them.
        if (before) {
            EXPECT_NE(w.music, before->music) << "neighbouring worlds play the same music";
        }
        EXPECT_TRUE(w.borrows.empty() || world_named(w.borrows)) << w.borrows;
        for (const WalkerSwap& swap : w.walkers) {
            ASSERT_TRUE(kind.contains(std::string(swap.from))) << swap.from;
            EXPECT_FALSE(swap.to.front().empty()) << swap.from;
            for (std::string_view to : swap.to) {
                if (!to.empty()) {
                    EXPECT_EQ(kind[std::string(to)], kind[std::string(swap.from)]) << to << " for " << swap.from;
                }
            }
        }
        before = &w;
    }
}

TEST(Composer, AWorldPlacesItsOwnWalkersInTheChunksItBorrows) {
    Scratch scratch;
    rt::TypeRegistry types;
    game::register_entity_types(types);
    std::set<std::string> walkers;
    for (const game::WalkerSettings& row : game::walker_rows()) walkers.insert(std::string(row.type));
    for (const World& w : worlds()) {
        if (w.walkers.empty()) continue;
        SCOPED_TRACE(w.name);
        // What the world may show: its stand-ins, and the walkers it keeps as the chunks have them.
        std::set<std::string> own, replaced;
        for (const WalkerSwap& swap : w.walkers) {
            replaced.insert(std::string(swap.from));
            for (std::string_view to : swap.to)
                if (!to.empty()) own.insert(std::string(to));
        }
        // The last level of each world: number * levels_per_world.
        const int level = (w.number - 1) * levels_per_world + levels_per_world;
        const Composed c = compose_level(scratch.root.string(), level, {});
        int placed = 0;
        const Json map = read_map(c.path);
        // A layer without objects, such as one of tiles, gives an empty array and is passed over,
        // and an object without a type reads as an empty string.
        for (const auto& layer : map["layers"])
            for (const auto& o : layer.value("objects", Json::array())) {
                const std::string type = o.value("type", "");
                // The set holds walkers alone, so flyers, plants, coins and the goal are not
                // judged here.
                if (!walkers.contains(type)) continue;
                ++placed;
                EXPECT_TRUE(own.contains(type) || !replaced.contains(type)) << type << " is not of this world";
            }
        // Guards against a level without walkers, in which the check above would pass without
        // having looked at anything.
        EXPECT_GT(placed, 0);
    }
}

TEST(Chunks, AChunkWhoseNotesDisagreeWithItsMapIsRefused) {
    const fs::path good = fs::path(GAME_SOURCE_DIR) / "assets" / "levels" / "chunks" / "green" / "small_gap.tmj";
    const struct {
        const char* name;
        // Exact text of the good chunk, line breaks and spaces included. Each case makes one edit,
        // so the fault expected is the only one in the file.
        std::string from, to;
        std::string fault;
    } cases[] = {
        {"entry", R"("name": "entry",
   "type": "int",
   "value": 3)", R"("name": "entry",
   "type": "int",
   "value": 4)", "entry is 4 but the ground of the first column is 3 tiles high"},
        {"theme", R"("name": "theme")", R"("name": "mood")", "map property theme is missing"},
        {"difficulty", R"("value": 2)", R"("value": 11)", "difficulty must be from 1 to 10"},
        {"tileset", "green_hd.tsj", "cave_hd.tsj", "the tileset must be green_hd"},
        {"a goal in a piece", R"("name": "",)", R"("name": "goal",)", "only a finishing chunk holds the goal"},
    };
    Scratch scratch;
    // A folder beside the linked library, so the spoiled chunks are not written into the source
    // tree.
    const fs::path dir = scratch.assets() / "levels" / "mine" / "green";
    fs::create_directories(dir);
    const std::string text = read_file(good);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string changed = text;
        const auto at = changed.find(c.from);
        // If the chunk is saved again in another layout the text may no longer be found; the test
        // then stops here instead of reading an unchanged chunk.
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, c.from.size(), c.to);
        const fs::path file = dir / "small_gap.tmj";
        write_text(file.string(), changed);
        // Caught by hand and not with EXPECT_THROW because the message matters: a chunk refused
        // for some other reason must not pass.
        try {
            read_chunk(file.string(), green());
            ADD_FAILURE() << "accepted";
        } catch (const ChunkError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
    // The unedited chunk is accepted, so the refusals above come from the edits.
    EXPECT_NO_THROW(read_chunk(good.string(), green()));
}

TEST(Solver, FinishesALevelItCanAndSaysWhyNotOfOneItCannot) {
    Scratch scratch;
    // The pit is 3 tiles, 288 pixels. The one in the second level is 9 tiles, wider than the 7 the
    // trap checks already call uncrossable.
    write_level(scratch, "can", sketch(rows({".P.........c........G..."}, {"########...#############", "########...#############", "########...#############"})));
    write_level(scratch, "cannot", sketch(rows({".P..................G..."}, {"#####.........##########", "#####.........##########", "#####.........##########"})));
    SolveOptions o;
    // A hundredth of the default budget, which bounds how long the search can spend on the level
    // it cannot finish.
    o.budget = 400'000;
    const SolveResult can = solve(scratch.assets().string(), "can", o);
    EXPECT_TRUE(can.finished) << can.why;
    EXPECT_EQ(can.replay.scene, "can");
    EXPECT_GT(can.frames, 0);
    const SolveResult cannot = solve(scratch.assets().string(), "cannot", o);
    EXPECT_FALSE(cannot.finished);
    EXPECT_FALSE(cannot.why.empty());
}

} // namespace
