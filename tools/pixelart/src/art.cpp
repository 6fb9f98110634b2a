// Source format (one directive per line; '#' starts a comment line; blank lines are ignored):
//
//   include <file>                 colour lines from another file, path relative to this one
//   colour <c> #RRGGBB[AA]         palette entry: one printable character per colour;
//                                  '.' is always transparent, '#' and spaces cannot be colours
//   sprite <name>                  starts a sprite (output <name>.png, entry in index.json)
//     size <w> <h>                 frame size in pixels
//     origin <x> <y>               drawing origin, relative to the frame's top-left (default 0 0)
//     mask rect <l> <t> <w> <h>    collision: that rectangle is solid
//     mask precise [<l> <t> <w> <h>]  collision: opaque pixels of frame 0 inside the rectangle
//                                  (default rectangle: the bounding box of frame 0's pixels)
//                                  no mask line = rect over the whole frame
//     twin <name> <factor> [smooth] [feet]  also emit an enlarged copy under another name
//                                  (nearest neighbour, or edge-smoothing for factors 2,3,4,6,9);
//                                  feet: the origin's row becomes the last row of its enlarged
//                                  pixel, so a figure standing on its origin row still does
//     glyphs "<chars>"             a font: frame i draws character i (\" and \\ escape)
//     advance <n>                  pen advance for fonts (default: frame width)
//     like <sprite>                start from another sprite's character grids, size, origin,
//                                  mask and glyphs, coloured with THIS file's palette
//     enlarge <sprite> <factor> [smooth]  frames are another sprite's images, enlarged so the
//                                  origins coincide (give size/origin to change the canvas)
//     frame                        followed by exactly <h> rows of <w> characters
//     frame copy <n> [shift <dx> <dy>] [flipx] [flipy]   a frame made from frame n (0-based)
//   tileset <name>                 starts a tileset (output <name>.png and <name>.tsj for Tiled)
//     tilesize <w> <h>
//     columns <n>                  tiles per row in the image
//     twin <name> <factor> [smooth]
//     tile [solid|oneway]          followed by <h> rows; no word = decoration
//     tile copy <n> [shift <dx> <dy>] [flipx] [flipy] [solid|oneway]
#include "art.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace pixelart {

// Compiles text descriptions of pixel art into images and their metadata. compile_dir gathers a
// folder's sources and hands them to compile, where Parser turns lines into SpriteSrc and
// TilesetSrc records before Resolver builds the sprites and follows references between them; a
// sprite may therefore refer to one defined later or in another file. Grids stay characters until
// render looks up the colours, which is how one sprite's drawing can be reused with another
// palette. Problems in a source are thrown as ArtError with file and line, and the first one ends
// the compilation. The functions at the end lay results out as sheets and JSON.
ArtError::ArtError(std::string file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message),
      file_(std::move(file)),
      line_(line),
      message_(message) {}

namespace {

// A source position for messages. Records keep the position of the line that started them, so a
// problem that shows up long after parsing can still be reported there.
struct Where {
    std::string file;
    int line = 0;
};

// The noreturn mark lets a function such as parse_quoted end in a call to fail without returning a
// value.
[[noreturn]] void fail(const Where& w, const std::string& msg) { throw ArtError(w.file, w.line, msg); }

struct Palette {
    // '.' is present from the start with value 0, so render finds it like a defined colour.
    std::map<char, std::uint32_t> colours{{'.', 0u}};
    // Where a character was given its colour. The duplicate test looks here, and its message names
    // the earlier line.
    std::map<char, Where> defined_at;
};

// One frame or tile as written: either a grid drawn in rows, or a copy of an earlier one with a
// shift and flips. build_grids turns a list of these into plain grids.
struct FrameSrc {
    Where at;
    std::vector<std::string> rows;  // empty when copied
    // Runs parallel to rows. Blank lines between rows are skipped, so a row's line can't be worked
    // out from where the frame starts; render needs it to point at the row that holds an unknown
    // character.
    std::vector<int> row_lines;
    // -1 marks a drawn grid. Other numbers count from 0 and, in a sprite with 'like', the borrowed
    // frames come first, so 0 is then the first borrowed one.
    int copy = -1;
    int dx = 0, dy = 0;
    bool flipx = false, flipy = false;
    std::string collision;  // tiles only
};

// An enlarged copy of its owner under a second name. Resolver::twin makes it for sprites, compile
// for tilesets; the parser has by then limited the factor to 2 to 16.
struct TwinSrc {
    Where at;
    std::string name;
    int factor = 1;
    bool smooth = false;
    bool feet = false;  // origin y names a pixel row: it scales to the last row of that pixel
};

struct MaskSrc {
    Where at;
    bool precise = false;
    // Empty for 'mask precise' without numbers; the rectangle is then measured on frame 0 once it
    // has been rendered.
    std::optional<Rect> rect;
};

// A sprite as written, before references are followed. An optional field left empty tells resolve
// to take the value from the sprite named in like or enlarge, and without such a base to use a
// default or, for size, to fail.
struct SpriteSrc {
    Where at;
    std::string name;
    // Not owned: points to a palette held by Parser::palettes, shared by the sprites of one
    // source.
    const Palette* palette = nullptr;
    std::optional<std::pair<int, int>> size, origin;
    std::optional<MaskSrc> mask;
    std::vector<TwinSrc> twins;
    std::optional<std::string> glyphs;
    Where glyphs_at;
    std::optional<int> advance;
    std::string like;
    std::string enlarge;
    // The 'like' or 'enlarge' line, which gets the blame when the base doesn't exist, refers back
    // here or doesn't fit.
    Where base_at;
    int factor = 1;
    bool smooth = false;
    std::vector<FrameSrc> frames;
};

struct TilesetSrc {
    Where at;
    std::string name;
    const Palette* palette = nullptr;
    std::optional<std::pair<int, int>> size;
    // 0 means that no columns line was read. compile refuses that before a Tileset is made, as
    // sheet_of divides by this number.
    int columns = 0;
    std::vector<TwinSrc> twins;
    std::vector<FrameSrc> tiles;
};

// Carriage returns are stripped as well: slurp reads in binary mode, so a file with Windows line
// endings keeps one at the end of each line. A string of blanks gives an empty string.
std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Runs of whitespace count as one separator, so no word is empty; parse_hex relies on that when it
// looks at the first character.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole token must be a number that fits an int: '12px', '+3' and an overflowing value fail,
// while '-3' is accepted. Callers that need a positive number check the range themselves.
int to_int(const Where& w, const std::string& tok, const char* what) {
    int v = 0;
    auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    if (ec != std::errc() || p != tok.data() + tok.size()) fail(w, std::string("expected a whole number for ") + what + ", got '" + tok + "'");
    return v;
}

// Names become file names, so the letters are restricted to ASCII ranges that don't depend on the
// locale, and an empty name is refused.
bool valid_name(const std::string& n) {
    return !n.empty() && std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Packs a colour as RRGGBBAA with red in the top byte. Six digits get an opaque alpha: #FF8000
// becomes 0xFF8000FF, while #FF800080 is stored as it is. The leading '#' may be left out.
std::uint32_t parse_hex(const Where& w, const std::string& tok) {
    std::string h = tok[0] == '#' ? tok.substr(1) : tok;
    if (h.size() != 6 && h.size() != 8) fail(w, "colour must be #RRGGBB or #RRGGBBAA, got '" + tok + "'");
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(h.data(), h.data() + h.size(), v, 16);
    if (ec != std::errc() || p != h.data() + h.size()) fail(w, "colour must be #RRGGBB or #RRGGBBAA, got '" + tok + "'");
    return h.size() == 6 ? (v << 8) | 0xffu : v;
}

// Works on the line rather than on its words, because splitting would lose spaces, and a space can
// be a glyph. A backslash takes the next character literally, so "a\"b" gives the three characters
// a, " and b.
std::string parse_quoted(const Where& w, const std::string& line, std::size_t from) {
    std::size_t q = line.find('"', from);
    if (q == std::string::npos) fail(w, "glyphs needs a quoted string");
    std::string out;
    for (std::size_t i = q + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\') {
            // A backslash at the very end has nothing to escape; leaving the loop reports the
            // missing closing quote.
            if (i + 1 >= line.size()) break;
            out += line[++i];
        } else if (c == '"') {
            if (!trim(line.substr(i + 1)).empty()) fail(w, "unexpected text after the closing quote");
            return out;
        } else {
            out += c;
        }
    }
    fail(w, "glyphs string has no closing quote");
}

// Turns source text into records and stops at the first error. It checks what can be judged from a
// line and its block; references, masks and glyph counts wait for Resolver, when the frames are
// known.
struct Parser {
    IncludeReader reader;
    void* ctx;
    // Held through pointers so that a Palette keeps its address while this vector grows; the
    // sprite and tileset records point to them.
    std::vector<std::unique_ptr<Palette>> palettes;
    std::vector<SpriteSrc> sprites;
    std::vector<TilesetSrc> tilesets;

