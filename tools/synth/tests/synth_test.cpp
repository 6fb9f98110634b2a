// The synthesizer's guarantees (pitch, timing, errors, file format) and the game's sound assets.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "synth.hpp"
#include "wav.hpp"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes untouched, which the WAV comparisons rely on. A file that can't be
// opened gives an empty string, not an error.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream closes on return, so the tool or SDL can read the
// finished file straight afterwards.
void write_text(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A SourceError from parse isn't caught here, so a test with a faulty source fails with the
// parser's message.
synth::Render render_text(const std::string& text) { return synth::render(synth::parse(text, "test.synth")); }

// Runs the tool; returns its exit code, with stderr in `err`.
int run_tool(const std::string& args, std::string& err) {
    // Each run overwrites the same file, so err holds the output of the latest run only.
    fs::path err_file = fs::path(testing::TempDir()) / "synth_stderr.txt";
    // The tool's own path and the stderr path are quoted here; callers must quote the paths they
    // put in args.
    std::string cmd = std::string("\"") + SYNTH_EXE + "\" " + args + " 2>\"" + err_file.string() + "\"";
    int status = std::system(cmd.c_str());
    err = read_text(err_file);
    // std::system returns a wait status, so the exit code has to be unpacked. A tool killed by a
    // signal gives -1, which can't be mistaken for an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Frequency from rising zero crossings between two times (seconds).
double measured_hz(const std::vector<std::int16_t>& s, double from, double to) {
    // The end of the window is clamped to the samples, the start isn't, so from must lie inside
    // the sound.
    size_t a = size_t(from * synth::sample_rate), b = std::min(s.size(), size_t(to * synth::sample_rate));
    int crossings = 0;
    // Counts one crossing per cycle, so the wave must rise through zero just once a cycle.
    // Starting at a + 1 keeps s[i - 1] inside the window. Whole crossings limit the precision: a
    // 0.8 s window resolves 1.25 Hz, a 0.1 s window 10 Hz.
    for (size_t i = a + 1; i < b; ++i) crossings += (s[i - 1] < 0 && s[i] >= 0);
    return crossings / (double(b - a) / synth::sample_rate);
}

struct PitchCase {
    const char* what;
    const char* notes;  // one second: tempo 60, a quarter note
    const char* instrument;
    // The window leaves out the attack and release, or, for a moving pitch, picks the stretch
    // where it is known.
    double from, to;  // window, seconds
    double hz;
};

class Pitch : public testing::TestWithParam<PitchCase> {};

TEST_P(Pitch, MatchesTheNoteName) {
    const PitchCase& c = GetParam();
    // At tempo 60 a quarter note lasts one second, so the window's seconds are also fractions of
    // the note.
    std::string text = std::string("tempo 60\ninstrument i ") + c.instrument + "\ntrack t i\n" + c.notes + "\n";
    synth::Render r = render_text(text);
    // One percent is far less than a semitone (about 6%), so a neighbouring note fails.
    EXPECT_NEAR(measured_hz(r.samples, c.from, c.to), c.hz, c.hz * 0.01) << c.what;
}

// The glide moves evenly in semitones, not in hertz: halfway from 440 to 880 is 440 * sqrt(2) =
// 622.25, where a straight line in hertz would give 660. Its 0.1 s window counts 62 crossings,
// read as 620 Hz and within the 6.2 Hz allowed. The arpeggio has a single offset of 12, so it
// sounds an octave up throughout.
INSTANTIATE_TEST_SUITE_P(
    Notes, Pitch,
    testing::Values(PitchCase{"concert A", "A4/4", "square", 0.1, 0.9, 440.0},
                    PitchCase{"middle C, triangle", "C4/4", "triangle", 0.1, 0.9, 261.63},
                    PitchCase{"sharp", "C#5/4", "saw", 0.1, 0.9, 554.37},
                    PitchCase{"flat, low octave", "Bb2/4", "square duty=0.25", 0.1, 0.9, 116.54},
                    PitchCase{"glide halfway up an octave", "A4>A5/4", "square", 0.45, 0.55, 622.25},
                    PitchCase{"sweep holds after its time", "A4/4", "sine sweep=12:0.1", 0.2, 0.9, 880.0},
                    PitchCase{"arpeggio steps", "A4/4", "square arp=12 arpspeed=0.5", 0.1, 0.9, 880.0}));

// Largest magnitude in samples [from, to).
int peak(const std::vector<std::int16_t>& s, size_t from, size_t to) {
    // Samples are widened to int before abs, so -32768 becomes 32768 without overflow. An empty
    // range gives 0; to must not pass the end of s.
    int p = 0;
    for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(int(s[i])));
    return p;
}

TEST(Timing, NotesSitOnTheirBeatsAndCloseBeforeTheirEnd) {
    // 120 bpm: a beat is 11025 samples; the loop is exactly one bar.
    synth::Render r = render_text("loop 1\ninstrument i square volume=1\ntrack t i\nr/4 A4/4 r/2 |\n");
    // Stops the test on a wrong length, since the checks below index up to these positions.
    ASSERT_EQ(r.samples.size(), 4u * 11025);
    // The first quarter rest fills beat one, so the note starts at sample 11025 and ends at 22050.
    const size_t on = 11025, off = 2 * 11025;
    EXPECT_LT(peak(r.samples, 0, on), 20);  // only the high-pass filter's settling
    EXPECT_GT(peak(r.samples, on, on + 20), 5000);
    // The default release of 0.01 s is about 220 samples, so this window lies within the fade and
    // shows that the note is still sounding there.
    EXPECT_GT(peak(r.samples, off - 100, off - 20), 5000);
    // The high-pass leaves a small decaying tail after the note, hence a looser limit than before
    // it.
    EXPECT_LT(peak(r.samples, off + 5, r.samples.size()), 300);
}

TEST(Timing, RepeatsAndBarLinesAddUp) {
    // In 3/4 the outer brackets hold 1 + 2 * 0.5 + 1 = 3 beats, one bar, played twice. The dotted
    // half and the last bar add 3 each, giving 12 beats, the 4 bars the loop demands.
    synth::Song song = synth::parse(
        "meter 3\nloop 4\ninstrument i triangle\ntrack t i\n[ C4/4 [ E4/8 ]x2 G4/4 | ]x2\nC4/2. | A3/4 r/2 |\n",
        "t.synth");
    ASSERT_EQ(song.tracks.size(), 1u);
    // Four notes a pass make 8, plus C4 and A3; rests advance the time but aren't stored as notes.
    EXPECT_EQ(song.tracks[0].notes.size(), 10u);
    EXPECT_DOUBLE_EQ(song.tracks[0].length, 12.0);
}

struct ErrorCase {
    const char* source;
    int line;
    const char* message;
};

class Errors : public testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, NameTheLineAndTheFault) {
    const ErrorCase& c = GetParam();
    try {
        synth::parse(c.source, "bad.synth");
        // Reached only if parse returned normally, which is itself the failure.
        FAIL() << "accepted: " << c.source;
    } catch (const synth::SourceError& e) {
        std::string msg = e.what();
        std::string where = "bad.synth:" + std::to_string(c.line) + ": ";
        // rfind from position 0 can match only at the start, so this checks that the message
        // begins with the file and line.
        EXPECT_EQ(msg.rfind(where, 0), 0u) << msg;
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, Errors,
    testing::Values(
        ErrorCase{"instrument i square\ntrack t i\nC4/4 H4/4\n", 3, "'H4' is not a note"},
        ErrorCase{"instrument i square\ntrack t i\nC4/4\n@lead C4/4\n", 4, "unknown instrument 'lead'"},
        ErrorCase{"instrument i square\ntrack t j\n", 2, "unknown instrument 'j'"},
        ErrorCase{"instrument i square\ntrack t i\nC4/4 C4/8 | C4/4\n", 3, "falls inside bar 1, at beat 2.5"},
        ErrorCase{"loop 2\ninstrument i square\ntrack a i\nC4/1 C4/1\ntrack b i\nC4/1 C4/2 C4/8.\n", 5,
                  "track 'b' lasts 6.75 beats but the loop is 8"},
        ErrorCase{"instrument i square duty=1.5\n", 1, "duty 1.5 is outside"},
        ErrorCase{"instrument i square\ntrack t i\n[ C4/4 E4/4\n", 3, "never closed"},
        ErrorCase{"instrument i square\ntrack t i\nC4/3\n", 3, "length '3'"},
        ErrorCase{"instrument i organ\n", 1, "unknown wave 'organ'"},
        ErrorCase{"instrument i square\ntempo fast\n", 2, "'fast' is not a number"},
        ErrorCase{"C4/4\n", 1, "notes outside a track"},
        ErrorCase{"instrument i square\ntrack t i\nC4/4\ntempo 90\n", 4, "tempo must come before"}));

TEST(Tool, ReportsAFaultyFileByNameAndLineWithExitCode1) {
    fs::path dir = fs::path(testing::TempDir()) / "synth_bad";
    fs::create_directories(dir);
    write_text(dir / "broken.synth", "instrument i square\ntrack t i\nC4/4 Q9\n");
    std::string err;
    EXPECT_EQ(run_tool("\"" + (dir / "broken.synth").string() + "\" \"" + (dir / "broken.wav").string() + "\"", err),
              1);
    // Searched for anywhere in the output, because the tool is given the full path and the
    // directory varies.
    EXPECT_NE(err.find("broken.synth:3: 'Q9' is not a note"), std::string::npos) << err;
}

TEST(Tool, WritesWhatTheLibraryRendersTheSameEveryTime) {
    fs::path dir = fs::path(testing::TempDir()) / "synth_twice";
    fs::create_directories(dir);
    fs::path source = fs::path(SOUND_SOURCE_DIR) / "sfx_break.synth";  // uses noise, the likeliest to vary
    std::string err;
    // Converts the whole directory, while the next run converts one file, so the two ways through
    // the tool can be compared.
    ASSERT_EQ(run_tool("--all \"" + std::string(SOUND_SOURCE_DIR) + "\" \"" + (dir / "a").string() + "\"", err), 0)
        << err;
    ASSERT_EQ(run_tool("\"" + source.string() + "\" \"" + (dir / "b.wav").string() + "\"", err), 0) << err;
    std::string a = read_text(dir / "a" / "sfx_break.wav"), b = read_text(dir / "b.wav");
    synth::Render r = synth::render(synth::parse(read_text(source), source.string()));
    std::vector<std::uint8_t> expected = synth::encode_wav(r.samples, synth::sample_rate);
    EXPECT_EQ(a, b);
    // Compares with a render made in this process. It also rules out two unreadable files passing
    // as equal, since the expected bytes include a header.
    EXPECT_EQ(a, std::string(expected.begin(), expected.end()));
}

// Reads from the highest byte down: 0x22, 0x56 gives 0x56, then 0x5622 = 22050. At most 4 bytes
// fit, and they must lie inside b.
std::uint32_t le(const std::vector<std::uint8_t>& b, size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + size_t(i)];
    return v;
}

