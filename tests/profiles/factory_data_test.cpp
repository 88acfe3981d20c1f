// The shipped factory data: its check, and the factory profiles read through the profile documents.
#include "TestFolder.h"

#include "profiles/CHs6533Profiledata.h"
#include "profiles/CKeyboardProfiledata.h"
#include "profiles/CMouseProfiledata.h"
#include "profiles/DefaultLightTable.h"
#include "profiles/FactoryDataCheck.h"
#include "profiles/FactoryTables.h"
#include "profiles/JsonFileIO.h"
#include "profiles/LanguageTable.h"
#include "profiles/RecoilFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace t47 {
namespace {

// Points at the data folder in the source tree, whose root the build passes in as T47_SOURCE_DIR.
const std::filesystem::path kShipped = std::filesystem::path(T47_SOURCE_DIR) / "data" / "DefaultData";

// Pins the encoded value at chosen indices of the factory key tables, so any reordering or edit of
// those entries fails here.
TEST(FactoryTables, CatalogueKeysKeepTheirPlaces)
{
    using factory::KeyboardFactoryKeys;
    EXPECT_EQ(KeyboardFactoryKeys[0].Encoded(), 0x200029);
    EXPECT_EQ(KeyboardFactoryKeys[16].Encoded(), 0xA01B00);
    EXPECT_EQ(KeyboardFactoryKeys[84].Encoded(), 0x200200);
    EXPECT_EQ(KeyboardFactoryKeys[110].Encoded(), 0xA00100);
    EXPECT_EQ(KeyboardFactoryKeys[124].Encoded(), 0xD0A205);
    EXPECT_EQ(KeyboardFactoryKeys[125].Encoded(), 0x208000);
    EXPECT_EQ(KeyboardFactoryKeys[126].Encoded(), 0x200000);
    EXPECT_EQ(KeyboardFactoryKeys[169].Encoded(), 0x200000);
    EXPECT_EQ(factory::MouseButtonFactoryKeys[9].Encoded(), 0x169001);
}

TEST(FactoryData, ShippedFolderIsSound)
{
    const auto problems = CheckFactoryData(kShipped);
    // Each problem becomes its own failure, so one run lists every fault in the folder.
    for (const auto& problem : problems) {
        ADD_FAILURE() << problem;
    }
}

TEST(FactoryData, ProfilesReadThroughTheDocuments)
{
    CKeyboardProfiledata keyboard;
    keyboard.LoadProfile(kShipped / "keyboard.Json");
    const auto keys = keyboard.ReadKeyList();
    // Indexing key 120 below relies on this exact size of 170, so the size check is an ASSERT and
    // stops the test if it fails.
    ASSERT_EQ(keys.size(), 170u);
    EXPECT_EQ(keys[120].current, (KeyAssignment{120, 0xD0, 0xA2, 0x01}));
    EXPECT_EQ(keys[120].defaults, keys[120].current);
    EXPECT_EQ(keyboard.ReadCustomLightColors(0, 170).size(), 170u);

    CMouseProfiledata mouse;
    mouse.LoadProfile(kShipped / "mouse.Json");
    EXPECT_EQ(mouse.ReadKeyList().size(), 10u);
    EXPECT_EQ(mouse.ReadDpiStages().size(), 5u);
    EXPECT_LT(mouse.GetActiveDpiStage(), 5);
    const auto corrections = mouse.ReadCorrectInfo();
    // Exactly one of the mouse's correction entries may be selected.
    EXPECT_EQ(
        std::count_if(corrections.begin(), corrections.end(), [](const auto& c) { return c.select != 0; }),
        1);

    CHs6533Profiledata headset;
    headset.LoadProfile(kShipped / "HD.Json");
    // EQ types are numbered 1 to 12, while the preset table starts at 0, hence the type - 1 index.
    for (int type = 1; type <= 12; ++type) {
        const auto& preset = factory::HeadsetEqPresets[static_cast<std::size_t>(type - 1)];
        EXPECT_EQ(headset.ReadEqValues(type), std::vector<int>(preset.begin(), preset.end()))
            << "type " << type;
    }
    EXPECT_EQ(headset.ReadHeadsetSystem().eqType, 5);

    const auto table = DefaultLightTable::Load(kShipped / "default_light.json");
    EXPECT_EQ(table.Effects(0).size(), 47u);
    // The keyboard's current light mode is used as an index into the 47 effects, and the effect it
    // picks must be marked visible.
    EXPECT_TRUE(table.Effects(0)[keyboard.ReadLightInfo().mode].visible);
    EXPECT_GE(LanguageTable::Load(kShipped / "Language.config").Entries().size(), 2u);
    // Every weapon's recoil file must load, and its tenth bullet must have a positive vertical
    // value.
    for (int weapon = 0; weapon < RecoilFile::kWeaponCount; ++weapon) {
        const auto recoil = RecoilFile::Load(RecoilFile::PathIn(kShipped, weapon));
        ASSERT_TRUE(recoil) << weapon;
        EXPECT_GT(recoil->Bullet(10).vertical, 0) << "weapon " << weapon << " compensates its recoil";
    }
}

// For each case, the whole shipped folder is copied into a fresh TestFolder and one JSON file is
// damaged. The check must then report at least one problem that names the damaged place. Each case
// gets its own folder, so damage never builds up across cases.
TEST(FactoryData, CheckFindsDamagedFiles)
{
    using Edit = std::function<void(Json::Value&)>;
    const struct
    {
        const char* file;
        Edit edit;
        // Matched as a substring of any problem, so this may be a full path such as
        // keyboard.Json.Device[0].KeyList or just a field name such as SelectItem.
        const char* expectedPlace;
    } cases[] = {
        {"keyboard.Json", [](Json::Value& d) { d["Device"][0]["KeyList"].resize(169); },
         "keyboard.Json.Device[0].KeyList"},
        {"keyboard.Json", [](Json::Value& d) { d["Device"][0]["KeyList"][17]["Assignment"] = 0x200004; },
         "KeyList[17].Assignment"},
        {"keyboard.Json", [](Json::Value& d) { d["Device"][0]["LightInfo"]["SelectItem"] = 22; },
         "SelectItem"},
        {"mouse.Json", [](Json::Value& d) { d["Device"][0]["DPIStages"]["StageDPIs"].resize(4); },
         "StageDPIs"},
        {"mouse.Json", [](Json::Value& d) { d["Device"] = Json::Value(Json::arrayValue); },
         "mouse.Json.Device"},
        {"HD.Json", [](Json::Value& d) { d["Device"][0]["EQHzValueInfo"][5][0]["value"] = 1; },
         "EQHzValueInfo[5][0].value"},
        {"MousePad.Json", [](Json::Value& d) { d = Json::Value(); }, "MousePad.Json"},
        {"default_light.json", [](Json::Value& d) { d["DefaultLightName"][1].resize(8); },
         "DefaultLightName[1]"},
        {"default_light.json", [](Json::Value& d) { d["DefaultLightName"][0][3]["visible"] = 1; }, "visible"},
        {"Language.config", [](Json::Value& d) { d["Language"][1]["Language_ID"] = 2052; }, "Language_ID"},
        {"ShootData_1.Shoot", [](Json::Value& d) { d["Events"][7]["Delay"] = 0; }, "Events[7].Delay"},
        {"ShootData_3.Shoot", [](Json::Value& d) { d["Events"][14]["Type"] = 1; }, "Events[14].Type"},
        {"ShootData_0.Shoot", [](Json::Value& d) { d["Events"].resize(179); }, "ShootData_0.Shoot.Events"},
    };
    for (const auto& c : cases) {
        test::TestFolder folder;
        for (const auto& entry : std::filesystem::directory_iterator(kShipped)) {
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename().string());
        }
        Json::Value document = readjsonFile(folder / c.file);
        c.edit(document);
        writejsonFile(folder / c.file, document);
        const auto problems = CheckFactoryData(folder.Path());
        // An ASSERT, so that problems.front() below is never reached on an empty list.
        ASSERT_FALSE(problems.empty()) << c.file << " " << c.expectedPlace;
        const bool named = std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            return p.find(c.expectedPlace) != std::string::npos;
        });
        EXPECT_TRUE(named) << c.expectedPlace << " not named; first problem: " << problems.front();
    }
}

} // namespace
} // namespace t47
