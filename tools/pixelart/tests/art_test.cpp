// The art compiler must reject broken sources with the right line, and must get
// the geometry the engine relies on (origins, masks, enlargements) exactly right.
#include <gtest/gtest.h>

#include "art.hpp"

using namespace pixelart;

namespace {

// Tests the art compiler through its public functions, feeding it sources held in strings so that
// no files are needed. Source text goes through compile, with fake_include standing in for the
// reader of include files, and the tests inspect the resulting sprites and tilesets or the
// ArtError thrown. One parameterised suite covers faulty sources; the others check geometry,
// palettes, icons and JSON output pixel by pixel or field by field. Expected line numbers count
// the "\n" characters in the strings, so editing a source string can shift them.
std::optional<Source> fake_include(const std::string&, const std::string& rel, void*) {
    if (rel == "shared.pal") return Source{"shared.pal", "colour r #ff0000\ncolour g #00ff00\n"};
    if (rel == "loop.pal") return Source{"loop.pal", "include loop.pal\n"};
    if (rel == "bad.pal") return Source{"bad.pal", "colour r #ff0000\nsprite x\n"};
    return std::nullopt;
}

// Compiles the text as a single source called t.sprite, the name that expected messages such as
// "already defined at t.sprite:1" rely on.
Art build(const std::string& text) { return compile({{"t.sprite", text}}, fake_include, nullptr); }

const std::string kOk = "colour r #ff0000\nsprite a\nsize 2 2\nframe\nr.\n.r\n";

// message is only a fragment that the real message must contain, while line must match exactly.
// what labels the case in failure output.
struct Broken {
    const char* what;
    std::string text;
    int line;
    const char* message;
};

class BrokenSource : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenSource, NamesFileLineAndFault) {
    const Broken& b = GetParam();
    try {
        build(b.text);
        // Reached only when the broken source compiles without an error.
        FAIL() << b.what << ": accepted";
    } catch (const ArtError& e) {
        EXPECT_EQ(e.line(), b.line) << b.what << ": " << e.what();
        EXPECT_NE(e.message().find(b.message), std::string::npos) << b.what << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find(e.file() + ":" + std::to_string(b.line) + ":"), std::string::npos);
    }
}

