// The settings file: each value must be what it claims to be, or it is reported and replaced by
// its default.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "frontend/settings.hpp"
#include "runtime/services.hpp"

namespace {

// Writes small settings files to the temporary folder, loads them and compares both the returned
// values and the warnings. Faults in single lines cost only those lines, while a file refused as a
// whole yields one warning and no values from it, not even from its good lines. A missing file is
// silent. The last test checks directly which addresses count as web pages.
TEST(Settings, GoodValuesAreTakenAndBadOnesReportedWithTheirDefault) {
    const std::string path = testing::TempDir() + "settings_" + std::to_string(::getpid()) + ".ini";
    std::ofstream(path) << "[settings]\n"
                           "privacy_url = https://example.org/p\n"
                           "store_url_1 = javascript:alert(1)\n"
                           "store_url_2 = http://shop.example.org/two\n"
                           "ad_app_id = 0123456789abcdef01234567\n"
                           "ad_signature = 0123456789\n"
                           "colour = blue\n"
                           "broken line\n";
    std::vector<std::string> warnings;
    const game::Settings s = game::load_settings(path, warnings);
    const game::Settings defaults;
    EXPECT_EQ(s.privacy_url, "https://example.org/p");
    EXPECT_EQ(s.store_url_1, defaults.store_url_1);
    EXPECT_EQ(s.store_url_2, "http://shop.example.org/two");
    EXPECT_EQ(s.ad_app_id, "0123456789abcdef01234567");
    EXPECT_EQ(s.ad_signature, defaults.ad_signature);
    // An assertion, since the loop below indexes four warnings and would read past a shorter list.
    ASSERT_EQ(warnings.size(), 4u);
    const char* expected[] = {":3: store_url_1 must be an http or https address", ":6: ad_signature must be 40 hexadecimal digits",
                              ":7: unknown setting \"colour\"", ":8: expected key = value"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NE(warnings[i].find(path), std::string::npos) << warnings[i];
        EXPECT_NE(warnings[i].find(expected[i]), std::string::npos) << warnings[i];
    }
    std::remove(path.c_str());
}

TEST(Settings, AFileThatIsNoSettingsFileIsReportedOnceAndGivesTheDefaults) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / ("settings_" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder.ini");
    // Leads the file cases so that a loader keeping values read before the refusal would fail the
    // privacy_url check.
    const std::string good = "privacy_url = https://example.org/p\n";
    std::string bad_lines;  // each one alone would be a warning of its own
    for (int i = 0; i < 100000; ++i) bad_lines += "not a setting\n";
    std::string many_faults;
    for (int i = 0; i < 20; ++i) many_faults += "colour" + std::to_string(i) + " = blue\n";
    const struct {
        const char* name;
        // The empty text also skips the write below, as folder.ini already exists as a directory.
        std::string text;  // none: the path is the folder
        const char* why;
    } cases[] = {
        {"large.ini", good + bad_lines, "larger than 64 KB"},
        {"padded.ini", good + "#" + std::string(70 * 1024, ' ') + "\n", "larger than 64 KB"},
        {"image.ini", good + std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not text"},
        {"faults.ini", good + many_faults, "more than 16 lines are not settings"},
        {"folder.ini", "", "not a regular file"},
    };
    for (const auto& c : cases) {
        const std::string path = (dir / c.name).string();
        if (!c.text.empty()) std::ofstream(path, std::ios::binary) << c.text;
        std::vector<std::string> warnings;
        const game::Settings s = game::load_settings(path, warnings);
        EXPECT_EQ(s.privacy_url, game::Settings{}.privacy_url) << c.name;
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        EXPECT_NE(warnings[0].find(path + ": not a settings file (" + c.why + "); using the defaults"), std::string::npos)
            << warnings[0];
    }
    fs::remove_all(dir);
}

TEST(Settings, AMissingFileGivesTheDefaults) {
    std::vector<std::string> warnings;
    const game::Settings s = game::load_settings("/nonexistent/settings.ini", warnings);
    EXPECT_EQ(s.privacy_url, game::Settings{}.privacy_url);
    // Unlike the folder above, an absent file is no fault to report.
    EXPECT_TRUE(warnings.empty());
}

// A scheme alone is not enough: an empty host, a space or a quote is refused, and so is the scheme
// in capitals.
TEST(WebAddresses, OnlyWebPagesMayBeOpened) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {{"https://example.org/privacy", true}, {"http://example.org", true},      {"file:///etc/passwd", false},
                 {"https://", false},                   {"https://a b.org", false},         {"ftp://example.org", false},
                 {"javascript:x", false},               {"https://example.org/\"x", false}, {"HTTPS://EXAMPLE.ORG", false}};
    for (const auto& c : cases) EXPECT_EQ(rt::is_web_address(c.url), c.ok) << c.url;
}

} // namespace