    // Reads an included file into the palette of the source that includes it, so nested includes
    // end up in one flat palette. The stack holds the files now being read, from the source down
    // to this one.
    void read_palette_lines(const Source& src, Palette& pal, std::vector<std::string>& stack) {
        // Compares paths as text, so the reader has to give one file the same path however it was
        // reached.
        if (std::find(stack.begin(), stack.end(), src.path) != stack.end()) fail({src.path, 1}, "include loop through " + src.path);
        stack.push_back(src.path);
        std::istringstream in(src.text);
        int n = 0;
        for (std::string raw; std::getline(in, raw);) {
            ++n;
            Where w{src.path, n};
            std::string line = trim(raw);
            if (line.empty() || line[0] == '#') continue;
            auto t = words(line);
            if (t[0] == "include") include(w, t, pal, stack);
            else if (t[0] == "colour") colour(w, t, pal);
            else fail(w, "a palette file may hold only 'colour' and 'include' lines, found '" + t[0] + "'");
        }
        // Taking the path off again limits the loop test to the current chain. A file included
        // twice side by side is no loop, but fails at the first colour it defines a second time.
        stack.pop_back();
    }

    void include(const Where& w, const std::vector<std::string>& t, Palette& pal, std::vector<std::string>& stack) {
        if (t.size() != 2) fail(w, "usage: include <file>");
        // A missing reader is treated like a file that can't be read, so sources without includes
        // compile with none.
        std::optional<Source> inc = reader ? reader(w.file, t[1], ctx) : std::nullopt;
        if (!inc) fail(w, "cannot read included file '" + t[1] + "'");
        read_palette_lines(*inc, pal, stack);
    }

    // The character must be a single byte, since grids are looked up byte by byte. A second
    // definition is an error rather than an override, also when the two lines are in different
    // included files.
    static void colour(const Where& w, const std::vector<std::string>& t, Palette& pal) {
        if (t.size() != 3 || t[1].size() != 1) fail(w, "usage: colour <one character> #RRGGBB[AA]");
        char c = t[1][0];
        if (c == '.' || c == '#') fail(w, std::string("'") + c + "' cannot be a colour ('.' is always transparent)");
        if (auto it = pal.defined_at.find(c); it != pal.defined_at.end())
            fail(w, std::string("colour '") + c + "' is already defined at " + it->second.file + ":" + std::to_string(it->second.line));
        pal.colours[c] = parse_hex(w, t[2]);
        pal.defined_at[c] = w;
    }

    // Reads the words after 'frame' or 'tile', starting at index i, in whatever order they come. A
    // keyword with too few words behind it fails its length test and falls through to the unknown
    // word message.
    static void copy_args(const Where& w, const std::vector<std::string>& t, std::size_t i, FrameSrc& f, bool tile) {
        for (; i < t.size(); ++i) {
            if (t[i] == "copy" && i + 1 < t.size()) f.copy = to_int(w, t[++i], "copy");
            else if (t[i] == "shift" && i + 2 < t.size()) {
                f.dx = to_int(w, t[i + 1], "shift dx");
                f.dy = to_int(w, t[i + 2], "shift dy");
                i += 2;
            } else if (t[i] == "flipx") f.flipx = true;
            else if (t[i] == "flipy") f.flipy = true;
            else if (tile && (t[i] == "solid" || t[i] == "oneway")) f.collision = t[i];
            else fail(w, "unknown word '" + t[i] + "' after '" + t[0] + "'");
        }
        // Checked after the loop because the copy may come after the shift or flips on the line.
        if (f.copy < 0 && (f.dx || f.dy || f.flipx || f.flipy)) fail(w, "shift/flip need 'copy <n>'");
    }