// The line is where the fault is noticed. A grid cut off by the end of the text is reported at its
// last row, one cut off by a directive at that directive, and a sprite lacking frames or a size at
// its sprite line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSource,
    ::testing::Values(
        Broken{"short row", "colour r #ff0000\nsprite a\nsize 2 2\nframe\nr.\nr\n", 6, "1 wide, expected 2"},
        Broken{"too few rows", "colour r #ff0000\nsprite a\nsize 2 3\nframe\nr.\nrr\n", 6, "has 2 rows, expected 3"},
        Broken{"directive inside grid", "colour r #ff0000\nsprite a\nsize 2 2\nframe\nrr\nsize 2 2\n", 6, "has 1 rows, expected 2"},
        Broken{"unknown colour", "colour r #ff0000\nsprite a\nsize 2 2\nframe\nr.\n.q\n", 6, "'q' (column 2) is not in the palette"},
        Broken{"bad hex", "colour r #ff00\n", 1, "#RRGGBB"},
        Broken{"dot is not a colour", "colour . #ff0000\n", 1, "cannot be a colour"},
        Broken{"colour twice", "colour r #ff0000\ncolour r #00ff00\n", 2, "already defined at t.sprite:1"},
        Broken{"frame before size", "colour r #ff0000\nsprite a\nframe\nr\n", 3, "needs a size line"},
        Broken{"no frames", "sprite a\nsize 2 2\n", 1, "has no frames"},
        Broken{"no size", "sprite a\nframe copy 0\n", 1, "no size line"},
        Broken{"unknown directive", kOk + "wobble 3\n", 7, "unknown directive 'wobble'"},
        Broken{"directive outside block", "size 2 2\n", 1, "must come after"},
        Broken{"bad number", "sprite a\nsize 2 two\n", 2, "got 'two'"},
        Broken{"mask off frame", kOk + "mask rect 1 1 2 1\n", 7, "outside the 2x2 frame"},
        Broken{"copy of a later frame", kOk + "frame copy 3\n", 7, "does not exist yet"},
        Broken{"shift without copy", kOk + "frame shift 1 0\n", 7, "need 'copy"},
        Broken{"glyph count", kOk + "glyphs \"ab\"\n", 7, "2 characters but the sprite has 1 frames"},
        Broken{"unclosed glyphs", kOk + "glyphs \"ab\n", 7, "no closing quote"},
        Broken{"duplicate name", kOk + "sprite a\nsize 1 1\nframe\nr\n", 7, "already used at t.sprite:2"},
        Broken{"twin name clash", kOk + "twin a 2\n", 7, "already used"},
        Broken{"twin unknown word", kOk + "twin b 2 soft\n", 7, "usage: twin"},
        Broken{"twin word twice", kOk + "twin b 2 feet feet\n", 7, "'feet' given twice"},
        Broken{"like unknown", "sprite b\nlike nothing\n", 2, "no sprite named 'nothing'"},
        Broken{"like itself", "sprite b\nlike b\n", 2, "refers back to itself"},
        Broken{"enlarge does not fit", kOk + "sprite b\nenlarge a 2\nsize 3 3\n", 8, "does not fit"},
        Broken{"missing include", "include nowhere.pal\n", 1, "cannot read included file 'nowhere.pal'"},
        Broken{"include loop", "include loop.pal\n", 1, "include loop"},
        Broken{"sprite in a palette file", "include bad.pal\n", 2, "only 'colour' and 'include'"},
        Broken{"tile without tilesize", "tileset t\ncolumns 2\ntile\n", 3, "needs a size line"},
        Broken{"tile collision word", "colour r #ff0000\ntileset t\ntilesize 1 1\ncolumns 1\ntile slippery\n", 5, "unknown word 'slippery'"}));

TEST(Geometry, HeroStyleOriginsAndMasksSurviveEnlargement) {
    // A 4x6 figure standing on its origin (bottom centre), enlarged 3x into a bigger canvas.
    Art art = build(
        "include shared.pal\n"
        "sprite small\nsize 4 6\norigin 2 6\nmask rect 1 2 2 4\n"
        "frame\n....\n.rr.\n.gg.\n.gg.\n.gg.\n.r.r\n"
        "sprite big\nenlarge small 3\nsize 20 20\norigin 10 20\n"
        "sprite tiny_twin_owner\nlike small\ntwin doubled 2\n");
    // Sprites come back sorted by name, not in source order: big, doubled, small, tiny_twin_owner.
    // The indexes below depend on that.
    ASSERT_EQ(art.sprites.size(), 4u);
    const Sprite& big = art.sprites[0];
    ASSERT_EQ(big.name, "big");
    EXPECT_EQ(big.frame_w, 20);
    // The mask keeps its place relative to the origin: bottom stays on the bottom row.
    EXPECT_EQ(big.mask, (Rect{10 - 3, 20 - 12, 6, 12}));
    // The figure's lowest right pixel (source 3,5) lands at 10+3, 20-3.
    EXPECT_TRUE(Image::opaque(big.frames[0].at(13, 17)));
    // That source pixel becomes a 3x3 block covering x 13 to 15 and y 17 to 19. This is its far
    // corner, and the next check is one column beyond it.
    EXPECT_TRUE(Image::opaque(big.frames[0].at(15, 19)));
    EXPECT_FALSE(Image::opaque(big.frames[0].at(16, 19)));
    EXPECT_EQ(big.frames[0].at(10, 19), 0u);  // the gap between the feet

    const Sprite& twin = art.sprites[0 + 1];
    ASSERT_EQ(twin.name, "doubled");
    EXPECT_EQ(twin.frame_w, 8);
    EXPECT_EQ(twin.origin_y, 12);
    // A twin has no canvas of its own, so frame, origin and mask are all simply doubled. Its owner
    // has no grid either: it takes everything from small through like.
    EXPECT_EQ(twin.mask, (Rect{2, 4, 4, 8}));
    EXPECT_EQ(twin.frames[0].at(2, 2), 0xff0000ffu);
    EXPECT_EQ(twin.frames[0].at(3, 3), 0xff0000ffu);
    // Pixel 2,4 comes from source pixel 1,2, the first green row; 2,2 and 3,3 both come from the
    // red pixel at 1,1.
    EXPECT_EQ(twin.frames[0].at(2, 4), 0x00ff00ffu);
}

