// INI storage: numbers survive a close and reopen, a damaged file is moved aside and none of it
// is taken, an unreadable file is never written over, a save is on the disk before it counts,
// a save killed at any moment leaves the old file or the new one, and only plain file names are
// used.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/services.hpp"

// Every fsync and rename of the test program passes through here, so a test can see their order.
std::vector<std::string>* sync_journal = nullptr;

namespace {
// Asks the kernel for the path an open descriptor stands for, through its link under /proc, which
// ties this to Linux. The link gives an absolute path with symbolic links resolved, so expected
// paths must be canonical to compare equal.
std::string fd_path(int fd) {
    char buf[PATH_MAX] = {};
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
    // readlink adds no terminating zero, so the length it returns sets the size of the string; a
    // failed lookup shows as "?" in the journal.
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "?";
}
} // namespace

// A definition in the program itself is found before the C library's at link time, so the storage
// code's calls land here. The call is noted first and then really made, so files are synced as
// usual.
extern "C" int fsync(int fd) {
    // RTLD_NEXT looks past this definition to the next one in the search order; calling fsync by
    // name here would recurse without end. The static keeps the result after the first call.
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    if (sync_journal) sync_journal->push_back("fsync " + fd_path(fd));
    return real(fd);
}

// Same interposition as for fsync; noexcept has to agree with the C library's own declaration.
// Both paths are noted as the caller passed them, not resolved.
extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    if (sync_journal) sync_journal->push_back(std::string("rename ") + from + " " + to);
    return real(from, to);
}

