/*
 * Turns the text of a sound source into 16-bit samples in two stages: parse builds a Song whose
 * notes are placed in beats, and render mixes them into one buffer, filters it, applies the gain
 * and rounds. Parser only gathers the words of a track at first and plays them when the next
 * statement or the end of the text closes that track, so that repeats can walk the same words
 * again. An instrument must therefore be defined above the track that uses it, and tempo, meter
 * and loop must stand before the first track. Faults in the text leave as SourceError, with the
 * line where one applies.
 */
#include "synth.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

namespace synth {

namespace {

// Beat positions are sums of binary fractions, triplets and seconds are not: compare loosely.
constexpr double beat_tolerance = 1e-6;
// Shortest ramps that do not click.
constexpr double min_attack = 0.001;
constexpr double min_release = 0.002;
// The noise generator advances this many times per cycle of the note's pitch.
constexpr double noise_steps_per_cycle = 8;
// Low noise notes, sweeps and short decays leave a slow offset; a gentle high-pass at this
// frequency removes it, so that the game can mix many sounds without losing headroom.
constexpr double dc_cutoff_hz = 15;
// Room left after a one-shot sound for the high-pass to settle to silence.
constexpr double settle_seconds = 0.1;

// The line travels with the word because a track is played after the reading loop has moved past
// it, and faults must still point at the right place.
struct Token {
    std::string text;
    int line;
};

// Good for one run, since run moves the song out. The line_ member is what fail reports, so code
// that looks at another line must set it first.
class Parser {
public:
    Parser(const std::string& text, const std::string& file) : text_(text), file_(file) {}

    Song run() {
        std::istringstream in(text_);
        std::string raw;
        int line_no = 0;
        while (std::getline(in, raw)) {
            ++line_no;
            line_ = line_no;
            std::vector<std::string> words = split(strip_comment(raw));
            if (words.empty()) continue;
            const std::string& head = words[0];
            if (head == "tempo" || head == "meter" || head == "loop" || head == "gain" ||
                head == "instrument" || head == "track") {
                // The open track has to be played before the statement acts: finish_track works on
                // the last track in the song, and a 'track' statement is about to append a new
                // one.
                finish_track();
                line_ = line_no;  // finishing a track moved it to that track's last note
                statement(words);
            } else {
                if (!track_open_) fail("notes outside a track (start one with 'track NAME INSTRUMENT')");
                for (std::string& w : words) track_tokens_.push_back({std::move(w), line_no});
            }
        }
        // The last track has no statement after it to close it.
        finish_track();
        line_ = 0;
        if (song_.tracks.empty()) fail("no tracks");
        if (song_.loop_bars > 0) {
            // With 4 bars of 4 beats, a track must last 16 beats, rests included. render sizes a
            // loop from the bars alone, so a longer track would be cut off and a shorter one would
            // leave a gap.
            double loop_beats = double(song_.loop_bars) * song_.meter;
            for (const Track& t : song_.tracks) {
                if (std::abs(t.length - loop_beats) > beat_tolerance) {
                    line_ = t.line;
                    fail("track '" + t.name + "' lasts " + number(t.length) + " beats but the loop is " +
                         number(loop_beats) + " (" + std::to_string(song_.loop_bars) + " bars of " +
                         std::to_string(song_.meter) + ")");
                }
            }
        }
        return std::move(song_);
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        std::string where = file_;
        if (line_ > 0) where += ":" + std::to_string(line_);
        throw SourceError(where + ": " + what);
    }

    static std::string number(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

    // A '#' starts a comment only at the start of a line or after white space, so the sharp in
    // "C#4" survives.
    static std::string strip_comment(const std::string& raw) {
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
                return raw.substr(0, i);
            }
        }
        return raw;
    }

    static std::vector<std::string> split(const std::string& s) {
        std::istringstream in(s);
        std::vector<std::string> out;
        std::string w;
        while (in >> w) out.push_back(w);
        return out;
    }

    double to_number(const std::string& s, const std::string& what) const {
        double v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The end test refuses trailing text such as "12x". The finite test matters because
        // from_chars accepts "nan", which would pass both comparisons in in_range.
        if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
            fail(what + ": '" + s + "' is not a number");
        }
        return v;
    }