// A figure whose origin is on its mask's last row (a walker's feet) keeps it there when enlarged
// with `feet`; without it the origin lands on the first row of the enlarged pixel.
TEST(Geometry, FeetTwinsKeepTheOriginOnTheMasksLastRow) {
    // Both factors that have an edge-aware enlargement are tried, since w_feet also asks for
    // smooth.
    for (const int factor : {2, 3}) {
        SCOPED_TRACE(factor);
        Art art = build(
            "colour r #ff0000\n"
            "sprite w\nsize 4 4\norigin 2 3\nmask rect 1 1 2 3\n"
            "twin w_feet " + std::to_string(factor) + " smooth feet\ntwin w_plain " + std::to_string(factor) + "\n"
            "frame\n....\n.rr.\n.rr.\n.rr.\n");
        ASSERT_EQ(art.sprites.size(), 3u);
        for (const Sprite& s : art.sprites) {
            const bool feet = s.name == "w_feet";
            const int k = s.name == "w" ? 1 : factor;
            // The mask covers rows 1 to 3 and the origin is on row 3. At factor 2 the enlarged
            // mask ends on row 7, where feet puts the origin, while the plain twin has it on row
            // 6. Only w_plain may therefore fail the equality.
            EXPECT_EQ(s.mask.top + s.mask.height - 1 == s.origin_y, s.name != "w_plain") << s.name;
            EXPECT_EQ(s.origin_y, feet ? 4 * factor - 1 : 3 * k) << s.name;
            // The feet option moves the origin vertically only; x is plainly multiplied for both
            // twins.
            EXPECT_EQ(s.origin_x, 2 * k) << s.name;
        }
    }
}

TEST(Geometry, CopiesShiftFlipAndPreciseMaskIsTheBoundingBox) {
    Art art = build(
        "colour r #ff0000\ncolour b #0000ff80\n"
        "sprite s\nsize 4 3\nmask precise\n"
        "frame\n....\n.rb.\n....\n"
        "frame copy 0 shift 1 -1\n"
        "frame copy 0 flipx\n");
    const Sprite& s = art.sprites[0];
    ASSERT_EQ(s.frames.size(), 3u);
    EXPECT_TRUE(s.precise);
    // The box around the opaque pixels of frame 0, at 1,1 and 2,1. The half-transparent blue one
    // counts, because any alpha above 0 is opaque.
    EXPECT_EQ(s.mask, (Rect{1, 1, 2, 1}));
    // Shifting by 1 -1 moves right and up, so the red pixel goes from 1,1 to 2,0. The place it
    // left must become fully transparent.
    EXPECT_EQ(s.frames[1].at(2, 0), 0xff0000ffu);
    EXPECT_EQ(s.frames[1].at(3, 0), 0x0000ff80u);
    EXPECT_EQ(s.frames[1].at(1, 1), 0u);
    // Flipping a frame 4 wide sends x to 3 - x, so red moves from 1 to 2 and blue from 2 to 1.
    EXPECT_EQ(s.frames[2].at(1, 1), 0x0000ff80u);
    EXPECT_EQ(s.frames[2].at(2, 1), 0xff0000ffu);
}

