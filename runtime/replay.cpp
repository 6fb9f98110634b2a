/*
 * Reads, writes and plays back recorded input as runs of equal frames. read_replay takes header
 * lines until "frames", then turns each line into a count and one RawInput built from its tokens;
 * format_replay does the reverse with the same two name tables. RawInput's equality, which leaves
 * out quit and double_tap, decides what counts as one run. ReplayPlayer hands the runs back a
 * frame at a time, by reference into the replay.
 */
#include "replay.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace rt {

namespace {

// Built on the first call. Letters map to their upper-case codes, a to 65, and f1 to f12 map to
// 112 to 123. Each code has a single name here, so key_token writes the one the reader maps back.
const std::map<std::string, int>& key_names() {
    static const std::map<std::string, int> names = [] {
        std::map<std::string, int> m{{"left", key::left},   {"right", key::right}, {"up", key::up},
                                     {"down", key::down},   {"space", key::space}, {"enter", key::enter},
                                     {"backspace", key::backspace}, {"escape", key::escape}};
        for (char c = 'a'; c <= 'z'; ++c) m[std::string(1, c)] = c - 'a' + 'A';
        for (char c = '0'; c <= '9'; ++c) m[std::string(1, c)] = c;
        for (int f = 1; f <= 12; ++f) m["f" + std::to_string(f)] = 111 + f;
        return m;
    }();
    return names;
}

// Kept apart from the keys because up, down, left and right name both; the padN: prefix tells the
// reader which table to use.
const std::map<std::string, int>& pad_names() {
    static const std::map<std::string, int> names{
        {"face1", pad::face1},  {"face2", pad::face2},         {"face3", pad::face3},          {"face4", pad::face4},
        {"lb", pad::shoulder_left}, {"rb", pad::shoulder_right}, {"lt", pad::trigger_left},  {"rt", pad::trigger_right},
        {"select", pad::select}, {"start", pad::start},         {"l3", pad::stick_left},       {"r3", pad::stick_right},
        {"up", pad::dpad_up},   {"down", pad::dpad_down},       {"left", pad::dpad_left},      {"right", pad::dpad_right}};
    return names;
}

std::string key_token(int k) {
    for (const auto& [n, c] : key_names())
        if (c == k) return n;
    return "key:" + std::to_string(k);
}

std::string pad_token(int button) {
    for (const auto& [n, c] : pad_names())
        if (c == button) return n;
    return "?";
}

} // namespace

long long Replay::frame_count() const {
    long long n = 0;
    for (const Run& r : runs) n += r.count;
    return n;
}

void Replay::add_frame(const RawInput& input) {
    if (!runs.empty() && runs.back().input == input) ++runs.back().count;
    else runs.push_back({1, input});
}

const RawInput& ReplayPlayer::next() {
    if (done()) return none_;
    const Replay::Run& r = replay_.runs[run_];
    // r is bound before run_ moves on, so the last frame of a run still returns that run's input.
    // With a count of 3, the third call brings used_ to 3, steps to the next run and resets used_
    // to 0.
    if (++used_ >= r.count) {
        ++run_;
        used_ = 0;
    }
    return r.input;
}