    // Reads one source with a palette of its own. spr and ts point to the open block and at most
    // one of them is set; directives that belong to a block test them, and a misplaced one drops
    // to the errors at the end of the chain.
    void parse(const Source& src) {
        palettes.push_back(std::make_unique<Palette>());
        Palette& pal = *palettes.back();
        // The lines are split beforehand so that read_grid can move i forward over a grid's rows.
        std::vector<std::string> lines;
        {
            std::istringstream in(src.text);
            for (std::string raw; std::getline(in, raw);) lines.push_back(raw);
        }
        SpriteSrc* spr = nullptr;
        TilesetSrc* ts = nullptr;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Stays at the directive's line even after read_grid has moved i, so messages about a
            // grid can say where it started.
            Where w{src.path, int(i + 1)};
            std::string line = trim(lines[i]);
            if (line.empty() || line[0] == '#') continue;
            auto t = words(line);
            const std::string& d = t[0];
            auto need = [&](std::size_t n, const char* usage) {
                if (t.size() != n) fail(w, std::string("usage: ") + usage);
            };
            auto in_block = [&]() {
                if (!spr && !ts) fail(w, "'" + d + "' must come after a 'sprite' or 'tileset' line");
            };
            auto twin = [&](std::vector<TwinSrc>& twins) {
                const char* usage = "usage: twin <name> <factor> [smooth] [feet]";
                if (t.size() < 3 || t.size() > 5) fail(w, usage);
                TwinSrc tw{w, t[1], to_int(w, t[2], "twin factor")};
                for (std::size_t k = 3; k < t.size(); ++k) {
                    bool* flag = t[k] == "smooth" ? &tw.smooth : t[k] == "feet" ? &tw.feet : nullptr;
                    if (!flag) fail(w, usage);
                    if (*flag) fail(w, "'" + t[k] + "' given twice");
                    *flag = true;
                }
                if (tw.factor < 2 || tw.factor > 16) fail(w, "twin factor must be 2..16");
                if (!valid_name(tw.name)) fail(w, "bad name '" + tw.name + "' (letters, digits, _ and - only)");
                twins.push_back(tw);
            };
            // Collects the rows that follow a 'frame' or 'tile' line. It advances the outer loop's
            // i, which ends on the last row, so rows aren't read as directives. Rows are trimmed
            // and may be indented; blank lines between them don't count.
            auto read_grid = [&](FrameSrc& f, const std::optional<std::pair<int, int>>& size, const char* what) {
                if (!size) fail(w, std::string(what) + " grid needs a size line before it");
                auto [fw, fh] = *size;
                while (int(f.rows.size()) < fh) {
                    if (++i >= lines.size())
                        fail({src.path, int(lines.size())}, std::string(what) + " starting at line " + std::to_string(w.line) + " has " +
                                                                std::to_string(f.rows.size()) + " rows, expected " + std::to_string(fh));
                    std::string row = trim(lines[i]);
                    if (row.empty()) continue;
                    Where rw{src.path, int(i + 1)};
                    if (int(row.size()) != fw) {
                        // A row of the wrong width that holds a space or starts with '#' looks
                        // like the next directive or a comment, not a badly drawn row. The message
                        // then says that the grid ended early: with 14 of 16 rows read, 'frame
                        // copy 0' gives "has 14 rows, expected 16".
                        if (row.find(' ') != std::string::npos || row[0] == '#')
                            fail(rw, std::string(what) + " starting at line " + std::to_string(w.line) + " has " + std::to_string(f.rows.size()) +
                                         " rows, expected " + std::to_string(fh));
                        fail(rw, "row is " + std::to_string(row.size()) + " wide, expected " + std::to_string(fw));
                    }
                    f.rows.push_back(row);
                    f.row_lines.push_back(rw.line);
                }
            };

            if (d == "include") {
                // Starts with this source, so an included file that includes it back is caught.
                // Colours may also come after the sprites that use them, as grids are rendered
                // once parsing is over.
                std::vector<std::string> stack{src.path};
                include(w, t, pal, stack);
            }
            else if (d == "colour") colour(w, t, pal);
            else if (d == "sprite" || d == "tileset") {
                need(2, d == "sprite" ? "sprite <name>" : "tileset <name>");
                if (!valid_name(t[1])) fail(w, "bad name '" + t[1] + "' (letters, digits, _ and - only)");
                if (d == "sprite") {
                    // Adding a sprite can move the earlier ones in memory, so spr is taken afresh
                    // here and pointers between records are left to Resolver.
                    sprites.push_back({});
                    spr = &sprites.back();
                    ts = nullptr;
                    spr->at = w;
                    spr->name = t[1];
                    spr->palette = &pal;
                } else {
                    tilesets.push_back({});
                    ts = &tilesets.back();
                    spr = nullptr;
                    ts->at = w;
                    ts->name = t[1];
                    ts->palette = &pal;
                }
            } else if (d == "size" || d == "tilesize") {
                in_block();
                need(3, "size <w> <h>");
                int a = to_int(w, t[1], "width"), b = to_int(w, t[2], "height");
                if (a < 1 || b < 1 || a > 4096 || b > 4096) fail(w, "size must be 1..4096");
                if (spr && d == "size") spr->size = {{a, b}};
                else if (ts && d == "tilesize") ts->size = {{a, b}};
                else fail(w, "'" + d + "' does not belong in a " + (spr ? "sprite" : "tileset"));
            } else if (spr && d == "origin") {
                need(3, "origin <x> <y>");
                spr->origin = {{to_int(w, t[1], "origin x"), to_int(w, t[2], "origin y")}};
            } else if (spr && d == "mask") {
                // Stored without looking at the frame, since its size may still be inherited;
                // resolve checks the bounds. A later mask line replaces an earlier one.
                MaskSrc m{w, false, std::nullopt};
                if (t.size() >= 2 && t[1] == "precise" && t.size() == 2) m.precise = true;
                else if (t.size() == 6 && (t[1] == "rect" || t[1] == "precise")) {
                    m.precise = t[1] == "precise";
                    m.rect = Rect{to_int(w, t[2], "mask left"), to_int(w, t[3], "mask top"), to_int(w, t[4], "mask width"),
                                  to_int(w, t[5], "mask height")};
                } else fail(w, "usage: mask rect <l> <t> <w> <h> | mask precise [<l> <t> <w> <h>]");
                spr->mask = m;
            } else if (d == "twin") {
                in_block();
                twin(spr ? spr->twins : ts->twins);
            } else if (spr && d == "glyphs") {
                // 6 is the length of the word 'glyphs', where the search for the opening quote
                // begins.
                spr->glyphs = parse_quoted(w, line, 6);
                spr->glyphs_at = w;
                if (spr->glyphs->empty()) fail(w, "glyphs string is empty");
            } else if (spr && d == "advance") {
                need(2, "advance <n>");
                spr->advance = to_int(w, t[1], "advance");
            } else if (spr && (d == "like" || d == "enlarge")) {
                if (!spr->like.empty() || !spr->enlarge.empty()) fail(w, "a sprite may have only one 'like' or 'enlarge'");
                // Borrowed frames come first in the numbering, so a base given later would shift
                // the frames that copies refer to.
                if (!spr->frames.empty()) fail(w, "'" + d + "' must come before the frames");
                spr->base_at = w;
                if (d == "like") {
                    need(2, "like <sprite>");
                    spr->like = t[1];
                } else {
                    if (t.size() != 3 && !(t.size() == 4 && t[3] == "smooth")) fail(w, "usage: enlarge <sprite> <factor> [smooth]");
                    spr->enlarge = t[1];
                    spr->factor = to_int(w, t[2], "factor");
                    spr->smooth = t.size() == 4;
                    if (spr->factor < 1 || spr->factor > 16) fail(w, "enlarge factor must be 1..16");
                }
            } else if (spr && d == "frame") {
                if (!spr->enlarge.empty()) fail(w, "an enlarged sprite takes its frames from '" + spr->enlarge + "'");
                FrameSrc f;
                f.at = w;
                copy_args(w, t, 1, f, false);
                // Drawn rows need this sprite's own size line, even when 'like' supplies the size;
                // resolve then checks that the two agree. A copy needs none.
                if (f.copy < 0) read_grid(f, spr->size, "frame");
                spr->frames.push_back(std::move(f));
            } else if (ts && d == "columns") {
                need(2, "columns <n>");
                ts->columns = to_int(w, t[1], "columns");
                if (ts->columns < 1) fail(w, "columns must be at least 1");
            } else if (ts && d == "tile") {
                FrameSrc f;
                f.at = w;
                copy_args(w, t, 1, f, true);
                if (f.copy < 0) read_grid(f, ts->size, "tile");
                ts->tiles.push_back(std::move(f));
            } else if (!spr && !ts) {
                fail(w, "unknown directive '" + d + "' (expected include, colour, sprite or tileset)");
            } else {
                fail(w, "unknown directive '" + d + "' in " + (spr ? "sprite " + spr->name : "tileset " + ts->name));
            }
        }
    }
};

