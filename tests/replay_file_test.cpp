// Replay files: held as runs of equal frames whatever their lengths say, bounded per line and in
// all before anything is kept, faults named with the file and the line, and what is read written
// back and read again unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/replay.hpp"

namespace {

namespace fs = std::filesystem;

struct ReplayFiles : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("replay_test_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

rt::RawInput held(std::initializer_list<int> keys) {
    rt::RawInput in;
    for (int k : keys) in.keys.set(static_cast<size_t>(k));
    return in;
}

TEST_F(ReplayFiles, LongLinesAreHeldAsRunsAndPlayedFrameByFrame) {
    const std::string path = file("long.replay", "scene Level1_1\nframes\n10000000\n2 right\n3 right\n1 right space\n"
                                                 "9999999 left\n9999999 left\n");
    const rt::Replay r = rt::read_replay(path);
    const rt::RawInput none, right = held({rt::key::right}), jump = held({rt::key::right, rt::key::space}),
                       left = held({rt::key::left});
    // Equal neighbouring lines make one run, even past what one line may hold.
    const std::vector<rt::Replay::Run> expected{{10'000'000, none}, {5, right}, {1, jump}, {19'999'998, left}};
    EXPECT_EQ(r.runs, expected);
    EXPECT_EQ(r.frame_count(), 30'000'004);

    // The player gives each frame in turn across the runs' edges, then nothing held.
    rt::Replay small;
    small.runs = {{2, right}, {1, jump}, {2, none}, {1, left}};
    std::vector<rt::RawInput> played;
    rt::ReplayPlayer player(small);
    while (!player.done()) played.push_back(player.next());
    EXPECT_EQ(played, (std::vector<rt::RawInput>{right, right, jump, none, none, left}));
    EXPECT_EQ(player.next(), none);

    // Recording frame by frame merges equal frames into runs.
    rt::Replay recorded;
    for (const rt::RawInput& in : played) recorded.add_frame(in);
    EXPECT_EQ(recorded.runs, small.runs);
}

TEST_F(ReplayFiles, WhatIsReadIsWrittenBackAndReadAgainUnchanged) {
    const char* accepted[] = {
        "scene Level1_1\nhero 3\nseed 18446744073709551615\nwindow 1200 480\nframes\n30\n20 right\n1 right space\n",
        "# by hand\nscene title\nframes\n5 pad0 pad0:face1 pad2:start\n1 touch:700,400 touch:-3,12\n2 key:200 a 7 f12\n",
        "scene Level1_1\nframes\n10000000 right\n10000000 right\n1\n",  // one run longer than a line may hold
        "scene Level1_1\nframes\n4 -\n4\n3 z z\n",
        "scene Level1_1\nframes\n30 right\n1 away\n20\n1 enter\n",  // the window lost its focus
        "scene Level1_1\n",  // no frames at all
    };
    for (const char* text : accepted) {
        SCOPED_TRACE(text);
        const rt::Replay first = rt::read_replay(file("in.replay", text));
        const std::string out = (dir / "out.replay").string();
        std::string error;
        ASSERT_TRUE(rt::write_replay(out, first, error)) << error;
        const rt::Replay again = rt::read_replay(out);
        EXPECT_EQ(again, first);
        EXPECT_EQ(rt::format_replay(again), rt::format_replay(first));
    }
}

TEST_F(ReplayFiles, AFaultNamesTheFileTheLineAndWhatIsWrong) {
    const std::string ten_million = "10000000 right\n";
    std::string over_all = "scene Level1_1\nframes\n";  // line 3 on
    for (int i = 0; i < 5; ++i) over_all += ten_million;
    std::string just_all = over_all;
    over_all += "1\n";  // line 8: one frame past the bound in all
    const struct {
        std::string text, says;
    } cases[] = {
        {over_all, ":8: the replay runs past 50000000 frames in all"},
        {"scene a\nframes\n10000001\n", ":3: the number of frames must be from 1 to 10000000"},
        {"scene a\nframes\n99999999999999999999999 right\n", ":3: the number of frames must be from 1 to 10000000"},
        {"scene a\nframes\n0\n", ":3: the number of frames must be from 1 to 10000000"},
        {"scene a\nframes\n-4\n", ":3: the number of frames must be from 1 to 10000000"},
        {"scene a\nframes\n2x right\n", ":3: a frame line starts with its number of frames, not \"2x\""},
        {"scene a\nframes\n1\n3 jupm\n", ":4: unknown input \"jupm\""},
        {"scene a\nframes\n1 key:256\n", ":3: key number out of range in \"key:256\""},
        {"scene a\nframes\n1 pad0:wing\n", ":3: unknown pad button in \"pad0:wing\""},
        {"scene a\nframes\n1 touch:3;4\n", ":3: a touch is written touch:X,Y, not \"touch:3;4\""},
        {"scene a\nhero 9\n", ":2: hero must be a number from 1 to 8"},
        {"scene a\nwindow 0 480\n", ":2: window needs a width and a height"},
        {"scene\n", ":1: scene needs a name"},
        {"sceen a\n", ":1: unknown line \"sceen\""},
        {"frames\n1\n", ":0: names no scene"},
        {std::string("scene a\nframes\n1\0\n", 18), ":3: a frame line starts with its number of frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const std::string path = file("bad.replay", c.text);
        try {
            rt::read_replay(path);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(path + c.says, 0), 0u) << e.what();
        }
    }
    EXPECT_EQ(rt::read_replay(file("all.replay", just_all)).frame_count(), rt::Replay::max_frames);
}

} // namespace