    double in_range(const std::string& s, const std::string& what, double lo, double hi) const {
        double v = to_number(s, what);
        if (v < lo || v > hi) fail(what + " " + s + " is outside " + number(lo) + " to " + number(hi));
        return v;
    }

    void statement(const std::vector<std::string>& w) {
        const std::string& head = w[0];
        auto expect_args = [&](size_t n, const std::string& usage) {
            if (w.size() != n + 1) fail("'" + head + "' takes " + usage);
        };
        // Tempo and meter are needed while a track is played, to turn seconds into beats and to
        // check bar lines, so a later change would leave earlier tracks measured by other values.
        // The gain is applied once to the whole mix, so it may come anywhere and the last one
        // holds.
        bool before_tracks = song_.tracks.empty();
        if (head == "tempo") {
            expect_args(1, "one number (beats per minute)");
            if (!before_tracks) fail("tempo must come before the first track");
            song_.tempo = in_range(w[1], "tempo", 10, 6000);
        } else if (head == "meter") {
            expect_args(1, "one number (beats per bar)");
            if (!before_tracks) fail("meter must come before the first track");
            song_.meter = int(in_range(w[1], "meter", 1, 16));
            // The cast drops the fraction, so 3.5 becomes 3 and no longer equals the written
            // number.
            if (song_.meter != std::stod(w[1])) fail("meter must be a whole number of beats");
        } else if (head == "loop") {
            expect_args(1, "one number (bars)");
            if (!before_tracks) fail("loop must come before the first track");
            double bars = in_range(w[1], "loop", 1, 1000);
            if (bars != std::floor(bars)) fail("loop must be a whole number of bars");
            song_.loop_bars = int(bars);
        } else if (head == "gain") {
            expect_args(1, "one number");
            song_.gain = in_range(w[1], "gain", 0, 4);
        } else if (head == "instrument") {
            instrument(w);
        } else if (head == "track") {
            expect_args(2, "a name and an instrument");
            for (const Track& t : song_.tracks) {
                if (t.name == w[1]) fail("track '" + w[1] + "' is defined twice");
            }
            Track t;
            t.name = w[1];
            t.line = line_;
            song_.tracks.push_back(std::move(t));
            track_instrument_ = instrument_index(w[2]);
            track_open_ = true;
        }
    }

    // The index stays valid for the life of the song because instruments are only ever appended.
    int instrument_index(const std::string& name) const {
        for (size_t i = 0; i < song_.instruments.size(); ++i) {
            if (song_.instruments[i].name == name) return int(i);
        }
        fail("unknown instrument '" + name + "'");
    }

    void instrument(const std::vector<std::string>& w) {
        if (w.size() < 3) fail("'instrument' takes a name, a wave and settings");
        for (const Instrument& i : song_.instruments) {
            if (i.name == w[1]) fail("instrument '" + w[1] + "' is defined twice");
        }
        Instrument ins;
        ins.name = w[1];
        static const std::map<std::string, Wave> waves = {{"square", Wave::square}, {"triangle", Wave::triangle},
                                                          {"saw", Wave::saw},       {"sine", Wave::sine},
                                                          {"noise", Wave::noise}};
        auto wave = waves.find(w[2]);
        if (wave == waves.end()) fail("unknown wave '" + w[2] + "' (square, triangle, saw, sine, noise)");
        ins.wave = wave->second;
        // Settings are applied from left to right, so a repeated key overrides the earlier one,
        // and a key that is not given leaves the instrument's default.
        for (size_t k = 3; k < w.size(); ++k) {
            size_t eq = w[k].find('=');
            if (eq == std::string::npos) fail("setting '" + w[k] + "' is not key=value");
            std::string key = w[k].substr(0, eq), value = w[k].substr(eq + 1);
            // Only a sweep may have a negative first number, so that it can fall: sweep=-12:0.2
            // slides down an octave in 0.2 s and stays there.
            auto pair = [&](double& a, double& b, double a_hi, double b_hi) {
                size_t colon = value.find(':');
                if (colon == std::string::npos) fail(key + " takes two numbers joined by ':'");
                a = in_range(value.substr(0, colon), key, key == "sweep" ? -96 : 0, a_hi);
                b = in_range(value.substr(colon + 1), key, 0, b_hi);
            };
            if (key == "volume") ins.volume = in_range(value, key, 0, 1);
            else if (key == "duty") ins.duty = in_range(value, key, 0.05, 0.95);
            else if (key == "attack") ins.attack = in_range(value, key, 0, 10);
            else if (key == "decay") ins.decay = in_range(value, key, 0, 10);
            else if (key == "sustain") ins.sustain = in_range(value, key, 0, 1);
            else if (key == "release") ins.release = in_range(value, key, 0, 10);
            else if (key == "gate") ins.gate = in_range(value, key, 0.05, 1);
            else if (key == "vibrato") pair(ins.vibrato_rate, ins.vibrato_depth, 100, 24);
            else if (key == "vibdelay") ins.vibrato_delay = in_range(value, key, 0, 10);
            else if (key == "sweep") pair(ins.sweep_semitones, ins.sweep_time, 96, 10);
            else if (key == "arpspeed") ins.arp_speed = in_range(value, key, 0.005, 10);
            else if (key == "fm") pair(ins.fm_ratio, ins.fm_index, 16, 20);
            else if (key == "short") ins.short_noise = in_range(value, key, 0, 1) != 0;
            else if (key == "arp") {
                // Clearing first makes a second arp replace the earlier list. An empty item, as in
                // "0,,7", fails in in_range because it is not a number.
                ins.arp.clear();
                std::string item;
                std::istringstream list(value);
                while (std::getline(list, item, ',')) ins.arp.push_back(in_range(item, "arp", -48, 48));
                if (ins.arp.empty()) fail("arp needs at least one offset");
            } else {
                fail("unknown setting '" + key + "'");
            }
        }
        // render_note divides by the sweep time whenever the semitones are not 0.
        if (ins.sweep_semitones != 0 && ins.sweep_time <= 0) fail("sweep needs a time above 0");
        song_.instruments.push_back(std::move(ins));
    }

