#include "wav.hpp"

namespace synth {

namespace {

// Written byte by byte: the format is little-endian whatever the machine is.
void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

void put_tag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> encode_wav(const std::vector<std::int16_t>& samples, int rate) {
    const std::uint32_t data_bytes = std::uint32_t(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    put(out, 36 + data_bytes, 4);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put(out, 16, 4);               // size of the format block
    put(out, 1, 2);                // PCM
    put(out, 1, 2);                // mono
    put(out, std::uint32_t(rate), 4);
    put(out, std::uint32_t(rate) * 2, 4);  // bytes per second
    put(out, 2, 2);                // bytes per sample frame
    put(out, 16, 2);               // bits per sample
    put_tag(out, "data");
    put(out, data_bytes, 4);
    for (std::int16_t s : samples) put(out, std::uint16_t(s), 2);
    return out;
}

}  // namespace synth
