#pragma once
// The headset's profile document: the basic sections plus the headset settings ("SystemSetStages"), the
// equaliser presets ("EQHzValueInfo") and the user's custom equalisers.

#include "profiles/CBasicProfiledata.h"

#include <optional>
#include <string>

namespace t47 {

class CHs6533Profiledata : public CBasicProfiledata
{
  public:
    static constexpr int kBandCount = 10;
    static constexpr int kCustomEqType = 13; ///< the user's custom equaliser: no preset position

    /// Preset position of an equaliser type: 0 → 1; 1 to 12 → itself; 13 → none; anything else → 1.
    static std::optional<int> EqPresetPosition(int eqType);

    HeadsetSystemSettings ReadHeadsetSystem();
    void WriteHeadsetSystem(const HeadsetSystemSettings& settings);

    /// Ten band values of the type's preset (empty for type 13). Bands missing from the document read
    /// as 0 and are written into it as such.
    std::vector<int> ReadEqValues(int eqType);
    /// Writes the ten bands of the type's preset; nothing for type 13 or with fewer than ten values.
    void WriteEqValues(int eqType, const std::vector<int>& values);

    std::vector<std::string> ReadCustomEqNames();
    void WriteCustomEqNames(const std::vector<std::string>& names);
    /// As the presets, on "CustomEQHzValueInfo"[slot]; a negative slot reads empty and writes nothing.
    std::vector<int> ReadCustomEqValues(int slot);
    void WriteCustomEqValues(int slot, const std::vector<int>& values);

  private:
    std::vector<int> ReadBands(const char* sectionKey, int position);
    void WriteBands(const char* sectionKey, int position, const std::vector<int>& values);

    HeadsetSystemSettings settings_;
};

} // namespace t47
