#pragma once
// What the fuzzers share: a folder of their own for the files they hand to the readers, and the
// way a broken promise ends a run (an abort, so that libFuzzer keeps the input).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

class Folder {
public:
    explicit Folder(const std::string& name)
        : root_(std::filesystem::temp_directory_path() / ("fuzz_" + name + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root_);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string path(const std::string& file) const { return (root_ / file).string(); }
    std::string write(const std::string& file, std::string_view bytes) const {
        const std::string p = path(file);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    bool exists(const std::string& file) const {
        std::error_code ec;
        return std::filesystem::exists(path(file), ec);
    }
    void remove(const std::string& file) const {
        std::error_code ec;
        std::filesystem::remove(path(file), ec);
    }

private:
    std::filesystem::path root_;
};

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "broken promise: %s\n", what.c_str());
    std::abort();
}

inline void check(bool ok, const std::string& what) {
    if (!ok) fail(what);
}

} // namespace fuzz
