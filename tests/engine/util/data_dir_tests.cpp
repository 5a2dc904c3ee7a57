/*
 * Checks the order in which the data folder is chosen: an explicit argument, then XDG_DATA_HOME,
 * then a folder under HOME, and an exception when there is none of them. The tests set the
 * variables through a guard that restores them on leaving the scope.
 */
#include "engine/util/data_dir.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>

namespace Engine {
namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            // Copied, because the pointer from getenv may go stale once setenv changes the
            // variable.
            _old = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means the variable was not set, which differs from set to an empty
        // string.
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(DataDirTest, TheFlagWinsOverTheEnvironment) {
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    ScopedEnv home("HOME", "/home/player");
    // The argument is used as it stands, relative and with no subfolder added.
    EXPECT_EQ(DataDir("saves"), std::filesystem::path("saves"));
}

TEST(DataDirTest, XdgDataHomeComesNextWhenAbsolute) {
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    ScopedEnv home("HOME", "/home/player");
    EXPECT_EQ(DataDir(), std::filesystem::path("/xdg/blastwater"));
}

TEST(DataDirTest, TheHomeFolderIsTheFallback) {
    ScopedEnv home("HOME", "/home/player");
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        // Unset, empty and relative values are all passed over.
        ScopedEnv xdgEnv("XDG_DATA_HOME", xdg);
        EXPECT_EQ(DataDir(), std::filesystem::path("/home/player/.local/share/blastwater"));
    }
}

TEST(DataDirTest, WithoutAnyHintItSaysWhatIsMissing) {
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_THROW(DataDir(), std::runtime_error);
}

} // namespace
} // namespace Engine
