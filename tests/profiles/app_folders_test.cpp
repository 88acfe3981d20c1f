// The user's data folders under $XDG_DATA_HOME and the shipped data folder.
#include "TestFolder.h"

#include "profiles/AppFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace t47 {
namespace {

// Records an environment variable's value when built and restores it when destroyed, or unsets it
// if it was unset. This keeps one test's setenv from reaching the next test.
class EnvironmentGuard
{
  public:
    explicit EnvironmentGuard(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name)) {
            saved_ = value;
        }
    }
    ~EnvironmentGuard()
    {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    // Kept as a bare pointer, so the name must outlive the guard; every caller here passes a
    // string literal.
    const char* name_;
    // Empty means the variable was unset at construction.
    std::optional<std::string> saved_;
};

// The home folder's guard is declared first, so it is restored after the TestFolder is removed.
TEST(AppFolders, UserFoldersLiveUnderXdgDataHomeAndAreCreated)
{
    EnvironmentGuard guard("XDG_DATA_HOME");
    test::TestFolder home;
    ::setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    const auto user = UserDataFolder();
    EXPECT_EQ(user, home.Path() / "T-47 Mechanical keyboard");
    const auto mouse = DeviceFolder("mouse");
    EXPECT_EQ(mouse, user / "mouse");
    // DeviceFolder must create the folder as well as return its path.
    EXPECT_TRUE(std::filesystem::is_directory(mouse));
}

TEST(AppFolders, RelativeXdgDataHomeIsIgnored)
{
    EnvironmentGuard xdg("XDG_DATA_HOME");
    EnvironmentGuard homeGuard("HOME");
    test::TestFolder home;
    ::setenv("HOME", home.Path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    // A relative XDG_DATA_HOME is ignored and the path falls back to HOME/.local/share.
    EXPECT_EQ(UserDataFolder(), home.Path() / ".local" / "share" / "T-47 Mechanical keyboard");
}

// Lookup order checked here: an explicit SetDefaultDataFolder choice, then T47_DATA_DIR, then the
// folder beside the executable.
TEST(AppFolders, DefaultDataFolderOverridesThenBesideTheExecutable)
{
    EnvironmentGuard guard("T47_DATA_DIR");
    ::unsetenv("T47_DATA_DIR");
    // The build links the shipped data beside the executables.
    EXPECT_TRUE(std::filesystem::exists(DefaultDataFolder() / "keyboard.Json")) << DefaultDataFolder();
    EXPECT_EQ(DefaultProfilePath("HD"), DefaultDataFolder() / "HD.Json");

    ::setenv("T47_DATA_DIR", "/opt/elsewhere", 1);
    EXPECT_EQ(DefaultDataFolder(), "/opt/elsewhere");
    SetDefaultDataFolder("/tmp/chosen");
    EXPECT_EQ(DefaultDataFolder(), "/tmp/chosen") << "an explicit choice wins over the environment";
    // Passing an empty path removes the explicit choice, so the environment value applies again.
    SetDefaultDataFolder({});
    EXPECT_EQ(DefaultDataFolder(), "/opt/elsewhere");
}

} // namespace
} // namespace t47
