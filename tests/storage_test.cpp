// INI storage: numbers survive a close and reopen, a damaged file reads as defaults and is kept
// aside, and only plain file names are used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "runtime/services.hpp"

namespace {

namespace fs = std::filesystem;

struct Storage : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("storage_test_" + std::to_string(::getpid()));
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(Storage, NumbersSurviveAReopen) {
    rt::IniStorage s(dir.string());
    ASSERT_TRUE(s.open("save.ini"));
    EXPECT_EQ(s.read("LevelScore", "Poziom2", 0), 0);
    s.write("LevelScore", "Poziom2", 1);
    s.write("LevelScore", "Poziom3", 0.5);
    s.close();
    EXPECT_FALSE(fs::exists(dir / "save.ini.tmp"));
    rt::IniStorage again(dir.string());
    ASSERT_TRUE(again.open("save.ini"));
    EXPECT_EQ(again.read("LevelScore", "Poziom2", 0), 1);
    EXPECT_EQ(again.read("LevelScore", "Poziom3", 0), 0.5);
    EXPECT_EQ(again.read("LevelScore", "Poziom4", 7), 7);
}

TEST_F(Storage, AGarbledValueReadsAsItsDefault) {
    fs::create_directories(dir);
    std::ofstream(dir / "save.ini") << "[LevelScore]\nPoziom2 = banana\nPoziom3 = 1\n";
    rt::IniStorage s(dir.string());
    ASSERT_TRUE(s.open("save.ini"));
    EXPECT_EQ(s.read("LevelScore", "Poziom2", 0), 0);
    EXPECT_EQ(s.read("LevelScore", "Poziom3", 0), 1);
}

TEST_F(Storage, OnlyPlainFileNames) {
    rt::IniStorage s(dir.string());
    for (const char* bad : {"../escape.ini", "a/b.ini", "", ".."}) {
        EXPECT_FALSE(s.open(bad)) << bad;
        s.write("x", "y", 1);
        s.close();
    }
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.ini"));
}

} // namespace
