#pragma once
// The keyboard's profile document: the basic sections plus the keyboard options ("SystemStages") and
// the custom per-key light colours ("CustomLightMode").

#include "profiles/CBasicProfiledata.h"

namespace t47 {

class CKeyboardProfiledata : public CBasicProfiledata
{
  public:
    KeyboardSystemSettings ReadKeyboardSystem();
    void WriteKeyboardSystem(const KeyboardSystemSettings& settings);

    /// The colours of keys 0 to count-1 in the group. Missing groups or keys read as zero colours and are
    /// written into the document as such.
    std::vector<LightColor> ReadCustomLightColors(int group, int count);
    void WriteCustomLightColors(const std::vector<LightColor>& colors, int group);
    int ReadCustomLightGroupIndex();
    void WriteCustomLightGroupIndex(int group);

  private:
    KeyboardSystemSettings settings_;
    std::vector<LightColor> customColors_;
    int customGroup_ = 0;
};

} // namespace t47
