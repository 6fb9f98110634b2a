// The replay reader: a bad file is refused with a runtime_error; an accepted one is written out
// and read back to the same replay.
#include <cstdint>
#include <stdexcept>

#include "fuzz_files.hpp"
#include "runtime/replay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static fuzz::Folder folder("replay");
    const std::string path = folder.write("in.replay", {reinterpret_cast<const char*>(data), size});
    rt::Replay replay;
    try {
        replay = rt::read_replay(path);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const std::string text = rt::format_replay(replay);
    std::string error;
    fuzz::check(rt::write_replay(folder.path("out.replay"), replay, error), "an accepted replay can be written: " + error);
    rt::Replay again;
    try {
        again = rt::read_replay(folder.path("out.replay"));
    } catch (const std::runtime_error& e) {
        fuzz::fail(std::string("a written replay reads back: ") + e.what());
    }
    fuzz::check(rt::format_replay(again) == text, "a written replay reads back the same");
    return 0;
}