namespace {

namespace fs = std::filesystem;

// Reads through the stream buffer, so NUL bytes, carriage returns and blanks all come back
// unchanged. A file that cannot be opened gives an empty string.
std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test an empty folder to work in. The process id in its name keeps test programs
// running side by side apart, and the path is fixed before any fork, so a child process works in
// its parent's folder.
struct Storage : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("storage_test_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream is destroyed at the end of the statement, so the bytes are in the file
    // before a test opens it.
    void put(const std::string& name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
};

// A valid save padded with comment lines to exactly `size` bytes.
std::string save_of_size(size_t size) {
    std::string text = "[LevelScore]\nPoziom2 = 1\n";
    while (text.size() + 80 <= size) text += "; " + std::string(77, 'x') + "\n";
    // The last line takes 3 bytes besides its x's, so at least 3 must remain or the unsigned
    // subtraction wraps around. For 1048576 bytes, 13106 full lines leave 71, filled by 68 x's.
    text += "; " + std::string(size - text.size() - 3, 'x') + "\n";
    return text;
}

// The first open finds no file and still succeeds, with reads giving the caller's default. The
// second storage object shares nothing with the first, so its values can only come from the disk.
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
    // A default that was never stored shows that a missing key is told apart from a saved number.
    EXPECT_EQ(again.read("LevelScore", "Poziom4", 7), 7);
}

// "Poziom2 = banana" has the form of a key and a value, so the file does not count as damaged:
// just that one number falls back to its default, and its neighbour is still read.
TEST_F(Storage, AGarbledValueReadsAsItsDefault) {
    fs::create_directories(dir);
    std::ofstream(dir / "save.ini") << "[LevelScore]\nPoziom2 = banana\nPoziom3 = 1\n";
    rt::IniStorage s(dir.string());
    ASSERT_TRUE(s.open("save.ini"));
    EXPECT_EQ(s.read("LevelScore", "Poziom2", 0), 0);
    EXPECT_EQ(s.read("LevelScore", "Poziom3", 0), 1);
}

TEST_F(Storage, ADamagedFileIsMovedAsideAndNoneOfItsValuesTaken) {
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) & 0xFF);
    const std::string valid = "[LevelScore]\nPoziom2 = 1\n";
    const struct {
        const char* what;
        std::string bytes;
        std::string fault;
    } cases[] = {
        {"garbage", "this is not a save file\n", "line 1 is not a [section], a key = value or a comment"},
        {"binary data", binary, "a NUL byte on line 1"},
        {"a valid save behind one NUL byte", valid + std::string(1, '\0'), "a NUL byte on line 3"},
        {"a control character", valid + "Poziom3 = \x1b[2J\n", "a control character on line 3"},
        {"a key without a value", "[LevelScore]\nPoziom2\n", "line 2 is not a [section], a key = value or a comment"},
        {"an unclosed section", "[LevelScore\nPoziom2 = 1\n", "line 1 is not a [section], a key = value or a comment"},
        {"a value without a key", valid + " = 4\n", "line 3 is not a [section], a key = value or a comment"},
        // Found by the fuzzer: the INI reader takes a lone carriage return for a line break, so the
        // file read other lines than it holds and was written back as a file of broken lines.
        {"a lone carriage return", valid + "Poziom4 = 0x1p31\r[\r\rPoziom6 = 0\n", "a control character on line 3"},
        {"one byte over the size bound", save_of_size(rt::IniStorage::max_file_bytes + 1), "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy kept by the previous case would push this one to a numbered name and break the
        // expected message.
        fs::remove_all(dir);
        fs::create_directories(dir);
        put("save.ini", c.bytes);
        const std::string path = (dir / "save.ini").string();
        rt::IniStorage s(dir.string());
        testing::internal::CaptureStderr();
        EXPECT_TRUE(s.open("save.ini"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.last_error(),
                  path + ": damaged (" + c.fault + "); kept as " + path + ".damaged, starting from defaults");
        EXPECT_EQ(said, s.last_error() + "\n");
        // Several of the files hold a good "Poziom2 = 1" before the fault; reading 7 shows that
        // even the lines ahead of the damage are dropped.
        EXPECT_EQ(s.read("LevelScore", "Poziom2", 7), 7);
        EXPECT_EQ(bytes_of(dir / "save.ini.damaged"), c.bytes);
        // The next save makes a good file; the kept copy stays as it was.
        s.write("LevelScore", "Poziom4", 2);
        s.close();
        rt::IniStorage again(dir.string());
        ASSERT_TRUE(again.open("save.ini"));
        EXPECT_EQ(again.last_error(), "");
        EXPECT_EQ(again.read("LevelScore", "Poziom4", 0), 2);
        EXPECT_EQ(again.read("LevelScore", "Poziom2", 7), 7);
        EXPECT_EQ(bytes_of(dir / "save.ini.damaged"), c.bytes);
    }
}

// Each round damages the save again while the earlier copies are still there, so the names go from
// .damaged to .damaged.1 and .damaged.2.
TEST_F(Storage, EveryDamagedFileIsKeptUnderANameOfItsOwn) {
    const std::vector<std::string> names{"save.ini.damaged", "save.ini.damaged.1", "save.ini.damaged.2"};
    for (size_t i = 0; i < names.size(); ++i) {
        put("save.ini", "damaged " + std::to_string(i) + "\n");
        rt::IniStorage s(dir.string());
        testing::internal::CaptureStderr();
        s.open("save.ini");
        testing::internal::GetCapturedStderr();
        // The comma ends the name in the message; without it, "save.ini.damaged" would also match
        // inside "save.ini.damaged.1".
        EXPECT_NE(s.last_error().find("kept as " + (dir / names[i]).string() + ","), std::string::npos) << s.last_error();
    }
    // Checked after the last round, so a later copy that replaced an earlier one would show.
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(bytes_of(dir / names[i]), "damaged " + std::to_string(i) + "\n");
}

TEST_F(Storage, WhatTheGameWritesAndHandEditsAreRead) {
    // The accepting side of the damage checks: carriage returns before a line feed, a leading byte
    // order mark, tabs and a missing last line end all pass, and so does a file of exactly the
    // largest size, where one byte more is refused.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"as saved", "[LevelScore]\nPoziom2 = 1\n\n[Other]\nx = 0.5\n"},
        {"Windows line ends, a mark and comments", "\xEF\xBB\xBF; progress\r\n[LevelScore]\r\n# kept\r\nPoziom2=1\r\n"},
        {"blank lines and indents, no last line end", "\n  [LevelScore]  \n\tPoziom2 = 1"},
        {"exactly at the size bound", save_of_size(rt::IniStorage::max_file_bytes)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("save.ini", c.bytes);
        rt::IniStorage s(dir.string());
        testing::internal::CaptureStderr();
        EXPECT_TRUE(s.open("save.ini"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(s.last_error(), "");
        EXPECT_EQ(s.read("LevelScore", "Poziom2", 0), 1);
        EXPECT_FALSE(fs::exists(dir / "save.ini.damaged"));
    }
}

// Runs `steps` as a plain user when the tests run as root, who may read any file; returns what
// `steps` returned.
std::string as_plain_user(const std::function<std::string()>& steps) {
    // Permission bits do not stop root from reading, so as root the steps need a process of their
    // own that can give up its rights without changing the test program's.
    if (::geteuid() != 0) return steps();
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        // The group has to go first: once the user is no longer root, the process may not change
        // its group.
        std::string said = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? steps() : "cannot leave root";
        // Success is an empty string, which would look the same as a child that died before
        // writing; "ok" on the pipe tells the two apart.
        if (said.empty()) said = "ok";
        [[maybe_unused]] const ssize_t n = ::write(out[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string said;
    char buf[512];
    // read returns 0 once every write end is closed, which is why the parent closes its own first.
    // A report longer than 512 bytes arrives in pieces.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    ::waitpid(child, nullptr, 0);
    return said == "ok" ? "" : said.empty() ? "the child said nothing" : said;
}

TEST_F(Storage, AnUnreadableFileIsNeverWrittenOver) {
    const std::string progress = "[LevelScore]\nPoziom2 = 1\n";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string why;
    } cases[] = {
        {"no permission to read it",
         [&](const fs::path& p) {
             std::ofstream(p, std::ios::binary) << progress;
             fs::permissions(p, fs::perms::none);
         },
         "Permission denied"},
        {"a folder in its place", [](const fs::path& p) { fs::create_directory(p); }, "not a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Replacing a file by rename needs rights on the folder, not on the file, so with the
        // folder open to all it is the storage's own refusal that is tested.
        fs::permissions(dir, fs::perms::all);  // the plain user may make files here
        const fs::path file = dir / "save.ini";
        c.make(file);
        const std::string path = file.string();
        const std::string said = as_plain_user([&]() -> std::string {
            // Faults are gathered as text because the steps may run in a forked child, where a
            // failed EXPECT would not reach the parent's results.
            std::ostringstream faults;
            rt::IniStorage s(dir.string());
            testing::internal::CaptureStderr();
            if (s.open("save.ini")) faults << "opened; ";
            const std::string at_open = testing::internal::GetCapturedStderr();
            const std::string expected =
                path + ": cannot be read (" + c.why + "); it is left as it is and progress will not be saved";
            if (s.last_error() != expected) faults << "open said: " << s.last_error() << "; ";
            if (at_open != expected + "\n") faults << "stderr at open: " << at_open << "; ";
            if (s.read("LevelScore", "Poziom2", 7) != 7) faults << "a value was read; ";
            // Gives close a changed value to save, so that its refusal is put to the test.
            s.write("LevelScore", "Poziom2", 0);
            testing::internal::CaptureStderr();
            s.close();
            const std::string at_close = testing::internal::GetCapturedStderr();
            const std::string refused =
                path + ": not saved, so as not to write over the file there that could not be read or kept aside";
            if (s.last_error() != refused) faults << "close said: " << s.last_error() << "; ";
            if (at_close != refused + "\n") faults << "stderr at close: " << at_close << "; ";
            return faults.str();
        });
        EXPECT_EQ(said, "");
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(bytes_of(file), progress);
        } else {
            EXPECT_TRUE(fs::is_directory(file));
        }
        for (const char* left : {"save.ini.tmp", "save.ini.damaged"}) EXPECT_FALSE(fs::exists(dir / left)) << left;
    }
}

TEST_F(Storage, ASaveIsOnTheDiskBeforeItReplacesTheOldFileAndItsNameAfter) {
    put("save.ini", "[LevelScore]\nPoziom2 = 1\n");
    rt::IniStorage s(dir.string());
    ASSERT_TRUE(s.open("save.ini"));
    s.write("LevelScore", "Poziom2", 2);
    std::vector<std::string> journal;
    // Set only around close, so the journal holds the calls of this one save, and cleared
    // afterwards because it points at a local.
    sync_journal = &journal;
    s.close();
    sync_journal = nullptr;
    // fsync entries carry resolved paths and rename entries the paths as given, hence a canonical
    // folder beside a plain file path.
    const std::string folder = fs::canonical(dir).string(), file = (dir / "save.ini").string();
    // Without the first sync, a crash after the rename could leave the new name on incomplete
    // data; without the last, the rename itself could be lost.
    EXPECT_EQ(journal, (std::vector<std::string>{"fsync " + folder + "/save.ini.tmp", "rename " + file + ".tmp " + file,
                                                 "fsync " + folder}));
    EXPECT_EQ(s.last_error(), "");
}

TEST_F(Storage, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNew) {
    constexpr int keys = 300;  // a save of several kilobytes, so kills land inside its steps
    // Every key gets the same number, so a file made of two saves shows as keys that disagree.
    auto save = [&](double generation) {
        rt::IniStorage s(dir.string());
        s.open("save.ini");
        for (int k = 0; k < keys; ++k) s.write("LevelScore", "Poziom" + std::to_string(k), generation);
        s.close();
    };
    // Kills land anywhere from the start of a save to several saves in, however long a save takes
    // on this machine (a sanitizer build and a slow disk take much longer).
    const auto started = std::chrono::steady_clock::now();
    // Besides being timed, this leaves a complete file behind, so even a kill during the first
    // round's save has an old version to fall back on.
    save(0);
    const auto one_save = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // The longest wait is four saves but at least 5000 microseconds: a save of 300 gives 0 to
    // 5000, one of 20000 gives 0 to 80000.
    std::uniform_int_distribution<long long> wait_us(0, std::max<long long>(5000, 4 * one_save.count()));
    double last = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no end, so the child never returns into the test framework; only the
            // kill stops it.
            for (double g = last + 1;; ++g) save(g);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(wait_us(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        rt::IniStorage s(dir.string());
        testing::internal::CaptureStderr();
        ASSERT_TRUE(s.open("save.ini"));
        // A kill may leave a half-written temporary file, and the next open must neither complain
        // about it nor take it for damage.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(s.last_error(), "") << "round " << round;
        const double g = s.read("LevelScore", "Poziom0", -1);
        // Equal to last when the kill came before any save of this round took effect; lower would
        // mean that a finished save was lost.
        EXPECT_GE(g, last) << "round " << round;
        int same = 0;
        for (int k = 0; k < keys; ++k) same += s.read("LevelScore", "Poziom" + std::to_string(k), -1) == g;
        ASSERT_EQ(same, keys) << "round " << round << ": a file mixing two saves";
        s.close();
        // The next child counts on from what was really found on the disk, so generations keep
        // rising from round to round.
        last = g;
    }
    EXPECT_GT(last, 0);  // saves did finish between the kills
    EXPECT_FALSE(fs::exists(dir / "save.ini.damaged"));
}

TEST_F(Storage, OnlyPlainFileNames) {
    rt::IniStorage s(dir.string());
    for (const char* bad : {"../escape.ini", "a/b.ini", "", ".."}) {
        EXPECT_FALSE(s.open(bad)) << bad;
        // Writing and closing after a refused open must not create a file either; "../escape.ini"
        // would land beside the test's folder, where the last check looks.
        s.write("x", "y", 1);
        s.close();
    }
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.ini"));
}

} // namespace