using Grid = std::vector<std::string>;

// Makes a copied grid by asking, for each target cell, which source cell lands there. The flip
// acts first and the shift after it: 4 wide with flipx and a shift of 1, target column 1 reads
// source column 3. Column 0 would read column 4, which doesn't exist, so it stays '.'.
Grid derive(const Where& w, const std::vector<Grid>& done, const FrameSrc& f, int fw, int fh) {
    // done holds the grids before this one, so a frame can't copy itself or a later one, and
    // chains of copies end.
    if (f.copy >= int(done.size())) fail(w, "copy " + std::to_string(f.copy) + " refers to a frame that does not exist yet (only " + std::to_string(done.size()) + " before it)");
    const Grid& src = done[std::size_t(f.copy)];
    Grid out(std::size_t(fh), std::string(std::size_t(fw), '.'));
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            int sx = x - f.dx, sy = y - f.dy;
            if (f.flipx) sx = fw - 1 - sx;
            if (f.flipy) sy = fh - 1 - sy;
            if (sx >= 0 && sy >= 0 && sx < fw && sy < fh) out[std::size_t(y)][std::size_t(x)] = src[std::size_t(sy)][std::size_t(sx)];
        }
    return out;
}

// Resolves a list of frame sources (grids and copies) on top of existing grids.
std::vector<Grid> build_grids(std::vector<Grid> grids, const std::vector<FrameSrc>& frames, int fw, int fh) {
    // Grids are added one at a time because a copy may refer to one made earlier in this same
    // loop, a copy included.
    for (const FrameSrc& f : frames) {
        if (f.copy >= 0) grids.push_back(derive(f.at, grids, f, fw, fh));
        else grids.push_back(f.rows);
    }
    return grids;
}

// Turns characters into colours. row_lines is null for copied and borrowed grids, which have no
// rows of their own; an unknown character is then reported at the position in at. An empty grid
// gives a 0x0 image.
Image render(const Grid& g, const Palette& pal, const Where& at, const std::vector<int>* row_lines) {
    Image img(int(g.empty() ? 0 : g[0].size()), int(g.size()));
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            char c = g[std::size_t(y)][std::size_t(x)];
            auto it = pal.colours.find(c);
            if (it == pal.colours.end()) {
                Where w = at;
                if (row_lines && std::size_t(y) < row_lines->size()) w.line = (*row_lines)[std::size_t(y)];
                fail(w, std::string("character '") + c + "' (column " + std::to_string(x + 1) + ") is not in the palette");
            }
            img.at(x, y) = it->second;
        }
    return img;
}