    // "C#4" -> MIDI 61. Returns nothing when the text is not a note name.
    static std::optional<double> pitch(const std::string& s) {
        static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return std::nullopt;
        int semitone = steps[s[0] - 'A'];
        size_t i = 1;
        if (s[i] == '#') ++semitone, ++i;
        else if (s[i] == 'b') --semitone, ++i;
        // Exactly one octave digit must be left, which refuses "C#" as well as "C4x" and limits
        // octaves to 0 through 9.
        if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
        // An accidental may cross the octave: Cb4 is (4 + 1) * 12 - 1 = 59, the same as B3.
        return double((s[i] - '0' + 1) * 12 + semitone);
    }

    double length(const std::string& s) const {
        // Parts joined by '+' add up: "4+8" is 1 + 0.5 = 1.5 beats. A part in seconds is divided
        // by the length of a beat, so 0.1s is 0.2 beats when a beat lasts half a second.
        double beats = 0;
        std::string part;
        std::istringstream parts(s);
        while (std::getline(parts, part, '+')) {
            if (part.empty()) fail("empty length in '" + s + "'");
            if (part.back() == 's') {
                beats += in_range(part.substr(0, part.size() - 1), "length", 0.001, 600) / song_.seconds_per_beat();
                continue;
            }
            size_t digits = 0;
            while (digits < part.size() && std::isdigit(static_cast<unsigned char>(part[digits]))) ++digits;
            int value = digits ? std::stoi(part.substr(0, digits)) : 0;
            if (value != 1 && value != 2 && value != 4 && value != 8 && value != 16 && value != 32 && value != 64) {
                fail("length '" + part + "' is not 1, 2, 4, 8, 16, 32, 64 or seconds like 0.1s");
            }
            // Each dot adds half of the previous addition: "4." is 1.5 beats and "4.." is 1.75. A
            // 't' scales the pending addition too, so "8.t" and "8t." both give 0.5.
            double one = 4.0 / value, add = one;
            for (size_t i = digits; i < part.size(); ++i) {
                if (part[i] == '.') add /= 2, one += add;
                else if (part[i] == 't') one *= 2.0 / 3.0, add *= 2.0 / 3.0;
                else fail("length '" + part + "' has a stray '" + part[i] + "'");
            }
            beats += one;
        }
        return beats;
    }

