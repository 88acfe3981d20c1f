#pragma once
// The shipped light-effect table ("default_light.json"): per device profile index the effects in
// light-mode order (name, whether offered, firmware code) and the area names.

#include <filesystem>
#include <json/value.h>
#include <string>
#include <vector>

namespace t47 {

struct LightEffectName
{
    std::string name; ///< "LightName": a language key
    bool visible = false;
    int code = 0; ///< "value": the effect's code in the device firmware
    bool operator==(const LightEffectName&) const = default;
};

class DefaultLightTable
{
  public:
    /// Reads the table; a missing or unreadable file gives no effects for any device.
    static DefaultLightTable Load(const std::filesystem::path& path);
    static std::filesystem::path PathIn(const std::filesystem::path& defaultDataFolder);

    /// False when the table holds no list for the index (the device then has no effect names).
    bool HasEffects(int profileIndex) const;
    std::vector<LightEffectName> Effects(int profileIndex) const;
    std::vector<std::string> AreaNames(int profileIndex) const;

    /// Position of a firmware code in the device's effect list, or -1.
    int ModeOfCode(int profileIndex, int code) const;

  private:
    Json::Value document_;
};

} // namespace t47