TEST(Wav, HeaderDescribesMono16BitPcmAndSdlLoadsIt) {
    std::vector<std::int16_t> samples = {0, 1000, -1000, 32767, -32768, 7};
    std::vector<std::uint8_t> w = synth::encode_wav(samples, synth::sample_rate);
    ASSERT_EQ(w.size(), 44 + 2 * samples.size());
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    // The RIFF size leaves out the tag and the size field itself: 56 - 8 = 48 here.
    EXPECT_EQ(le(w, 4, 4), w.size() - 8);
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le(w, 16, 4), 16u);
    EXPECT_EQ(le(w, 20, 2), 1u);  // PCM
    EXPECT_EQ(le(w, 22, 2), 1u);  // mono
    EXPECT_EQ(le(w, 24, 4), std::uint32_t(synth::sample_rate));
    EXPECT_EQ(le(w, 28, 4), std::uint32_t(synth::sample_rate) * 2);
    EXPECT_EQ(le(w, 32, 2), 2u);
    EXPECT_EQ(le(w, 34, 2), 16u);
    EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
    EXPECT_EQ(le(w, 40, 4), 2 * samples.size());
    // The fifth sample reads as 0x8000; the cast restores its sign.
    EXPECT_EQ(std::int16_t(le(w, 44 + 2 * 4, 2)), -32768);

    fs::path file = fs::path(testing::TempDir()) / "synth_header.wav";
    write_text(file, std::string(w.begin(), w.end()));
    SDL_AudioSpec loaded;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // SDL allocates the buffer, which SDL_FreeWAV must release.
    ASSERT_NE(SDL_LoadWAV(file.string().c_str(), &loaded, &buffer, &length), nullptr) << SDL_GetError();
    EXPECT_EQ(loaded.freq, synth::sample_rate);
    EXPECT_EQ(loaded.format, AUDIO_S16LSB);
    EXPECT_EQ(loaded.channels, 1);
    EXPECT_EQ(length, 2 * samples.size());
    SDL_FreeWAV(buffer);

    // Must precede SDL_Init, which chooses the audio driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(synth::sample_rate, AUDIO_S16LSB, 1, 512), 0) << Mix_GetError();
    // The mixer converts the sound to the opened device's format, so the device has to be open
    // first.
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    // EXPECT rather than ASSERT, so a failed load still reaches the clean-up below.
    EXPECT_NE(chunk, nullptr) << Mix_GetError();
    if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_Quit();
}