    // Plays tokens [begin, end) once, appending notes; repeats recurse.
    void play(size_t begin, size_t end, Track& track, int& instrument, double& last_length) {
        // The instrument and last length are references, so a change inside a repeat carries into
        // its next pass and stays in force after the bracket.
        for (size_t i = begin; i < end; ++i) {
            const Token& tok = track_tokens_[i];
            line_ = tok.line;
            const std::string& s = tok.text;
            if (s == "|") {
                // A bar line adds nothing; it checks that a whole number of bars has been played.
                // In 4 beats per bar, a line after 7 beats gives 1.75 and is reported as bar 2,
                // beat 4.
                double bar = track.length / song_.meter;
                if (std::abs(bar - std::round(bar)) > beat_tolerance) {
                    int whole = int(std::floor(bar + beat_tolerance));
                    fail("bar line in track '" + track.name + "' falls inside bar " + std::to_string(whole + 1) +
                         ", at beat " + number(track.length - whole * song_.meter + 1) + " (bars have " +
                         std::to_string(song_.meter) + " beats)");
                }
            } else if (s == "[") {
                // Counting depth finds the bracket that belongs to this one; inner repeats are
                // left to the recursive call.
                int depth = 1;
                size_t close = i + 1;
                for (; close < end; ++close) {
                    const std::string& c = track_tokens_[close].text;
                    if (c == "[") ++depth;
                    else if (c.rfind("]", 0) == 0 && --depth == 0) break;
                }
                if (close >= end) fail("'[' is never closed with ']xN'");
                const std::string& c = track_tokens_[close].text;
                if (c.size() < 3 || c[1] != 'x') {
                    line_ = track_tokens_[close].line;
                    fail("'" + c + "' should be ']x' and a count, like ]x4");
                }
                line_ = track_tokens_[close].line;
                double times = in_range(c.substr(2), "repeat count", 1, 1000);
                if (times != std::floor(times)) fail("repeat count " + c.substr(2) + " is not a whole number");
                // The range excludes both brackets, and nested counts multiply. Setting i to the
                // closing bracket afterwards lets the loop step past it, so a ']' met by this loop
                // is a stray one.
                for (int k = 0; k < int(times); ++k) play(i + 1, close, track, instrument, last_length);
                i = close;
            } else if (s[0] == ']') {
                fail("']' without a matching '['");
            } else if (s[0] == '@') {
                instrument = instrument_index(s.substr(1));
            } else {
                note(s, track, instrument, last_length);
            }
        }
    }

    void note(const std::string& s, Track& track, int instrument, double& last_length) {
        // The suffixes are cut from the right, volume before length. "C4>G4/8*0.5" gives volume
        // 0.5, then half a beat, then a glide from 60 to 67; cutting the length first would hand
        // "8*0.5" to length, which refuses it.
        std::string body = s;
        double volume = 1;
        if (size_t star = body.find('*'); star != std::string::npos) {
            volume = in_range(body.substr(star + 1), "note volume", 0, 4);
            body.resize(star);
        }
        double len = last_length;
        if (size_t slash = body.find('/'); slash != std::string::npos) {
            len = length(body.substr(slash + 1));
            body.resize(slash);
        }
        // The length carries over to the next note or rest, and a rest sets it too. The volume
        // does not carry over.
        last_length = len;
        if (body == "r") {
            track.length += len;
            return;
        }
        // Without a '>' both ends are the same pitch, so render_note's glide stands still.
        std::string from = body, to = body;
        if (size_t arrow = body.find('>'); arrow != std::string::npos) {
            from = body.substr(0, arrow);
            to = body.substr(arrow + 1);
        }
        auto p0 = pitch(from), p1 = pitch(to);
        if (!p0) fail("'" + from + "' is not a note (like C4, F#3, Bb5) or a rest (r)");
        if (!p1) fail("'" + to + "' is not a note (like C4, F#3, Bb5)");
        track.notes.push_back({track.length, len, *p0, *p1, volume, instrument});
        track.length += len;
    }

    void finish_track() {
        // Doing nothing when no track is open lets run call this before each statement and at the
        // end.
        if (!track_open_) return;
        track_open_ = false;
        Track& track = song_.tracks.back();
        int instrument = track_instrument_;
        // A track starts with a length of one beat, whatever the track before it ended with.
        double last_length = 1;
        play(0, track_tokens_.size(), track, instrument, last_length);
        // Rests alone do not count as notes. The line goes back to the 'track' statement, since
        // playing has moved it.
        if (track.notes.empty()) {
            line_ = track.line;
            fail("track '" + track.name + "' has no notes");
        }
        track_tokens_.clear();
    }

