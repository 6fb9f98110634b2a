// The game's sound synthesizer: turns a small text source into mono 16-bit samples.
//
// Source format (one statement a line; a `#` that begins a word starts a comment):
//
//   tempo 140            beats (quarter notes) per minute; default 120
//   meter 4              beats per bar, for bar lines and loops; default 4
//   loop 32              the piece is a loop of exactly 32 bars: every track must last exactly
//                        that long, and the file is exactly that long, so it repeats seamlessly
//   gain 0.8             master gain applied to the mix; default 1
//   instrument NAME WAVE key=value ...
//                        WAVE is square, triangle, saw, sine or noise. Keys (seconds, semitones):
//                          volume=0.5     loudness, 0 to 1
//                          duty=0.5       square: fraction of the cycle spent high (0.05 to 0.95)
//                          attack=0.002 decay=0.1 sustain=1 release=0.01
//                                         envelope; the release ends exactly at the note's end,
//                                         so notes of one track never overlap
//                          gate=1         fraction of the written length that sounds (staccato)
//                          vibrato=RATE:DEPTH   Hz : semitones;  vibdelay=SECONDS before it starts
//                          sweep=SEMITONES:SECONDS   pitch bend from each note's start (drums, zaps)
//                          arp=0,4,7      semitone offsets cycled through while the note sounds;
//                          arpspeed=0.05  seconds per step
//                          fm=RATIO:INDEX phase modulation by a sine at RATIO times the pitch,
//                                         its depth following the envelope (bells)
//                          short=1        noise: short, metallic period instead of hiss
//                        A noise note's pitch sets how fast the noise runs: high notes hiss,
//                        low notes rumble.
//   track NAME INSTRUMENT
//                        starts a track; the lines that follow (up to the next statement) are its
//                        notes, read left to right, one note at a time:
//     C4/8               note, octave, length: C D E F G A B, optional # or b, octave 0 to 9
//                        (A4 = 440 Hz). Lengths: 1 2 4 8 16 32 64 (whole ... sixty-fourth),
//                        a dot adds half (4.), t makes a triplet (8t), + joins (2+8), or
//                        seconds (0.12s). Without a length the track's previous length is used.
//     C4>G5/8            glide from C4 to G5 over the note
//     C4/8*0.6           the note at 0.6 of the instrument's volume
//     r/4                rest
//     |                  bar line: checks the track is at a bar boundary
//     [ ... ]x4          plays the enclosed notes 4 times (may nest and span lines)
//     @NAME              the following notes use instrument NAME
//
// Tracks are mixed, then a gentle high-pass removes any DC offset (a loop is filtered as it
// repeats, so its end runs into its start). A piece without `loop` lasts as long as its longest
// track plus the filter's short settling, trailing silence removed. Output is deterministic: the
// same source gives the same samples.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace synth {

inline constexpr int sample_rate = 22050;

// A fault in a source, its message already "file:line: what is wrong".
class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Wave { square, triangle, saw, sine, noise };

struct Instrument {
    std::string name;
    Wave wave = Wave::square;
    double volume = 0.5;
    double duty = 0.5;
    double attack = 0.002;   // seconds
    double decay = 0.1;      // seconds to fall (nearly) to the sustain level
    double sustain = 1.0;    // level, 0 to 1
    double release = 0.01;   // seconds
    double gate = 1.0;
    double vibrato_rate = 0;   // Hz
    double vibrato_depth = 0;  // semitones
    double vibrato_delay = 0;  // seconds
    double sweep_semitones = 0;
    double sweep_time = 0;  // seconds
    std::vector<double> arp;  // semitones
    double arp_speed = 0.05;  // seconds per step
    double fm_ratio = 0;
    double fm_index = 0;
    bool short_noise = false;
};

struct Note {
    double start = 0;   // beats
    double length = 0;  // beats
    double pitch_from = 69;  // MIDI note numbers, may be fractional
    double pitch_to = 69;
    double volume = 1;
    int instrument = 0;  // index into Song::instruments
};

struct Track {
    std::string name;
    int line = 0;
    double length = 0;  // beats
    std::vector<Note> notes;
};

struct Song {
    double tempo = 120;
    int meter = 4;
    int loop_bars = 0;  // 0: not a loop
    double gain = 1;
    std::vector<Instrument> instruments;
    std::vector<Track> tracks;

    double seconds_per_beat() const { return 60.0 / tempo; }
};

// Parses a source; `file` names it in error messages. Throws SourceError.
Song parse(const std::string& text, const std::string& file);

struct Render {
    std::vector<std::int16_t> samples;
    long clipped = 0;  // samples that had to be clamped to full scale
};

Render render(const Song& song);

}  // namespace synth
