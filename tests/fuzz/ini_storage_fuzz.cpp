// The INI storage on whatever a save file may hold: it opens, every value reads as a number or its
// default, and what is written reads back the same after a close and a reopen, the values left
// alone included.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "fuzz_files.hpp"
#include "runtime/services.hpp"

namespace {

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static fuzz::Folder folder("ini_storage");
    folder.remove("save.ini.damaged");
    folder.write("save.ini", {reinterpret_cast<const char*>(data), size});

    // The keys the file holds, found as the storage itself would find them. Only names the game
    // could write are written and read back: a name with a line break is the INI library's
    // misreading of a broken section line, and one that starts with a byte-order mark loses it
    // when it comes first in the file.
    CSimpleIniA found(true, false, false);
    found.LoadData(reinterpret_cast<const char*>(data), size);
    std::vector<std::pair<std::string, std::string>> keys;
    auto plain = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= ' ' && c < 0x7F; });
    };
    CSimpleIniA::TNamesDepend sections;
    found.GetAllSections(sections);
    for (const auto& s : sections) {
        CSimpleIniA::TNamesDepend names;
        found.GetAllKeys(s.pItem, names);
        for (const auto& k : names)
            if (plain(s.pItem) && plain(k.pItem)) keys.emplace_back(s.pItem, k.pItem);
    }
    if (!found.GetValue("Fuzz", "added")) keys.emplace_back("Fuzz", "added");

    constexpr double absent = -12345.5;  // no stored value is this
    rt::IniStorage store(folder.path(""));
    fuzz::check(store.open("save.ini"), "a plain file name opens");
    // A file the game could not have written is kept aside and its values are not taken.
    const std::string opened = store.last_error();
    if (!opened.empty()) fuzz::check(folder.exists("save.ini.damaged"), "a damaged file is kept aside: " + opened);
    std::vector<double> expected;
    for (size_t i = 0; i < keys.size(); ++i) {
        const double v = store.read(keys[i].first, keys[i].second, absent);
        fuzz::check(std::isfinite(v), "a stored value reads as a number");
        // Every other key is written anew; the rest must survive as they were read.
        if (i % 2 == 1) {
            const double written = static_cast<double>(i) / 3 - 7;
            store.write(keys[i].first, keys[i].second, written);
            expected.push_back(written);
        } else {
            expected.push_back(v);
        }
    }
    store.close();
    fuzz::check(store.last_error() == opened, "the file is written: " + store.last_error());

    rt::IniStorage again(folder.path(""));
    fuzz::check(again.open("save.ini"), "the written file opens");
    fuzz::check(again.last_error().empty(), "the written file reads as INI: " + again.last_error());
    for (size_t i = 0; i < keys.size(); ++i)
        fuzz::check(same(again.read(keys[i].first, keys[i].second, absent), expected[i]),
                    "[" + keys[i].first + "] " + keys[i].second + " reads back as written");
    again.close();
    return 0;
}