    // Both strings are held by reference and must outlive the parser.
    const std::string& text_;
    const std::string& file_;
    Song song_;
    int line_ = 0;
    bool track_open_ = false;
    int track_instrument_ = 0;
    std::vector<Token> track_tokens_;
};

// Band-limited step correction, so square and saw edges do not alias into hiss.
double poly_blep(double t, double dt) {
    // t is the phase from 0 to 1 with the edge at 0, and dt is the phase step per sample; the
    // result is 0 beyond one sample either side of the edge. It nears 1 just before the edge and
    // is -1 on it, so a jump from -1 to 1 passes through 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double frequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

void render_note(const Note& note, const Instrument& ins, double spb, std::vector<double>& mix) {
    const double rate = sample_rate;
    // Start and end are rounded separately and subtracted, so adjoining notes meet without gap or
    // overlap. At 100.5 samples per beat, two one-beat notes start at 0 and 101 and get 101 and
    // 100 samples.
    long first = std::lround(note.start * spb);
    long written = std::lround((note.start + note.length) * spb) - first;
    // The gate shortens the sound but not the note's place in the track. At least one sample is
    // kept so that dur, a divisor below, is above 0.
    long count = std::max(1L, std::lround(written * ins.gate));
    const double dur = count / rate;
    double attack = std::max(ins.attack, min_attack), release = std::max(ins.release, min_release);
    // Ramps that do not fit shrink in proportion: 1 ms and 3 ms in a 2 ms note become 0.5 and 1.5
    // ms.
    if (attack + release > dur) {
        double scale = dur / (attack + release);
        attack *= scale;
        release *= scale;
    }
    const double decay = std::max(ins.decay, 0.001);
    auto held = [&](double t) {  // envelope before the release
        if (t < attack) return t / attack;
        return ins.sustain + (1 - ins.sustain) * std::exp(-(t - attack) * 4.6 / decay);  // 1% left at `decay`
    };
    const double release_start = dur - release;
    // The release falls from whatever level the envelope has reached by then, so a note cut off in
    // mid-decay does not jump.
    const double release_level = held(release_start);

    double phase = 0, mod_phase = 0, noise_clock = 0, noise_out = 1;
    // The register must not start at 0, because its feedback would then stay 0 and the noise would
    // never change.
    unsigned lfsr = 1;
    const double two_pi = 2 * std::numbers::pi;
    for (long n = 0; n < count && first + n < long(mix.size()); ++n) {
        double t = n / rate;
        double env = t < release_start ? held(t) : release_level * (dur - t) / release;

        // Glide, sweep, arpeggio and vibrato all add up in semitones before the one conversion to
        // a frequency, so an offset is the same interval at any pitch.
        double midi = note.pitch_from + (note.pitch_to - note.pitch_from) * (t / dur);
        if (ins.sweep_semitones != 0) midi += ins.sweep_semitones * std::min(t / ins.sweep_time, 1.0);
        // With offsets 0, 4, 7 and a speed of 0.05 s, t = 0.12 falls in step 2 and adds 7; the
        // list then starts over.
        if (!ins.arp.empty()) midi += ins.arp[size_t(t / ins.arp_speed) % ins.arp.size()];
        if (ins.vibrato_depth > 0 && t > ins.vibrato_delay) {
            midi += ins.vibrato_depth * std::sin(two_pi * ins.vibrato_rate * (t - ins.vibrato_delay));
        }
        double freq = frequency(midi);
        // Staying below 0.5 keeps the two zones of poly_blep from overlapping. The phase itself
        // still advances by the full frequency.
        double dt = std::min(freq / rate, 0.45);

        double p = phase;
        if (ins.fm_index > 0) {
            // The depth follows the envelope, so the tone gets plainer as the note fades. Dividing
            // by two pi turns radians into cycles, and the wrap below brings negative phases back
            // into 0 to 1.
            p += ins.fm_index * env * std::sin(two_pi * mod_phase) / two_pi;
            p -= std::floor(p);
            mod_phase += freq * ins.fm_ratio / rate;
            mod_phase -= std::floor(mod_phase);
        }
        double v = 0;
        switch (ins.wave) {
        case Wave::square: {
            v = p < ins.duty ? 1 : -1;
            v += poly_blep(p, dt);
            // Shifting the phase puts the falling edge, at p = duty, on 0 where poly_blep expects
            // it; the correction is subtracted because this edge goes down.
            double q = p + 1 - ins.duty;
            v -= poly_blep(q - std::floor(q), dt);
            // At duty 0.25 the average is 0.25 - 0.75 = -0.5; taking it away leaves 0 but lifts
            // the top of the wave to 1.5.
            v -= 2 * ins.duty - 1;  // remove the pulse's own offset, so narrow duties add no DC
            break;
        }
        case Wave::triangle: {
            // The quarter-cycle shift starts the wave at 0, with the peak at p = 0.25 and the
            // trough at 0.75. It has no jumps, so it needs no step correction.
            double q = p + 0.25;
            v = 1 - 4 * std::abs(q - std::floor(q) - 0.5);
            break;
        }
        case Wave::saw: v = 2 * p - 1 - poly_blep(p, dt); break;
        case Wave::sine: v = std::sin(two_pi * p); break;
        case Wave::noise: {
            noise_clock += freq * noise_steps_per_cycle / rate;
            // A high note can need more than one step per sample, hence a loop rather than a
            // single test.
            while (noise_clock >= 1) {
                noise_clock -= 1;
                // A 15-bit shift register: the new bit enters at bit 14. Taking the second tap
                // from bit 6 instead of bit 1 makes the pattern repeat much sooner, which is heard
                // as a buzz with a pitch.
                unsigned feedback = (lfsr ^ (lfsr >> (ins.short_noise ? 6 : 1))) & 1u;
                lfsr = (lfsr >> 1) | (feedback << 14);
                noise_out = (lfsr & 1u) ? 1 : -1;
            }
            v = noise_out;
            break;
        }
        }
        phase += freq / rate;
        phase -= std::floor(phase);
        mix[size_t(first + n)] += v * env * ins.volume * note.volume;
    }
}

}  // namespace

