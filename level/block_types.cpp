// The block types, one row each. The "hd" types differ from their twins only in art and in the
// types they spawn; physics and the coin check go by the game's scale.
#include <array>

#include "blocks.hpp"

namespace game {

namespace {

constexpr std::array rows{
    BlockSettings{.type = "brick", .sprite = "spr_brick", .bump = BlockBump::breaks, .piece_type = "brokenblock",
                  .piece_sprite = "spr_brokenbrick"},
    BlockSettings{.type = "brickhd", .sprite = "spr_brickhd", .bump = BlockBump::breaks,
                  .piece_type = "brokenblock", .piece_sprite = "spr_brokenbrickhd"},
    BlockSettings{.type = "plaza", .sprite = "spr_plaza", .bump = BlockBump::breaks,
                  .piece_type = "brokenblock_plaza", .piece_sprite = "spr_broken_plaza"},
    BlockSettings{.type = "block_snieg", .sprite = "spr_block_snieg", .bump = BlockBump::breaks,
                  .piece_type = "brokenblock_jaskinia", .piece_sprite = "spr_broken_jaskinia"},
    BlockSettings{.type = "coinblock", .sprite = "spr_coinblock", .bump = BlockBump::pays_out, .used_up = "empty",
                  .coin = "coinup"},
    BlockSettings{.type = "coinblockhd", .sprite = "spr_coinblockhd", .bump = BlockBump::pays_out,
                  .used_up = "emtpyhd", .coin = "coinuphd"},
    BlockSettings{.type = "plaza_blockhd", .sprite = "spr_plaza_blockhd", .bump = BlockBump::bounces},
    // The used-up coin blocks bounce too: their bump animation is what returns breakbrick to 0.
    BlockSettings{.type = "empty", .sprite = "spr_empty", .bump = BlockBump::bounces},
    BlockSettings{.type = "emtpyhd", .sprite = "spr_emtpyhd", .bump = BlockBump::bounces},  // sic: the type's name
};

} // namespace

std::span<const BlockSettings> block_rows() { return rows; }

} // namespace game
