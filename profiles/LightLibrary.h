#pragma once
// The custom light library ("zelta_light.config") and its custom effect files (".light"). Both are made
// by outside tools; the program only reads them.

#include "profiles/ProfileRecords.h"

#include <json/value.h>

#include <filesystem>
#include <string>
#include <vector>

namespace t47 {

struct CustomLightName
{
    std::string name; ///< "LightName"
    std::string guid; ///< path of the effect's step file without ".light"
};

class LightLibrary
{
  public:
    /// Reads the library; a missing or unreadable file gives an empty library.
    static LightLibrary Load(const std::filesystem::path& path);
    /// The device's light library: DeviceFolder + "zelta_light.config".
    static std::filesystem::path PathIn(const std::filesystem::path& deviceFolder);

    /// The custom effects of devices with this profile index.
    std::vector<CustomLightName> Effects(int profileIndex) const;

    /// "Guid" of library["LightInfo"][profileIndex][position]; empty when there is none.
    static std::string EffectGuid(const Json::Value& library, int profileIndex, int position);

  private:
    Json::Value document_;
};

/// Guid + ".light"; a relative Guid is taken relative to the folder of the light library.
std::filesystem::path LightEffectFilePath(const std::string& guid, const std::filesystem::path& libraryPath);

/// The steps of "LEDEffectList"; empty when the file cannot be read.
std::vector<LedEffectStep> ReadLightEffectFile(const std::filesystem::path& path);

} // namespace t47
