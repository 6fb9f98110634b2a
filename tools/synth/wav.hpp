// RIFF WAV encoding of the synthesizer's output: 16-bit PCM, mono.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

std::vector<std::uint8_t> encode_wav(const std::vector<std::int16_t>& samples, int rate);

}  // namespace synth
