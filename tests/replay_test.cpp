// Whole levels played from the stored replays (tests/replays): each must run the frames and end
// on the state hash its line in golden.txt gives, with its hero alive and standing. A change of
// behaviour that moves a hash is either a fault or meant; when meant, tools/update-golden rewrites
// the file and the commit message says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "heroes/player.hpp"
#include "runtime/replay.hpp"
#include "runtime/sdl/platforms.hpp"
#include "runtime/trace.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path replay_dir = fs::path(GAME_SOURCE_DIR) / "tests" / "replays";

// Nothing the game does depends on what was drawn: the state hash is the same without the
// pictures, and the high-resolution levels play many times faster.
class NoPictures : public rt::Canvas {
public:
    int create_texture(const rt::Image&) override { return next_texture_++; }
    void update_texture(int, const rt::Image&) override {}
    void begin_frame(int, int, rt::Color) override {}
    void draw_texture(int, const rt::IRect&, const rt::FRect&, double, double, double, bool, bool, rt::Color,
                      double) override {}
    void fill_rect(const rt::FRect&, rt::Color, double) override {}
    void end_frame() override {}
    bool save_png(const std::string&, std::string& error) override {
        error = "nothing is drawn";
        return false;
    }

private:
    int next_texture_ = 0;
};

// The headless platform with the canvas above.
class UndrawnPlatform : public rt::Platform {
public:
    explicit UndrawnPlatform(const rt::sdl::HeadlessOptions& o) : headless(o) {}
    rt::Canvas& canvas() override { return canvas_; }
    rt::Audio& audio() override { return headless.audio(); }
    rt::Storage& storage() override { return headless.storage(); }
    rt::Browser& browser() override { return headless.browser(); }
    rt::Ads& ads() override { return headless.ads(); }
    std::optional<rt::Image> load_image(const std::string& path, std::string& error) override {
        return headless.load_image(path, error);
    }
    rt::RawInput poll_input() override { return headless.poll_input(); }
    int window_width() const override { return headless.window_width(); }
    int window_height() const override { return headless.window_height(); }
    int device_class() const override { return headless.device_class(); }
    void present() override {}
    void set_double_tap_detection(bool on) override { headless.set_double_tap_detection(on); }
    void set_drawing_surface(bool on) override { headless.set_drawing_surface(on); }

    rt::sdl::HeadlessPlatform headless;

private:
    NoPictures canvas_;
};

std::vector<std::string> stored_replays() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(replay_dir))
        if (e.path().extension() == ".replay") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Golden {
    long long frames = 0;
    std::string hash;
};

// golden.txt: `name frames hash` a line; # starts a comment.
std::map<std::string, Golden> read_golden(std::vector<std::string>& faults) {
    std::map<std::string, Golden> out;
    std::ifstream in(replay_dir / "golden.txt");
    if (!in) faults.push_back("tests/replays/golden.txt cannot be read");
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, rest;
        Golden g;
        if (!(fields >> name >> g.frames >> g.hash) || (fields >> rest) || g.hash.size() != 16) {
            faults.push_back("golden.txt:" + std::to_string(n) + ": expected `name frames hash`, got \"" + line + "\"");
        } else if (!out.emplace(name, g).second) {
            faults.push_back("golden.txt:" + std::to_string(n) + ": " + name + " is listed twice");
        }
    }
    return out;
}

TEST(GoldenFile, HoldsOneWellFormedLinePerStoredReplay) {
    std::vector<std::string> faults;
    const auto golden = read_golden(faults);
    for (const auto& f : faults) ADD_FAILURE() << f;
    const auto names = stored_replays();
    const std::set<std::string> stored(names.begin(), names.end());
    for (const auto& [name, _] : golden)
        EXPECT_TRUE(stored.contains(name)) << "golden.txt lists " << name << ", which tests/replays does not hold";
    for (const auto& name : names)
        EXPECT_TRUE(golden.contains(name)) << name << ".replay has no line in golden.txt: run tools/update-golden";
}

class StoredReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(StoredReplay, EndsOnItsGoldenHashWithTheHeroAliveOnTheGround) {
    const std::string name = GetParam();
    std::vector<std::string> faults;
    const auto golden = read_golden(faults);
    const auto expected = golden.find(name);
    ASSERT_NE(expected, golden.end()) << name << ".replay has no line in golden.txt: run tools/update-golden";

    // As build/game --replay plays it.
    const rt::Replay r = rt::read_replay((replay_dir / (name + ".replay")).string());
    rt::sdl::HeadlessOptions window;
    window.window_width = r.window_width;
    window.window_height = r.window_height;
    UndrawnPlatform platform(window);
    game::Game g(platform, GAME_ASSET_DIR, r.seed);
    if (r.hero > 0) g.state().player = r.hero;
    g.start(r.scene);
    long long frames = 0;
    for (rt::ReplayPlayer play(r); !play.done() && !g.runtime().ended();) {
        platform.headless.next_input = play.next();
        g.runtime().frame(platform.poll_input());  // as the program plays it: the double-tap rule
        ++frames;
    }
    rt::TraceWriter trace(false);
    g.runtime().trace(trace);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(trace.hash()));

    EXPECT_EQ(frames, expected->second.frames);
    EXPECT_EQ(hash, expected->second.hash)
        << "the replay ends elsewhere; if that is meant, run tools/update-golden and say why in the commit";
    // A replay whose hero died or fell would still give a hash; it would no longer play the level.
    const auto* hero = static_cast<const game::Player*>(g.runtime().first("player"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->death, 0);
    EXPECT_EQ(hero->grounded, 1);
}

// Named after their files; a test name takes letters, digits and underscores only.
std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string id = info.param;
    std::replace_if(id.begin(), id.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return id;
}

INSTANTIATE_TEST_SUITE_P(Replays, StoredReplay, ::testing::ValuesIn(stored_replays()), test_name);

} // namespace
