// synth: renders the game's sound sources (*.synth) to WAV files.
//
//   synth [--stats] <source.synth> <out.wav>
//   synth [--stats] --all <sources_dir> <out_dir>     every *.synth to <out_dir>/<name>.wav
//
// --stats prints length, peak, RMS and DC offset of each result, to check levels without listening.
// A faulty source is reported as "file:line: fault" and the exit code is 1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "synth.hpp"
#include "wav.hpp"

namespace fs = std::filesystem;

namespace {

// Samples are divided by 32768, the size of the negative limit, so the largest positive value,
// 32767, reads a hair under 0 dBFS.
void print_stats(const std::string& name, const synth::Render& r) {
    double peak = 0, sum = 0, squares = 0;
    for (std::int16_t s : r.samples) {
        double v = s / 32768.0;
        peak = std::max(peak, std::abs(v));
        sum += v;
        squares += v * v;
    }
    // Counting at least one sample keeps the divisions below defined: an empty render gives 0/1,
    // so its RMS and DC print as silence.
    double n = std::max<double>(1, double(r.samples.size()));
    // The logarithm of 0 is minus infinity, so silence is shown as -999 instead.
    auto db = [](double v) { return v > 0 ? 20 * std::log10(v) : -999.0; };
    std::printf("%-18s %7.3f s  peak %6.1f dBFS  rms %6.1f dBFS  dc %+.5f  first %6d  last %6d\n", name.c_str(),
                double(r.samples.size()) / synth::sample_rate, db(peak), db(std::sqrt(squares / n)), sum / n,
                r.samples.empty() ? 0 : r.samples.front(), r.samples.empty() ? 0 : r.samples.back());
}

// Renders one source; false (with a message on stderr) when it fails.
bool convert(const fs::path& source, const fs::path& target, bool stats) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << "synth: " << source.string() << ": cannot be read\n";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    synth::Render result;
    try {
        // The text of a SourceError already carries file and line, so only the program name is put
        // in front of it.
        result = synth::render(synth::parse(text.str(), source.string()));
    } catch (const synth::SourceError& e) {
        std::cerr << "synth: " << e.what() << "\n";
        return false;
    }
    // Clipping is only a warning: the file is still written and the result counts as a success.
    if (result.clipped > 0) {
        std::cerr << "synth: warning: " << source.string() << ": " << result.clipped
                  << " samples clipped; lower 'gain' or instrument volumes\n";
    }
    std::vector<std::uint8_t> bytes = synth::encode_wav(result.samples, synth::sample_rate);
    if (target.has_parent_path()) {
        // The error can be dropped because a missing directory makes the open below fail, and the
        // flush check then reports it.
        std::error_code ignored;
        fs::create_directories(target.parent_path(), ignored);
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing before the test pushes buffered bytes out, so a full disk shows up here. A failed
    // open is caught by the same test.
    if (!out.flush()) {
        std::cerr << "synth: " << target.string() << ": cannot be written\n";
        return false;
    }
    if (stats) print_stats(source.stem().string(), result);
    return true;
}

int usage() {
    std::cerr << "usage: synth [--stats] <source.synth> <out.wav>\n"
                 "       synth [--stats] --all <sources_dir> <out_dir>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool stats = false;
    if (!args.empty() && args[0] == "--stats") {
        stats = true;
        args.erase(args.begin());
    }
    if (args.size() == 3 && args[0] == "--all") {
        std::error_code ec;
        std::vector<fs::path> sources;
        // If the directory cannot be opened, the iterator equals the end and the loop is skipped,
        // which leaves ec to be tested after it.
        for (const auto& entry : fs::directory_iterator(args[1], ec)) {
            if (entry.path().extension() == ".synth") sources.push_back(entry.path());
        }
        if (ec) {
            std::cerr << "synth: " << args[1] << ": " << ec.message() << "\n";
            return 1;
        }
        // Directory order is unspecified; sorting makes the order of messages and statistics
        // repeatable.
        std::sort(sources.begin(), sources.end());
        bool ok = true;
        for (const fs::path& s : sources) {
            // convert stands left of && so that it still runs after an earlier failure; swapped,
            // the first bad source would stop the rest.
            ok = convert(s, fs::path(args[2]) / (s.stem().string() + ".wav"), stats) && ok;
        }
        return ok ? 0 : 1;
    }
    // A first argument that starts with "--" is an unknown or misplaced option, so it gets the
    // usage text instead of being opened as a source.
    if (args.size() == 2 && args[0].rfind("--", 0) != 0) return convert(args[0], args[1], stats) ? 0 : 1;
    return usage();
}
