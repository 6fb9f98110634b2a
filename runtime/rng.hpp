#pragma once
// The game's one source of randomness. Seeded once per run so that a replay of the same input
// reproduces every brick piece and every choice exactly, on every machine.
#include <cstdint>

namespace rt {

class Rng {
public:
    explicit Rng(std::uint64_t seed = 1) { reseed(seed); }

    void reseed(std::uint64_t seed) {
        state_ = seed ^ 0x9E3779B97F4A7C15ull;
        if (state_ == 0) state_ = 1;
        for (int i = 0; i < 4; ++i) next();
    }

    // xorshift64*: portable, unlike the standard distributions whose output differs by library.
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }

    // Uniform real in [lo, hi).
    double real(double lo, double hi) {
        const double unit = static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
        return lo + (hi - lo) * unit;
    }

    // Uniform integer in [lo, hi].
    long long integer(long long lo, long long hi) {
        const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
        return lo + static_cast<long long>(next() % span);
    }

    std::uint64_t state() const { return state_; }

private:
    std::uint64_t state_ = 1;
};

} // namespace rt
