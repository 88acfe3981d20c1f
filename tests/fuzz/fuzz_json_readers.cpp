// Every JSON file the program reads may have been edited, cut short or replaced by anyone: one
// input is put into each of the files in turn (profile documents of every kind, macro list,
// macro and recoil files, light table, light library and effect file, language list, update
// date) and each reader takes it and hands out its typed values without crashing. The editors'
// importers take it too: what they accept is copied byte for byte, what they refuse changes nothing.

#include "FuzzSupport.h"

#include "profiles/AtomicFile.h"
#include "profiles/CBasicProfiledata.h"
#include "profiles/CHs6533Profiledata.h"
#include "profiles/CKeyboardProfiledata.h"
#include "profiles/CMouseProfiledata.h"
#include "profiles/DefaultLightTable.h"
#include "profiles/JsonFileIO.h"
#include "profiles/LanguageTable.h"
#include "profiles/LightLibrary.h"
#include "profiles/MacroFile.h"
#include "profiles/MacroLibrary.h"
#include "profiles/RecoilFile.h"
#include "profiles/UpdateTimeFile.h"
#include "transport/MacroImage.h"

#include <string_view>

namespace {

using namespace t47;

constexpr int kProfileIndices = 5; // the four kinds and one beyond

void ReadBasicSections(CBasicProfiledata& document)
{
    document.ReadLightInfo();
    document.ReadAudioLightInfo();
    document.ReadLightList();
    document.ReadCustomEffect();
    document.ReadKeyList();
    document.Save();
}

void ReadProfileDocuments(const std::filesystem::path& folder, const std::filesystem::path& file)
{
    const auto library = folder / "zelta_light.config";
    {
        CKeyboardProfiledata keyboard;
        keyboard.SetProfilePath(file);
        keyboard.LoadLightLibrary(library);
        keyboard.LoadProfile(file);
        ReadBasicSections(keyboard);
        keyboard.ReadKeyboardSystem();
        keyboard.ReadCustomLightGroupIndex();
        keyboard.ReadCustomLightColors(keyboard.ReadCustomLightGroupIndex(), 126);
    }
    {
        CMouseProfiledata mouse;
        mouse.SetProfilePath(file);
        mouse.LoadProfile(file);
        ReadBasicSections(mouse);
        mouse.ReadDpiStages();
        mouse.ReadMouseSystem();
        mouse.ReadCorrectInfo();
    }
    {
        CHs6533Profiledata headset;
        headset.SetProfilePath(file);
        headset.LoadProfile(file);
        ReadBasicSections(headset);
        headset.ReadHeadsetSystem();
        for (int type = -1; type <= 14; ++type)
            headset.ReadEqValues(type);
        headset.ReadCustomEqNames();
        for (int slot = -1; slot < 4; ++slot)
            headset.ReadCustomEqValues(slot);
    }
}

void ReadSideFiles(const std::filesystem::path& folder, const std::filesystem::path& file)
{
    MacroLibrary macros = MacroLibrary::Load(file);
    for (const MacroInfo& macro : macros.Macros())
        (void)MacroLibrary::MacroFilePath(folder, macro.guid);
    macros.Rename(0, "renamed");
    macros.Remove(macros.Count() - 1);
    macros.Add("added");

    // A macro file's events as the editor shows them and as the device gets them.
    std::vector<MacroEvents> image{ReadMacroEvents(file)};
    for (const MacroEvent& event : image.front()) {
        const auto bytes = EncodeMacroEvent(event);
        if ((bytes[0] | bytes[1] << 8) != ParseMacroDelay(event.delay))
            std::abort();
    }
    BuildMacroImage(image);

    if (auto recoil = RecoilFile::Load(file)) {
        for (int bullet = -1; bullet <= RecoilFile::kBulletCount; ++bullet)
            recoil->Bullet(bullet);
        recoil->SetBullet(0, recoil->Bullet(1));
        recoil->Events();
    }

    const LightLibrary library = LightLibrary::Load(file);
    const Json::Value document = readjsonFile(file);
    for (int index = -1; index < kProfileIndices; ++index) {
        library.Effects(index);
        for (int position = -1; position < 4; ++position)
            LightLibrary::EffectGuid(document, index, position);
    }
    ReadLightEffectFile(file);

    const DefaultLightTable table = DefaultLightTable::Load(file);
    for (int index = -1; index < kProfileIndices; ++index) {
        table.HasEffects(index);
        table.Effects(index);
        table.AreaNames(index);
        table.ModeOfCode(index, 0);
    }

    const LanguageTable languages = LanguageTable::Load(file);
    languages.IndexOfId(0);
    ReadLastUpdateDate(file);
}

void ImportAsTheEditorsDo(const std::filesystem::path& folder, const std::filesystem::path& file,
                          std::string_view input)
{
    const auto weapon = folder / "weapon.shoot";
    const std::string before = "{\"Events\":[]}";
    fuzz::WriteBytes(weapon, before);
    const RecoilImport result = ImportRecoilFile(file, weapon);
    const std::string expected = result == RecoilImport::kImported ? std::string(input) : before;
    if (ReadFileBytes(weapon) != expected)
        std::abort();
    (void)IsMacroDocument(std::string(input));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto folder = fuzz::FreshFolder("json");
    const auto file = folder / "input.Json";
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The light library beside the profiles is the same input, so that custom effects are looked up.
    fuzz::WriteBytes(folder / "zelta_light.config", input);
    fuzz::WriteBytes(file, input);
    ReadSideFiles(folder, file);
    ImportAsTheEditorsDo(folder, file, input);
    ReadProfileDocuments(folder, file);
    return 0;
}