// The sounds the game plays, by name.
const char* const effects[] = {"sfx_jump",   "sfx_doublejump", "sfx_coin",  "sfx_damage",
                               "sfx_death",  "sfx_spring",     "sfx_laser", "sfx_charged",
                               "sfx_break",  "sfx_hit",        "sfx_beep",  "sfx_1up"};
// Each name is both a test parameter and the file name, without extension, that load_asset opens.
const char* const music[] = {"snd_muzyka_zima",  "snd_muzyka",          "snd_muzyka_menu",     "snd_muzyka_cukier",
                             "snd_muzyka_plaza", "snd_muzyka_jaskinia", "snd_muzyka_wild_west"};

// All three are fractions of full scale.
struct Level {
    double peak = 0, rms = 0, dc = 0;
};

// During the loop rms and dc hold running sums; they become averages only after it. s must not be
// empty, or both divide zero by zero.
Level level(const std::vector<std::int16_t>& s) {
    Level l;
    for (std::int16_t v : s) {
        double x = v / 32768.0;
        l.peak = std::max(l.peak, std::abs(x));
        l.rms += x * x;
        l.dc += x;
    }
    l.rms = std::sqrt(l.rms / double(s.size()));
    l.dc /= double(s.size());
    return l;
}

synth::Song load_asset(const std::string& name) {
    fs::path p = fs::path(SOUND_SOURCE_DIR) / (name + ".synth");
    // ASSERT needs a function returning void, so a missing file is recorded here and parsing goes
    // on with empty text.
    EXPECT_TRUE(fs::exists(p)) << p;
    return synth::parse(read_text(p), p.string());
}