Song parse(const std::string& text, const std::string& file) { return Parser(text, file).run(); }

Render render(const Song& song) {
    const double spb = sample_rate * song.seconds_per_beat();
    double beats = 0;
    if (song.loop_bars > 0) {
        beats = double(song.loop_bars) * song.meter;
    } else {
        for (const Track& t : song.tracks) beats = std::max(beats, t.length);
    }
    const bool loop = song.loop_bars > 0;
    size_t length = size_t(std::lround(beats * spb));
    // A loop gets no tail, since extra samples would delay its restart.
    std::vector<double> mix(length + (loop ? 0 : size_t(settle_seconds * sample_rate)), 0.0);
    for (const Track& t : song.tracks) {
        for (const Note& n : t.notes) render_note(n, song.instruments[size_t(n.instrument)], spb, mix);
    }

    // A loop is filtered as it will be heard, after a pass of itself, so its end runs into its start.
    const double r = 1 - 2 * std::numbers::pi * dc_cutoff_hz / sample_rate;
    double x_prev = 0, y_prev = 0;
    // A loop runs through the filter twice: pass 0 only brings x_prev and y_prev to the state at
    // the loop's end, and pass 1 writes. A one-shot starts at pass 1, from silence.
    for (int pass = loop ? 0 : 1; pass < 2; ++pass) {
        for (double& v : mix) {
            double y = v - x_prev + r * y_prev;
            // The input has to be saved before v is overwritten, as the next step needs the
            // unfiltered value.
            x_prev = v;
            y_prev = y;
            if (pass == 1) v = y;
        }
    }
    Render out;
    out.samples.reserve(mix.size());
    for (double v : mix) {
        v *= song.gain;
        if (std::abs(v) > 1) {
            ++out.clipped;
            v = std::clamp(v, -1.0, 1.0);
        }
        // After the clamp, 1 and -1 become 32767 and -32767, so the cast cannot overflow.
        out.samples.push_back(std::int16_t(std::lround(v * 32767)));
    }
    // Trailing zeros are cut from a one-shot only, and a silent one ends up empty. A loop keeps
    // them because its length sets the timing of the repeat.
    if (!loop) {
        while (!out.samples.empty() && out.samples.back() == 0) out.samples.pop_back();
    }
    return out;
}

}  // namespace synth
