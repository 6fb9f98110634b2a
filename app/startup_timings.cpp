/*
 * Measures start-up with a steady clock and reports it in milliseconds. The constructor starts the
 * clock and notes once how old the process already was; phase_done then closes one span and opens
 * the next, so calls must follow the order in which the phases run. print lists the spans and adds
 * the earlier age to the clock's own time.
 */
#include "startup_timings.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#if defined(__linux__)
#include <time.h>
#include <unistd.h>
#endif

namespace game {

namespace {

// Milliseconds since the process started, from the system's record of its start (to a clock tick,
// usually 10 ms); -1 elsewhere.
double ms_since_process_start() {
#if defined(__linux__)
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in brackets may hold spaces; the fields are counted after its end.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // The text after the bracket starts at field 3, so 19 reads leave the stream at field 22, the
    // start time in clock ticks since boot.
    for (int n = 3; n < 22 && fields >> field; ++n) {
    }
    unsigned long long start_ticks = 0;
    if (!(fields >> start_ticks)) return -1;
    timespec now{};
    // Start ticks count from boot with time asleep included, which CLOCK_MONOTONIC would leave
    // out.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    // At 100 ticks a second, a start of 12345 is 123.45 s; read at 123.50 s, the result is 50 ms.
    return (static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - static_cast<double>(start_ticks) / ticks) * 1000;
#else
    return -1;
#endif
}

} // namespace

StartupTimings::StartupTimings() : started_(Clock::now()), last_(started_), before_ms_(ms_since_process_start()) {}

void StartupTimings::phase_done(const char* name) {
    const Clock::time_point now = Clock::now();
    phases_.emplace_back(name, std::chrono::duration<double, std::milli>(now - last_).count());
    // The same reading ends one phase and begins the next, so no time falls between them.
    last_ = now;
}

void StartupTimings::print(std::FILE* out) const {
    for (const auto& [name, ms] : phases_) std::fprintf(out, "timings: %s %.1f ms\n", name.c_str(), ms);
    const double since = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    if (before_ms_ >= 0)
        std::fprintf(out, "timings: since the process started %.0f ms (%.0f ms of it before main)\n", before_ms_ + since,
                     before_ms_);
    else
        std::fprintf(out, "timings: since main began %.0f ms\n", since);
    std::fflush(out);
}

long long StartupTimings::resident_kb() {
#if defined(__linux__)
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
#endif
    return -1;
}

} // namespace game