// Enlarges src by f and lays it on a w x h canvas so that its origin (sox, soy) falls on (ox, oy).
// An opaque pixel outside the canvas is an error instead of being cut off.
Image place(const Image& src, int sox, int soy, int f, bool smooth, int w, int h, int ox, int oy, const Where& at, const std::string& what) {
    Image big = f == 1 ? src : (smooth ? Image() : enlarge_nearest(src, f));
    if (f > 1 && smooth) {
        // Doubling and tripling are the basic steps and the larger factors chain them: 6 doubles
        // first and then triples. Factors such as 5 or 8 have no chain here and fail.
        switch (f) {
            case 2: big = enlarge_smooth2(src); break;
            case 3: big = enlarge_smooth3(src); break;
            case 4: big = enlarge_smooth2(enlarge_smooth2(src)); break;
            case 6: big = enlarge_smooth3(enlarge_smooth2(src)); break;
            case 9: big = enlarge_smooth3(enlarge_smooth3(src)); break;
            default: fail(at, "smooth enlargement supports factors 2, 3, 4, 6 and 9");
        }
    }
    Image out(w, h);
    // The origin grows with the picture. With source origin (8,15), factor 3 and target origin
    // (32,60), the scaled origin is (24,45), so pixels move by (8,15).
    int offx = ox - sox * f, offy = oy - soy * f;
    for (int y = 0; y < big.h; ++y)
        for (int x = 0; x < big.w; ++x) {
            std::uint32_t c = big.at(x, y);
            // Skipped before the bounds test, so an empty margin may hang over the edge of a
            // smaller canvas.
            if (!Image::opaque(c)) continue;
            int dx = x + offx, dy = y + offy;
            if (dx < 0 || dy < 0 || dx >= w || dy >= h)
                fail(at, what + " does not fit: pixel lands at (" + std::to_string(dx) + "," + std::to_string(dy) + ") outside the " + std::to_string(w) + "x" +
                             std::to_string(h) + " frame");
            out.at(dx, dy) = c;
        }
    return out;
}