Replay read_replay(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    Replay r;
    bool in_frames = false;
    std::string line;
    long long line_no = 0;
    long long total = 0;
    // Always throws, so code after a check can rely on what was checked.
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(path + ":" + std::to_string(line_no) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++line_no;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (!in_frames) {
            if (first == "scene") {
                if (!(words >> r.scene)) fail("scene needs a name");
            } else if (first == "hero") {
                if (!(words >> r.hero) || r.hero < 1 || r.hero > 8) fail("hero must be a number from 1 to 8");
            } else if (first == "seed") {
                if (!(words >> r.seed)) fail("seed must be a whole number");
            } else if (first == "window") {
                if (!(words >> r.window_width >> r.window_height) || r.window_width < 1 || r.window_height < 1)
                    fail("window needs a width and a height");
            } else if (first == "frames") {
                in_frames = true;
            } else {
                fail("unknown line \"" + first + "\" (expected scene, hero, seed, window or frames)");
            }
            continue;
        }
        long long count = 0;
        auto count_fault = [&] {
            fail("the number of frames must be from 1 to " + std::to_string(Replay::max_line_frames));
        };
        try {
            size_t used = 0;
            count = std::stoll(first, &used);
            // stoll stops at the first character it cannot use: 5x yields 5 with used at 1, and
            // the throw sends it to the general handler. out_of_range is caught first because
            // std::exception would match it too and give the other message.
            if (used != first.size()) throw std::invalid_argument(first);
        } catch (const std::out_of_range&) {
            count_fault();
        } catch (const std::exception&) {
            fail("a frame line starts with its number of frames, not \"" + first + "\"");
        }
        if (count < 1 || count > Replay::max_line_frames) count_fault();
        // Checked before anything is kept, so no file can ask for more than the bound.
        if (count > Replay::max_frames - total)
            fail("the replay runs past " + std::to_string(Replay::max_frames) + " frames in all");
        total += count;
        RawInput frame;
        std::string tok;
        while (words >> tok) {
            if (auto it = key_names().find(tok); it != key_names().end()) {
                frame.keys.set(static_cast<size_t>(it->second));
            } else if (tok.rfind("key:", 0) == 0) {
                // Stays -1 when stoi throws, so a missing or huge number ends in the same range
                // error.
                int k = -1;
                try {
                    k = std::stoi(tok.substr(4));
                } catch (const std::exception&) {
                }
                if (k < 0 || k >= key::count) fail("key number out of range in \"" + tok + "\"");
                frame.keys.set(static_cast<size_t>(k));
            } else if (tok.size() >= 4 && tok.rfind("pad", 0) == 0 && tok[3] >= '0' && tok[3] <= '3' &&
                       (tok.size() == 4 || tok[4] == ':')) {
                // Either form connects the pad: pad0 alone holds nothing, pad0:face1 sets bit 0.
                // This local does not hide the namespace in pad::first below, since lookup before
                // :: ignores variables.
                auto& pad = frame.pads[static_cast<size_t>(tok[3] - '0')];
                pad.connected = true;
                if (tok.size() > 4) {
                    auto it = pad_names().find(tok.substr(5));
                    if (it == pad_names().end()) fail("unknown pad button in \"" + tok + "\"");
                    pad.held.set(static_cast<size_t>(it->second - pad::first));
                }
            } else if (tok == "away") {
                frame.focus_lost = true;
            } else if (tok.rfind("touch:", 0) == 0) {
                // The n-th touch of a line is the n-th finger: the same finger on the next line
                // is still down, not a new tap.
                RawInput::Pointer p;
                p.id = static_cast<int>(frame.pointers.size());
                char comma = 0;
                std::istringstream xy(tok.substr(6));
                if (!(xy >> p.x >> comma >> p.y) || comma != ',') fail("a touch is written touch:X,Y, not \"" + tok + "\"");
                frame.pointers.push_back(p);
            } else if (tok != "-") {
                fail("unknown input \"" + tok + "\"");
            }
        }
        // Merging keeps neighbouring runs unequal: 30 frames and then 20 with nothing held become
        // one run of 50.
        if (!r.runs.empty() && r.runs.back().input == frame) r.runs.back().count += count;
        else r.runs.push_back({count, std::move(frame)});
    }
    if (r.scene.empty()) {
        line_no = 0;
        fail("names no scene");
    }
    return r;
}

// The scene is written as it stands, so it must be one word without #: the reader takes a single
// word and cuts the line at #.
std::string format_replay(const Replay& r) {
    std::ostringstream out;
    out << "# recorded input; see the replay format in the README\n";
    out << "scene " << r.scene << "\nhero " << r.hero << "\nseed " << r.seed << "\nwindow " << r.window_width << ' '
        << r.window_height << "\nframes\n";
    for (size_t i = 0; i < r.runs.size();) {
        // Neighbouring runs of the same input are written as one, as the reader would merge them.
        const RawInput& f = r.runs[i].input;
        long long count = 0;
        // The first pass compares f with itself, so i always advances and the outer loop ends. A
        // group whose counts add up to 0 writes no line.
        for (; i < r.runs.size() && r.runs[i].input == f; ++i) count += std::max(0LL, r.runs[i].count);
        std::ostringstream held;
        for (int k = 0; k < key::count; ++k)
            if (f.keys[static_cast<size_t>(k)]) held << ' ' << key_token(k);
        for (int s = 0; s < pad::slots; ++s) {
            const auto& p = f.pads[static_cast<size_t>(s)];
            if (!p.connected) continue;
            bool any = false;
            for (int b = 0; b < pad::button_count; ++b)
                if (p.held[static_cast<size_t>(b)]) {
                    held << " pad" << s << ':' << pad_token(pad::first + b);
                    any = true;
                }
            // A button token already implies the connection; without the bare form, a pad with
            // nothing held would be read back as disconnected.
            if (!any) held << " pad" << s;
        }
        for (const auto& p : f.pointers) held << " touch:" << p.x << ',' << p.y;
        if (f.focus_lost) held << " away";
        // A count of 25,000,000 becomes lines of 10,000,000, 10,000,000 and 5,000,000 with the
        // same held text, which the reader joins again.
        for (; count > 0; count -= std::min(count, Replay::max_line_frames))
            out << std::min(count, Replay::max_line_frames) << held.str() << '\n';
    }
    return out.str();
}

bool write_replay(const std::string& path, const Replay& replay, std::string& error) {
    std::ofstream out(path, std::ios::trunc);
    out << format_replay(replay);
    // After a failed open the output above does nothing and the stream stays failed, so this test
    // covers that case too.
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace rt
