#pragma once
// The hero roster: the seven heroes that share the entity type `player`, each a row of physics,
// images and collision mask. Hero 8 (`falcino`) is a type of its own and not in the roster.
namespace game {

class Player;

struct HeroRow {
    const char* label;  // as the main menu shows it
    double walksp;      // top running speed, pixels per frame
    double jumpsp;      // vertical speed of a ground jump, pixels per frame (negative = up)
    double grav;        // gravity, pixels per frame added every frame
    double animsp;      // idle animation speed, animation frames per game frame
    double jumps;       // air jumps per time in the air
    double accel;       // running acceleration, pixels per frame per frame
    const char* idle;   // images
    const char* jump;   // three frames: rising, near the top, falling
    const char* run;
    const char* dead;
    const char* mask;   // collision mask of every overlap test
};

inline constexpr int roster_size = 7;

// The row of hero `hero` (1 to 7), or nullptr for any other number.
const HeroRow* roster_row(double hero);

// Copies the row of the game state's hero onto a new hero; any other hero number leaves the
// creation defaults in place.
void playerslist(Player& p);

} // namespace game