class Effect : public testing::TestWithParam<const char*> {};

TEST_P(Effect, IsShortAudibleAndClean) {
    synth::Song song = load_asset(GetParam());
    synth::Render r = synth::render(song);
    double seconds = double(r.samples.size()) / synth::sample_rate;
    Level l = level(r.samples);
    EXPECT_EQ(song.loop_bars, 0);
    EXPECT_GE(seconds, 0.05);
    EXPECT_LE(seconds, 0.8);
    EXPECT_EQ(r.clipped, 0);
    EXPECT_LT(l.peak, 0.99);
    EXPECT_GT(l.rms, 0.05);
    EXPECT_LT(std::abs(l.dc), 0.01);
    // 300 is under 1% of full scale.
    EXPECT_LT(std::abs(r.samples.back()), 300);  // fades out rather than stopping with a click
}

INSTANTIATE_TEST_SUITE_P(Game, Effect, testing::ValuesIn(effects));

class Music : public testing::TestWithParam<const char*> {};

TEST_P(Music, LoopsSeamlesslyForExactlyItsBars) {
    synth::Song song = load_asset(GetParam());
    ASSERT_GT(song.loop_bars, 0);
    synth::Render r = synth::render(song);
    double bars_length = song.loop_bars * song.meter * song.seconds_per_beat() * synth::sample_rate;
    // The product isn't rounded, so the tempo and bar count of a piece must give a whole number of
    // samples. At 120 bpm, for example, a beat is exactly 11025.
    EXPECT_EQ(double(r.samples.size()), bars_length);
    double seconds = double(r.samples.size()) / synth::sample_rate;
    EXPECT_GE(seconds, 40);
    EXPECT_LE(seconds, 90);
    Level l = level(r.samples);
    EXPECT_EQ(r.clipped, 0);
    EXPECT_LT(l.peak, 0.99);
    EXPECT_GT(l.rms, 0.05);
    EXPECT_LT(std::abs(l.dc), 0.01);
    // Played again from the start, the wave continues without a step.
    EXPECT_LT(std::abs(r.samples.back()), 300);
    EXPECT_LT(std::abs(r.samples.front()), 300);
    // Both ends can be within 300 and still lie far apart: 250 and -250 differ by 500.
    EXPECT_LT(std::abs(r.samples.back() - r.samples.front()), 300);
}

INSTANTIATE_TEST_SUITE_P(Game, Music, testing::ValuesIn(music));

TEST(Assets, RenderTheSameTwiceAndNoTwoAlike) {
    std::vector<std::vector<std::int16_t>> renders;
    std::vector<std::string> names(std::begin(effects), std::end(effects));
    names.insert(names.end(), std::begin(music), std::end(music));
    for (const std::string& name : names) {
        synth::Song song = load_asset(name);
        renders.push_back(synth::render(song).samples);
        // Renders the same parsed song again, so state carried from one render to the next would
        // show up here.
        EXPECT_EQ(renders.back(), synth::render(song).samples) << name;
    }
    // names and renders share their indexes. Starting j after i compares each pair once and no
    // sound with itself.
    for (size_t i = 0; i < renders.size(); ++i) {
        for (size_t j = i + 1; j < renders.size(); ++j) {
            EXPECT_NE(renders[i], renders[j]) << names[i] << " and " << names[j];
        }
    }
}

}  // namespace
