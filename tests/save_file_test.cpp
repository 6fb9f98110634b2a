// The save file is never lost or damaged: a write that fails (a read-only folder, a full disk)
// leaves the old file as it was, says so on standard error and lets the game play on; a writer
// killed at any moment leaves the old or the new file whole. Each writer is a child process that
// saves through the game's own routine.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "progress/progress_store.hpp"
#include "runtime/services.hpp"

namespace {

namespace fs = std::filesystem;

std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct SaveFileSafety : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("save_safety_" + std::to_string(::getpid()));
    fs::path file = dir / game::save::file;
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    // Runs `body` in a child after `breakage`; its exit code (-1 when it did not exit by itself)
    // and what it said on standard error, through a pipe, which no limit on files touches.
    int in_child(const std::function<void()>& breakage, const std::function<bool()>& body, std::string& said) {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipe_fds[0]);
            ::dup2(pipe_fds[1], STDERR_FILENO);
            breakage();
            ::_exit(body() ? 0 : 1);
        }
        ::close(pipe_fds[1]);
        char buf[512];
        for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
        ::close(pipe_fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(SaveFileSafety, AFailedWriteKeepsTheOldFileAndTheGamePlaysOn) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> breakage;  // run in the child before it saves
    };
    const Case cases[] = {
        {"a read-only folder",
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
             // The superuser writes anywhere: drop to nobody, whom the folder's modes bind.
             if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
         }},
        {"a full disk",
         [](const fs::path&) {
             // No file may grow past a few bytes: every write of the save fails as on a full disk.
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit tiny{8, 8};
             ::setrlimit(RLIMIT_FSIZE, &tiny);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        std::ofstream(file, std::ios::trunc) << "[LevelScore]\nPoziom2 = 1\nPoziom9 = 2\n";
        const std::string before = bytes(file);
        std::string said;
        const int code = in_child([&] { c.breakage(dir); },
                                  [&] {
                                      rt::IniStorage storage(dir.string());
                                      game::GameState gs;
                                      game::reset_unlocks(gs);
                                      game::load_unlocks(gs, storage);
                                      // Two goals in a row: both fail, and both unlocks stand.
                                      const bool first = game::unlock_and_save(gs, storage, "poziom_2", 175);
                                      const bool second = game::unlock_and_save(gs, storage, "poziom_3", 175);
                                      return !first && !second && gs.unlocked[3] == 1 && gs.unlocked[4] == 1 &&
                                             gs.unlocked[9] == 2;
                                  },
                                  said);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(bytes(file), before);
        EXPECT_NE(said.find("zapiszdwa.ini could not be written"), std::string::npos) << said;
    }
}

// A child saves one more unlock after another, from level 2 up to 175, and is killed at a random
// moment; the file must then be one of the files that a complete save leaves, at least as far
// along as before the child started.
TEST_F(SaveFileSafety, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
    constexpr int kills = 250;
    constexpr int longest_life_us = 3000;

    // What a complete save leaves after levels 2 to m are open, for every m.
    std::vector<std::string> complete(game::level_count + 1);
    {
        const fs::path ref = dir / "reference";
        rt::IniStorage storage(ref.string());
        game::GameState gs;
        game::reset_unlocks(gs);
        for (int level = 1; level < game::level_count; ++level) {
            ASSERT_TRUE(game::unlock_and_save(gs, storage, "poziom_" + std::to_string(level), game::level_count));
            complete[static_cast<size_t>(level + 1)] = bytes(ref / game::save::file);
        }
    }
    auto how_far = [&](const std::string& content) {
        for (int m = 2; m <= game::level_count; ++m)
            if (complete[static_cast<size_t>(m)] == content) return m;
        return 0;
    };

    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> life(0, longest_life_us);
    int reached = 1;  // the highest open level the file holds; 1 while there is no file
    bool advanced = false;
    for (int k = 0; k < kills; ++k) {
        if (reached == game::level_count) {
            fs::remove(file);
            reached = 1;
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            rt::IniStorage storage(dir.string());
            game::GameState gs;
            game::reset_unlocks(gs);
            game::load_unlocks(gs, storage);
            for (int level = 1; level < game::level_count; ++level)
                if (gs.unlocked[static_cast<size_t>(level + 1)] != 1)
                    game::unlock_and_save(gs, storage, "poziom_" + std::to_string(level), game::level_count);
            ::pause();
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(life(random)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);

        if (!fs::exists(file)) {
            ASSERT_EQ(reached, 1) << "kill " << k << ": the save file is gone";
            continue;
        }
        const int now = how_far(bytes(file));
        ASSERT_NE(now, 0) << "kill " << k << ": the file is no complete save:\n" << bytes(file);
        ASSERT_GE(now, reached) << "kill " << k << ": the file went back";
        advanced = advanced || now > reached;
        reached = now;
    }
    EXPECT_TRUE(advanced);  // the children did write: the kills fell among the writes
}

} // namespace
