// A device folder as anything may have left it (a list file and profile files of any content),
// then a run of profile-bar operations on it. The list must stay what the bar shows, and every
// operation must end without a crash.

#include "FuzzSupport.h"

#include "profiles/JsonFileIO.h"
#include "profiles/ProfileList.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

using namespace t47;

constexpr int kMaxOperations = 24;
constexpr size_t kMaxText = 4096;
// Names the list may give its entries; the fuzzer learns to write files for them.
constexpr const char* kFileStems[] = {"a", "b", "2024_03_05_14_07_09_042", ""};

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// What the bar shows agrees with itself, and the list file (when readable) with the bar.
void CheckState(const ProfileList& list, const std::filesystem::path& listPath, bool fileIsOurs)
{
    const ProfileBarState state = list.State();
    Require(state.selected >= -1 && state.selected < static_cast<int>(state.items.size()));
    const Json::Value file = readjsonFile(listPath);
    if (fileIsOurs && file.isObject() && file["profilelist"].isArray())
        Require(file["profilelist"].size() == state.items.size());
}

/// Runs one operation; false when it was a rewrite of the list file by someone else.
bool RunOperation(ProfileList& list, FuzzedDataProvider& input, const std::filesystem::path& folder)
{
    switch (input.ConsumeIntegralInRange(0, 10)) {
    case 0:
        list.AddProfile();
        break;
    case 1:
        list.DeleteProfile();
        break;
    case 2:
        list.CopyProfile();
        break;
    case 3:
        list.RenameProfile(input.ConsumeRandomLengthString(kMaxText));
        break;
    case 4:
        list.SelectProfile(input.ConsumeIntegralInRange(-1, 8), input.ConsumeBool());
        break;
    case 5:
        list.ResetProfile();
        break;
    case 6: {
        const auto path = folder.parent_path() / (input.ConsumeBool() ? "game.json" : ".json");
        fuzz::WriteBytes(path, input.ConsumeRandomLengthString(kMaxText));
        list.ImportProfile(path);
        break;
    }
    case 7:
        list.ExportProfile(folder.parent_path() / "export.json");
        break;
    case 8:
        list.SelectTab(input.ConsumeIntegralInRange(-1, 9));
        break;
    case 9:
        list.LoadProfileList();
        break;
    default: {
        // Something else rewrites the list file behind the bar's back.
        fuzz::WriteBytes(folder / "ProfileList.ini", input.ConsumeRandomLengthString(kMaxText));
        return false;
    }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto root = fuzz::FreshFolder("profiles");
    const auto folder = root / "keyboard";
    std::filesystem::create_directories(folder);
    const auto factory = root / "keyboard.Json";
    fuzz::WriteBytes(factory, input.ConsumeRandomLengthString(kMaxText));
    fuzz::WriteBytes(folder / "ProfileList.ini", input.ConsumeRandomLengthString(kMaxText));
    for (const char* stem : kFileStems) {
        if (input.ConsumeBool())
            fuzz::WriteBytes(folder / (std::string(stem) + ".Json"), input.ConsumeRandomLengthString(kMaxText));
    }

    ProfileList list;
    list.SetDeviceKind(input.ConsumeIntegralInRange(0, 9));
    list.SetFolders(folder, factory);
    list.SetSelectionListener([&list](int position) { Require(position == list.GetSelectedIndex()); });
    list.LoadProfileList();
    CheckState(list, folder / "ProfileList.ini", true);
    for (int i = 0; i < kMaxOperations && input.remaining_bytes() > 0; ++i) {
        const bool fileIsOurs = RunOperation(list, input, folder);
        CheckState(list, folder / "ProfileList.ini", fileIsOurs);
    }
    return 0;
}