// Smallest rectangle around the opaque pixels. x1 is still -1 when there were none, and the
// default Rect returned then is recognised by its width of 0.
Rect bbox(const Image& img) {
    int x0 = img.w, y0 = img.h, x1 = -1, y1 = -1;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (Image::opaque(img.at(x, y))) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Smooth enlargement goes through place for its choice of factors. With both origins at 0 and a
// canvas exactly f times as large, no pixel can fall outside.
Image enlarge_by(const Image& img, int f, bool smooth, const Where& at) {
    if (!smooth) return enlarge_nearest(img, f);
    return place(img, 0, 0, f, true, img.w * f, img.h * f, 0, 0, at, "twin");
}

// Builds sprites on demand, with get as the entry: it makes a sprite's base before the sprite
// itself and keeps the result. The maps point into the parser's records, which must not change
// while this is in use.
struct Resolver {
    Parser& p;
    std::map<std::string, const SpriteSrc*> defs;
    // From a twin's name to the sprite that owns it and the twin line. compile fills this and defs
    // before the first get.
    std::map<std::string, std::pair<const SpriteSrc*, const TwinSrc*>> twin_of;
    // Sprites, tilesets and twins share this one set of names, as their images are written as
    // <name>.png.
    std::map<std::string, Where> taken;
    std::map<std::string, Sprite> done;
    std::map<std::string, std::vector<Grid>> grids;  // character grids of sprites that have them
    // Sprites whose resolve is still running; coming back to one of them means a circle of
    // references.
    std::set<std::string> busy;

    void claim(const std::string& name, const Where& w) {
        auto [it, fresh] = taken.emplace(name, w);
        if (!fresh) fail(w, "name '" + name + "' is already used at " + it->second.file + ":" + std::to_string(it->second.line));
    }

    // Returns the finished sprite, making it first when needed. from is the line that asked and is
    // blamed for an unknown name or a circle. References into done stay valid as it grows, since
    // std::map doesn't move its elements.
    const Sprite& get(const std::string& name, const Where& from) {
        if (auto it = done.find(name); it != done.end()) return it->second;
        // A twin is a by-product of its owner, so building the owner puts it into done.
        if (auto tw = twin_of.find(name); tw != twin_of.end()) {
            get(tw->second.first->name, from);
            return done.at(name);
        }
        auto it = defs.find(name);
        if (it == defs.end()) fail(from, "no sprite named '" + name + "'");
        const SpriteSrc& s = *it->second;
        // Entered before resolve and removed after it. If a enlarges b and b is like a, the second
        // request for a finds the name here and fails instead of recursing without end.
        if (!busy.insert(name).second) fail(from, "sprite '" + name + "' refers back to itself");
        Sprite out = resolve(s);
        busy.erase(name);
        // Twins are made while out still holds the frames; the next line moves them away.
        for (const TwinSrc& tw : s.twins) done[tw.name] = twin(out, tw);
        return done[name] = std::move(out);
    }

    Sprite twin(const Sprite& s, const TwinSrc& tw) {
        Sprite t = s;
        t.name = tw.name;
        for (Image& f : t.frames) f = enlarge_by(f, tw.factor, tw.smooth, tw.at);
        int k = tw.factor;
        t.frame_w *= k, t.frame_h *= k, t.origin_x *= k;
        // With factor 3, pixel row 15 becomes rows 45 to 47. Plain scaling puts the origin on 45;
        // feet puts it on 47, from (15 + 1) * 3 - 1.
        t.origin_y = tw.feet ? (s.origin_y + 1) * k - 1 : s.origin_y * k;
        t.mask = {s.mask.left * k, s.mask.top * k, s.mask.width * k, s.mask.height * k};
        if (t.advance) *t.advance *= k;
        return t;
    }

    // Builds one sprite in stages: frames and inherited values from the base, then this sprite's
    // own glyphs, advance and mask on top. Checks come last, so they also cover what was
    // inherited.
    Sprite resolve(const SpriteSrc& s) {
        Sprite out;
        out.name = s.name;
        std::optional<Rect> inherited_mask;
        bool inherited_precise = false;
        if (!s.enlarge.empty()) {
            const Sprite& b = get(s.enlarge, s.base_at);
            int f = s.factor;
            // Without a size or origin line, canvas and origin simply scale, which keeps the
            // picture where it was. Giving one changes the canvas around the enlarged picture.
            out.frame_w = s.size ? s.size->first : b.frame_w * f;
            out.frame_h = s.size ? s.size->second : b.frame_h * f;
            out.origin_x = s.origin ? s.origin->first : b.origin_x * f;
            out.origin_y = s.origin ? s.origin->second : b.origin_y * f;
            for (const Image& fr : b.frames)
                out.frames.push_back(place(fr, b.origin_x, b.origin_y, f, s.smooth, out.frame_w, out.frame_h, out.origin_x, out.origin_y, s.base_at,
                                           "enlarged frame of '" + b.name + "'"));
            // The same offset that place gives the pixels, so the mask stays on the figure. With
            // factor 3 and offset (8,15), a mask at 4,2 of 8x14 becomes 20,21 of 24x42.
            int offx = out.origin_x - b.origin_x * f, offy = out.origin_y - b.origin_y * f;
            inherited_mask = Rect{b.mask.left * f + offx, b.mask.top * f + offy, b.mask.width * f, b.mask.height * f};
            inherited_precise = b.precise;
            out.glyphs = b.glyphs;
            if (b.advance) out.advance = *b.advance * f;
        } else {
            std::vector<Grid> base;
            std::vector<int> no_lines;
            if (!s.like.empty()) {
                const Sprite& b = get(s.like, s.base_at);
                // Looked up after get, because resolving the base is what stores its grids. A base
                // that is itself 'like' another has grids too and may be borrowed from.
                auto g = grids.find(s.like);
                if (g == grids.end()) fail(s.base_at, "'" + s.like + "' has no character grids to borrow (it is enlarged or a twin)");
                base = g->second;
                out.frame_w = b.frame_w, out.frame_h = b.frame_h;
                out.origin_x = b.origin_x, out.origin_y = b.origin_y;
                inherited_mask = b.mask;
                inherited_precise = b.precise;
                out.glyphs = b.glyphs;
                out.advance = b.advance;
                // Borrowed grids are characters and can't be resized, so a size line here may just
                // repeat the base's size.
                if (s.size && (s.size->first != b.frame_w || s.size->second != b.frame_h))
                    fail(s.base_at, "size differs from '" + s.like + "', whose grids it borrows");
            } else {
                if (!s.size) fail(s.at, "sprite '" + s.name + "' has no size line");
                out.frame_w = s.size->first, out.frame_h = s.size->second;
            }
            if (s.origin) out.origin_x = s.origin->first, out.origin_y = s.origin->second;
            // Taken before base is moved into build_grids. It separates borrowed grids from this
            // sprite's own: with 4 borrowed, all[5] belongs to s.frames[1].
            std::size_t borrowed = base.size();
            std::vector<Grid> all = build_grids(std::move(base), s.frames, out.frame_w, out.frame_h);
            for (std::size_t i = 0; i < all.size(); ++i) {
                const FrameSrc* f = i >= borrowed ? &s.frames[i - borrowed] : nullptr;
                // A borrowed grid that uses a character missing from this palette is reported at
                // the 'like' line, since the drawing itself may be fine with its own palette.
                Where at = f ? f->at : s.base_at;
                out.frames.push_back(render(all[i], *s.palette, at, f && f->copy < 0 ? &f->row_lines : nullptr));
            }
            // Stored with copies already worked out, so a sprite that borrows them sees plain
            // grids.
            grids[s.name] = std::move(all);
        }
        if (out.frames.empty()) fail(s.at, "sprite '" + s.name + "' has no frames");
        if (s.glyphs) out.glyphs = s.glyphs;
        if (s.advance) out.advance = s.advance;
        if (out.glyphs) {
            Where gw = s.glyphs ? s.glyphs_at : s.at;
            // Frame i draws character i, so the counts must match. Inherited glyphs are checked
            // too: a sprite that is like a font and adds a frame needs a glyphs line of its own.
            if (out.glyphs->size() != out.frames.size())
                fail(gw, "glyphs names " + std::to_string(out.glyphs->size()) + " characters but the sprite has " + std::to_string(out.frames.size()) + " frames");
            std::set<char> seen;
            for (char c : *out.glyphs)
                if (!seen.insert(c).second) fail(gw, std::string("glyph '") + c + "' appears twice");
        }
        // Own mask first, then the base's, then the whole frame. A mask taken from 'like' keeps
        // the base's rectangle even where this sprite adds other frames.
        if (s.mask) {
            out.precise = s.mask->precise;
            if (s.mask->rect) out.mask = *s.mask->rect;
            else {
                out.mask = bbox(out.frames[0]);
                if (out.mask.width == 0) fail(s.mask->at, "mask precise needs pixels in frame 0");
            }
        } else if (inherited_mask) {
            out.mask = *inherited_mask;
            out.precise = inherited_precise;
        } else {
            out.mask = {0, 0, out.frame_w, out.frame_h};
        }
        const Rect& m = out.mask;
        // The mask must have an area and lie within the frame; this is also where an enlarged mask
        // is caught when a smaller canvas cuts it off.
        if (m.width < 1 || m.height < 1 || m.left < 0 || m.top < 0 || m.left + m.width > out.frame_w || m.top + m.height > out.frame_h)
            fail(s.mask ? s.mask->at : s.at, "mask " + std::to_string(m.left) + "," + std::to_string(m.top) + " " + std::to_string(m.width) + "x" +
                                                 std::to_string(m.height) + " lies outside the " + std::to_string(out.frame_w) + "x" + std::to_string(out.frame_h) + " frame");
        return out;
    }
};

}  // namespace

// Whole-number division maps a block of f x f target pixels back to one source pixel: with f = 3,
// target columns 3 to 5 read source column 1.
Image enlarge_nearest(const Image& src, int f) {
    Image out(src.w * f, src.h * f);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.at(x, y) = src.at(x / f, y / f);
    return out;
}