TEST(Geometry, RetroLookBorrowsGridsWithItsOwnPalette) {
    Art art = compile({{"a.sprite", "colour r #ff0000\nsprite a\nsize 1 1\norigin 1 1\nframe\nr\n"},
                       {"b.sprite", "colour r #202020\nsprite b\nlike a\n"}});
    ASSERT_EQ(art.sprites.size(), 2u);
    // The borrowed grid's letter r is looked up in the palette of b.sprite, not in that of the
    // file it came from. The origin is borrowed as well.
    EXPECT_EQ(art.sprites[1].frames[0].at(0, 0), 0x202020ffu);
    EXPECT_EQ(art.sprites[1].origin_x, 1);
}

TEST(Icon, OpaquePartIsCroppedEnlargedInWholeBlocksAndCentred) {
    // A 2x3 figure in a 6x5 frame: at 11 px the factor is 3 (9 of 11 rows); spare pixels are shared
    // out on both sides, the odd one to the right.
    Image frame(6, 5);
    frame.at(2, 1) = 0xff0000ffu;
    frame.at(3, 1) = 0x00ff0080u;
    frame.at(2, 3) = 0x0000ffffu;
    const Image icon = icon_of(frame, 11);
    ASSERT_EQ(icon.w, 11);
    ASSERT_EQ(icon.h, 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            // The opaque part spans x 2 to 3 and y 1 to 3, so it grows to 6x9. The left margin is
            // (11 - 6) / 2 = 2 and the top margin (11 - 9) / 2 = 1.
            const bool inside = x >= 2 && x < 8 && y >= 1 && y < 10;
            // Maps each icon pixel back to its source pixel. This also checks that holes inside
            // the figure stay transparent and that the alpha of 0x80 is kept.
            const std::uint32_t want = inside ? frame.at(2 + (x - 2) / 3, 1 + (y - 1) / 3) : 0u;
            EXPECT_EQ(icon.at(x, y), want) << x << "," << y;
        }
    EXPECT_THROW(icon_of(frame, 2), std::invalid_argument);        // 3 rows do not fit in 2
    EXPECT_THROW(icon_of(Image(4, 4), 64), std::invalid_argument);  // nothing to show
}

TEST(Output, FontIndexAndTilesetJsonHaveTheEngineShape) {
    Art art = compile({{"f.sprite", "colour w #ffffff\nsprite font\nsize 1 2\nglyphs \"a\\\"\"\nadvance 2\nframe\nw\n.\nframe\n.\nw\n"},
                       {"t.tileset", "colour w #ffffff\ntileset t\ntilesize 1 1\ncolumns 2\ntile solid\nw\ntile\nw\ntile oneway\nw\n"}});
    auto idx = index_json(art.sprites);
    const auto& f = idx["sprites"]["font"];
    // The quote is escaped in the source, so the glyphs are two characters, matching the two
    // frames.
    EXPECT_EQ(f["glyphs"], "a\"");
    EXPECT_EQ(f["advance"], 2);
    EXPECT_EQ(f["frames"], 2);
    // The source gives no mask or origin, so this and the next check pin the defaults.
    EXPECT_EQ(f["mask"]["kind"], "rect");
    EXPECT_EQ(f["origin"], nlohmann::json::array({0, 0}));

    auto ts = tileset_json(art.tilesets[0]);
    // Three tiles in two columns need two rows, so the image has four places while tilecount stays
    // 3.
    EXPECT_EQ(ts["imagewidth"], 2);
    EXPECT_EQ(ts["imageheight"], 2);
    EXPECT_EQ(ts["tilecount"], 3);
    // Only tiles with a collision word get an entry. The ids remain positions in the tileset, so
    // the entry after 0 is 2.
    ASSERT_EQ(ts["tiles"].size(), 2u);
    EXPECT_EQ(ts["tiles"][0]["id"], 0);
    EXPECT_EQ(ts["tiles"][0]["properties"][0]["value"], "solid");
    EXPECT_EQ(ts["tiles"][1]["id"], 2);
    EXPECT_EQ(ts["tiles"][1]["properties"][0]["value"], "oneway");
}

}  // namespace
