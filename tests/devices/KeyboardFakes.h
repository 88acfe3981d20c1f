/*
 * Provides a recording keyboard page that keeps what the keyboard shows in public fields and
 * answers the keyboard's reads from them. It also provides a scoped data home that copies the
 * project's factory keyboard.Json into a fresh temporary folder. While that object lives,
 * XDG_DATA_HOME and the default data folder both point into that folder. Its destructor undoes
 * this in reverse order: it clears the data folder, restores or unsets the variable, then deletes
 * the folder.
 */
#pragma once
// A recording stand-in for the keyboard's page, and a temporary data home with the shipped
// keyboard data for tests that run the keyboard against its emulator.

#include "devices/KeyboardPageView.h"
#include "profiles/AppFolders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace t47::test {

// Each Show call overwrites its field, so the last call wins. ShowProfileName only counts calls.
// SelectedCustomGroup reads back customGroup, so a test that writes the field stands in for a user
// choosing a group.
class RecordingKeyboardPage : public KeyboardPageView
{
  public:
    // DevicePageView
    std::vector<std::string> buttons;
    std::map<int, LightColor> painted;
    AudioLightValues audio{};
    std::vector<std::string> PictureButtonNames() const override { return buttons; }
    void PaintLightButton(int zone, LightColor colour) override { painted[zone] = colour; }
    // Unlike RecordingPage, every zone counts as visible and function pages go unrecorded.
    bool LightButtonVisible(int /*zone*/) const override { return true; }
    void ShowFunctionPages(int /*functionPage*/, int /*keyFunctionPage*/) override {}
    void ShowAudioLight(const AudioLightValues& values) override { audio = values; }
    AudioLightValues ReadAudioLight() const override { return audio; }

    // KeyboardPageView
    std::optional<KeyboardNameLists> nameLists;
    std::vector<KeyAssignmentEntry> keyTips;
    std::optional<LightSetting> lightSetting;
    int customGroup = -1; ///< what the custom group selector shows (and has selected)
    int profileNameShown = 0;
    std::optional<KeyboardOptionState> options;
    std::optional<KeyAssignmentEntry> keyPanel;
    // Keyed by key, so a later call for the same key replaces the earlier state.
    std::map<int, bool> keyButtonsEnabled;

    void ShowNameLists(const KeyboardNameLists& lists) override { nameLists = lists; }
    void ShowKeyTips(const std::vector<KeyAssignmentEntry>& keys) override { keyTips = keys; }
    void ShowLightSetting(const LightSetting& setting) override { lightSetting = setting; }
    void ShowCustomGroup(int group) override { customGroup = group; }
    int SelectedCustomGroup() const override { return customGroup; }
    void ShowProfileName() override { ++profileNameShown; }
    void ShowKeyboardOptions(const KeyboardOptionState& state) override { options = state; }
    void ShowKeyAssignment(const KeyAssignmentEntry& entry) override { keyPanel = entry; }
    void EnableKeyButton(int key, bool enabled) override { keyButtonsEnabled[key] = enabled; }
};

/// A temporary folder that serves as $XDG_DATA_HOME and as the shipped data folder (holding a
/// copy of the project's factory keyboard profile); both are restored afterwards.
class KeyboardDataHome
{
  public:
    KeyboardDataHome()
    {
        // mkdtemp overwrites the trailing XXXXXX in place, so the pattern must be a writable
        // buffer, which std::string::data() gives.
        std::string pattern = (std::filesystem::temp_directory_path() / "t47-keyboard-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        // The earlier value is kept so the destructor can restore it, or unset the variable if
        // there was none.
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            previousHome_ = previous;
        ::setenv("XDG_DATA_HOME", (root_ / "home").c_str(), 1);
        // copy_file does not create parent folders, so DefaultData must exist first. The folder is
        // new, so the copy never meets an existing target.
        std::filesystem::create_directories(DefaultData());
        std::filesystem::copy_file(std::filesystem::path(T47_SOURCE_DIR) / "data" / "DefaultData" /
                                       "keyboard.Json",
                                   DefaultData() / "keyboard.Json");
        // Shipped-data lookups now resolve to the copy inside the temporary folder.
        SetDefaultDataFolder(DefaultData());
    }
    ~KeyboardDataHome()
    {
        // This runs before the environment is restored, so nothing resolves data against the
        // temporary folder while it is being removed.
        SetDefaultDataFolder({});
        if (previousHome_)
            ::setenv("XDG_DATA_HOME", previousHome_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    // Copies are deleted because two owners would both restore the environment and remove the same
    // folder.
    KeyboardDataHome(const KeyboardDataHome&) = delete;
    KeyboardDataHome& operator=(const KeyboardDataHome&) = delete;

    std::filesystem::path DefaultData() const { return root_ / "DefaultData"; }
    std::filesystem::path KeyboardFolder() const { return DeviceFolder("keyboard"); }

    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        // The stream is a temporary, so the file is created or truncated, written and closed
        // within this statement. Binary mode keeps line endings as given, and failures are not
        // reported.
        std::ofstream(path, std::ios::binary) << text;
    }

  private:
    std::filesystem::path root_;
    std::optional<std::string> previousHome_;
};

} // namespace t47::test