// Trims the frame to its opaque pixels, enlarges that part by the largest whole factor that fits
// and centres it in a square icon. Throws invalid_argument when nothing is opaque or the part is
// larger than the icon.
Image icon_of(const Image& frame, int size) {
    int left = frame.w, top = frame.h, right = -1, bottom = -1;
    for (int y = 0; y < frame.h; ++y)
        for (int x = 0; x < frame.w; ++x)
            if (Image::opaque(frame.at(x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) throw std::invalid_argument("the frame has no opaque pixel");
    // The longer side decides, so the proportions stay. A 10x14 part in a 32 pixel icon gets 32 /
    // 14 = 2 and is drawn 20x28, at (6,2).
    const int w = right - left + 1, h = bottom - top + 1, f = size / std::max(w, h);
    if (f < 1) throw std::invalid_argument("the frame's opaque part is larger than the icon");
    Image out(size, size);
    const int ox = (size - w * f) / 2, oy = (size - h * f) / 2;
    for (int y = 0; y < h * f; ++y)
        for (int x = 0; x < w * f; ++x) out.at(ox + x, oy + y) = frame.at(left + x / f, top + y / f);
    return out;
}

namespace {
// A pixel and its eight neighbours in reading order: e is the centre, b above, d left, f right and
// h below.
struct Near {
    std::uint32_t a, b, c, d, e, f, g, h, i;
};
Near around(const Image& s, int x, int y) {
    auto p = [&](int dx, int dy) {
        // Beyond the edge the nearest edge pixel is repeated, so both smooth enlargers can read
        // the border without a case of their own.
        int xx = std::clamp(x + dx, 0, s.w - 1), yy = std::clamp(y + dy, 0, s.h - 1);
        return s.at(xx, yy);
    };
    return {p(-1, -1), p(0, -1), p(1, -1), p(-1, 0), p(0, 0), p(1, 0), p(-1, 1), p(0, 1), p(1, 1)};
}
}  // namespace

// Edge-aware doubling: a corner takes its neighbours' colour where two of them agree,
// which rounds staircases instead of making them blocky.
Image enlarge_smooth2(const Image& src) {
    Image out(src.w * 2, src.h * 2);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            auto [A, B, C, D, E, F, G, H, I] = around(src, x, y);
            (void)A, (void)C, (void)G, (void)I;
            std::uint32_t e0 = E, e1 = E, e2 = E, e3 = E;
            // Where opposite neighbours agree, a line runs straight through or the area is flat,
            // and the pixel stays square. Otherwise a corner is cut: with B and D red, and E, F
            // and H transparent, just the top left quarter turns red.
            if (B != H && D != F) {
                e0 = D == B ? D : E;
                e1 = B == F ? F : E;
                e2 = D == H ? D : E;
                e3 = H == F ? F : E;
            }
            out.at(2 * x, 2 * y) = e0, out.at(2 * x + 1, 2 * y) = e1;
            out.at(2 * x, 2 * y + 1) = e2, out.at(2 * x + 1, 2 * y + 1) = e3;
        }
    return out;
}

// Tripling by the same corner rule as enlarge_smooth2, with side cells between the corners; the
// centre cell keeps the pixel's own colour.
Image enlarge_smooth3(const Image& src) {
    Image out(src.w * 3, src.h * 3);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            auto [A, B, C, D, E, F, G, H, I] = around(src, x, y);
            std::uint32_t e[9] = {E, E, E, E, E, E, E, E, E};
            if (B != H && D != F) {
                e[0] = D == B ? D : E;
                // A side cell follows a matching corner only if the pixel differs from the
                // diagonal at the side's other end. With D == B, the top cell takes B unless E
                // equals C, which would mean that E's own colour goes on that way.
                e[1] = (D == B && E != C) || (B == F && E != A) ? B : E;
                e[2] = B == F ? F : E;
                e[3] = (D == B && E != G) || (D == H && E != A) ? D : E;
                e[5] = (B == F && E != I) || (H == F && E != C) ? F : E;
                e[6] = D == H ? D : E;
                e[7] = (D == H && E != I) || (H == F && E != G) ? H : E;
                e[8] = H == F ? F : E;
            }
            // k runs through the 3x3 block in reading order: k = 5 is column 2, row 1.
            for (int k = 0; k < 9; ++k) out.at(3 * x + k % 3, 3 * y + k / 3) = e[k];
        }
    return out;
}

// Parses the sources first, then claims names, then builds. ctx is handed unchanged to the reader
// and has to stay valid until this returns.
Art compile(const std::vector<Source>& sources, IncludeReader reader, void* ctx) {
    Parser p{reader, ctx, {}, {}, {}};
    for (const Source& s : sources) p.parse(s);

    // From here p.sprites must not grow, since the resolver keeps pointers to its elements and
    // their twins.
    Resolver r{p, {}, {}, {}, {}, {}, {}};
    for (const SpriteSrc& s : p.sprites) {
        r.claim(s.name, s.at);
        r.defs[s.name] = &s;
        for (const TwinSrc& tw : s.twins) {
            r.claim(tw.name, tw.at);
            r.twin_of[tw.name] = {&s, &tw};
        }
    }
    // Tilesets are claimed before building starts, so a name clash with a sprite is reported ahead
    // of problems in the drawings.
    for (const TilesetSrc& t : p.tilesets) {
        r.claim(t.name, t.at);
        for (const TwinSrc& tw : t.twins) r.claim(tw.name, tw.at);
    }

    Art art;
    // A sprite that was already made because another refers to it is returned at once from done.
    for (const SpriteSrc& s : p.sprites) r.get(s.name, s.at);
    // done holds twins as well and is ordered by name, so the result doesn't depend on the order
    // of the sources. The sprites are moved out, so the resolver can't be asked for them
    // afterwards.
    for (auto& [name, sprite] : r.done) art.sprites.push_back(std::move(sprite));

    for (const TilesetSrc& t : p.tilesets) {
        if (!t.size) fail(t.at, "tileset '" + t.name + "' has no tilesize line");
        if (t.columns < 1) fail(t.at, "tileset '" + t.name + "' has no columns line");
        if (t.tiles.empty()) fail(t.at, "tileset '" + t.name + "' has no tiles");
        Tileset out;
        out.name = t.name;
        out.tile_w = t.size->first, out.tile_h = t.size->second;
        out.columns = t.columns;
        // Starts from no grids, so a tile copy can refer just to earlier tiles of its own tileset.
        std::vector<Grid> g = build_grids({}, t.tiles, out.tile_w, out.tile_h);
        for (std::size_t i = 0; i < g.size(); ++i) {
            const FrameSrc& f = t.tiles[i];
            out.tiles.push_back(render(g[i], *t.palette, f.at, f.copy < 0 ? &f.row_lines : nullptr));
            // Pushed for decorations too, as an empty string, to keep collision parallel to tiles.
            // A copied tile doesn't inherit the word: it must be given again.
            out.collision.push_back(f.collision);
        }
        for (const TwinSrc& tw : t.twins) {
            Tileset big = out;
            big.name = tw.name;
            big.tile_w *= tw.factor, big.tile_h *= tw.factor;
            for (Image& im : big.tiles) im = enlarge_by(im, tw.factor, tw.smooth, tw.at);
            art.tilesets.push_back(std::move(big));
        }
        art.tilesets.push_back(std::move(out));
    }
    // Twins were added ahead of their owner and tilesets in source order; sorting makes the output
    // order depend on the names alone.
    std::sort(art.tilesets.begin(), art.tilesets.end(), [](const Tileset& a, const Tileset& b) { return a.name < b.name; });
    return art;
}

