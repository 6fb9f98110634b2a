#pragma once
// What --timings prints on stderr: how long each start-up phase took, when the first frame was
// shown, and the resident memory at exit. Kept apart from the game, which only says where each of
// its phases ends.
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace game {

class StartupTimings {
public:
    StartupTimings();
    // The phase that ran since the previous one ended (or since the clock started).
    void phase_done(const char* name);
    // Every phase so far, then the time from the process's start to now.
    void print(std::FILE* out) const;
    // The process's resident memory, in kB; -1 where the system does not tell it.
    static long long resident_kb();

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point started_, last_;
    double before_ms_ = -1;  // from the process's start to the clock's start, where known
    std::vector<std::pair<std::string, double>> phases_;
};

} // namespace game
