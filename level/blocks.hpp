#pragma once
// The blocks of a level that react to a bump from below: bricks burst into four falling pieces,
// coin blocks pay out one coin and leave a used-up block, and the bouncing blocks (the beach block
// and the used-up blocks) play a short bump animation. One class; each type's art and what a bump
// does come from its row in block_types.cpp.
//
// A block never detects the bump itself: the bumper sets `breakbrick`, and the block reacts in its
// own step handler.
#include <span>
#include <string_view>

#include "../core/bumpable.hpp"

namespace game {

enum class BlockBump {
    breaks,    // four pieces fly off and the block is gone; a shot's touch does the same
    pays_out,  // a coin effect and a used-up block take its place
    bounces,   // the bump animation, with sfx_hit unless muted
};

struct BlockSettings {
    std::string_view type;          // entity type name
    std::string_view sprite;        // image and collision mask; a bouncing block's frames are its bump
    BlockBump bump;
    std::string_view piece_type{};    // breaks: the type of its four pieces
    std::string_view piece_sprite{};  // breaks: their image, one piece per frame 0 to 3
    std::string_view used_up{};       // pays out: the block left in its place
    std::string_view coin{};          // pays out: the coin effect
};

class Block : public Bumpable {
public:
    explicit Block(const BlockSettings& row) : settings_(&row) {}

    // Animation speeds in frames of animation per game frame.
    static constexpr double coin_spin_speed = 0.2;
    static constexpr double bump_speed = 0.4;
    static constexpr double bump_last_frame = 4;  // the bump is over once this frame is reached
    // Piece throw: horizontal speeds of pieces 0 to 3 and the vertical speed range with its
    // gravity, in pixels per frame (per frame), for each scale.
    static constexpr double piece_hspeeds[4] = {-1.5, -0.5, 0.5, 1.5};
    static constexpr double piece_vspeed_min = -5, piece_vspeed_max = -2, piece_gravity = 0.2;
    static constexpr double piece_vspeed_min_hd = -15, piece_vspeed_max_hd = -6, piece_gravity_hd = 0.6;

    double mute = 0;  // 1 = the next bump animation plays without its sound

    void on_create() override;
    void on_step() override;
    void on_touch(rt::Entity& other, rt::TypeId category) override;
    void on_animation_end() override;
    void trace(rt::TraceWriter& out) const override;

    // Bursts a breakable brick into its pieces and removes it (a shot's hit calls this too).
    void break_apart();

    const BlockSettings& settings() const { return *settings_; }

private:
    void pay_out();
    void bounce();

    const BlockSettings* settings_;
};

// Every block type, one row each (block_types.cpp).
std::span<const BlockSettings> block_rows();

} // namespace game