namespace {
struct DirCtx {
    std::filesystem::path root;
};

// Binary mode keeps the bytes as they are. A file that can't be opened gives nullopt, which leaves
// the message to the caller, who knows the line at fault.
std::optional<std::string> slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The IncludeReader of compile_dir. rel is taken relative to the folder of the including file:
// from 'enemies/a.sprite', '../base.pal' becomes 'base.pal' under the root.
std::optional<Source> read_include(const std::string& from, const std::string& rel, void* ctx) {
    auto* c = static_cast<DirCtx*>(ctx);
    std::filesystem::path p = (std::filesystem::path(from).parent_path() / rel).lexically_normal();
    auto text = slurp(c->root / p);
    if (!text) return std::nullopt;
    // Returns the normalised path relative to the root, the same form that compile_dir uses, so
    // the include loop test can compare paths as text.
    return Source{p.generic_string(), *text};
}
}  // namespace

Art compile_dir(const std::filesystem::path& dir) {
    if (!std::filesystem::is_directory(dir)) throw ArtError(dir.string(), 0, "not a folder");
    std::vector<std::string> rels;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        auto ext = e.path().extension();
        // Files with other extensions are read just when a source includes them, so shared
        // palettes can lie in the same folders.
        if (ext == ".sprite" || ext == ".tileset") rels.push_back(std::filesystem::relative(e.path(), dir).generic_string());
    }
    // Directory iteration has no fixed order; sorting makes it repeatable which of two clashing
    // names is reported.
    std::sort(rels.begin(), rels.end());
    std::vector<Source> sources;
    for (const std::string& r : rels) {
        auto text = slurp(dir / r);
        if (!text) throw ArtError(r, 0, "cannot read file");
        sources.push_back({r, *text});
    }
    DirCtx ctx{dir};
    return compile(sources, read_include, &ctx);
}

// Lays the frames side by side in one row, so frame i starts at column i * frame_w.
Image strip(const Sprite& s) {
    Image out(s.frame_w * int(s.frames.size()), s.frame_h);
    for (std::size_t i = 0; i < s.frames.size(); ++i)
        for (int y = 0; y < s.frame_h; ++y)
            for (int x = 0; x < s.frame_w; ++x) out.at(int(i) * s.frame_w + x, y) = s.frames[i].at(x, y);
    return out;
}

// Fills the sheet row by row from the left. With 4 columns, tile 6 lands in column 2 of row 1.
Image sheet_of(const Tileset& t) {
    // Rounds up so that a last row that isn't full still gets its space: 10 tiles in 4 columns
    // need (10 + 3) / 4 = 3 rows.
    int rows = (int(t.tiles.size()) + t.columns - 1) / t.columns;
    Image out(t.columns * t.tile_w, rows * t.tile_h);
    for (std::size_t i = 0; i < t.tiles.size(); ++i) {
        int cx = int(i) % t.columns * t.tile_w, cy = int(i) / t.columns * t.tile_h;
        for (int y = 0; y < t.tile_h; ++y)
            for (int x = 0; x < t.tile_w; ++x) out.at(cx + x, cy + y) = t.tiles[i].at(x, y);
    }
    return out;
}

// One entry per sprite under its name. glyphs and advance are written when they are set, so a
// reader has to expect them to be absent.
nlohmann::json index_json(const std::vector<Sprite>& sprites) {
    nlohmann::json all = nlohmann::json::object();
    for (const Sprite& s : sprites) {
        nlohmann::json j;
        j["image"] = s.name + ".png";
        j["frame_width"] = s.frame_w;
        j["frame_height"] = s.frame_h;
        j["frames"] = s.frames.size();
        j["origin"] = {s.origin_x, s.origin_y};
        j["mask"] = {{"kind", s.precise ? "precise" : "rect"}, {"left", s.mask.left}, {"top", s.mask.top}, {"width", s.mask.width}, {"height", s.mask.height}};
        if (s.glyphs) j["glyphs"] = *s.glyphs;
        if (s.advance) j["advance"] = *s.advance;
        all[s.name] = j;
    }
    return {{"sprites", all}};
}

nlohmann::json tileset_json(const Tileset& t) {
    // Drawn here for its width and height, so that the numbers in the JSON come from the same
    // layout as the image.
    Image img = sheet_of(t);
    nlohmann::json tiles = nlohmann::json::array();
    // Tiles without a collision word get no entry. The id is the tile's index, which matches its
    // place in sheet_of, so leaving some out doesn't renumber the rest.
    for (std::size_t i = 0; i < t.collision.size(); ++i)
        if (!t.collision[i].empty())
            tiles.push_back({{"id", i}, {"properties", {{{"name", "collision"}, {"type", "string"}, {"value", t.collision[i]}}}}});
    return {{"type", "tileset"},   {"version", "1.10"},     {"name", t.name},           {"image", t.name + ".png"},
            {"imagewidth", img.w}, {"imageheight", img.h},  {"tilewidth", t.tile_w},    {"tileheight", t.tile_h},
            {"columns", t.columns}, {"tilecount", t.tiles.size()}, {"margin", 0}, {"spacing", 0}, {"tiles", tiles}};
}

}  // namespace pixelart
