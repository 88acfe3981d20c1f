#pragma once
// The mouse's profile document: the basic sections plus DPI stages, the mouse options ("SystemStages"
// and "ReportStages") and the correction entries ("CorrectInfo", read only).

#include "profiles/CBasicProfiledata.h"

namespace t47 {

class CMouseProfiledata : public CBasicProfiledata
{
  public:
    /// The profile's stages, which replace the cache. A missing section returns the cache unchanged.
    std::vector<DpiStage> ReadDpiStages();
    void WriteDpiStages(const std::vector<DpiStage>& stages);
    int GetActiveDpiStage() const { return activeStage_; }
    void WriteActiveDpiStage(int stage);

    MouseSystemSettings ReadMouseSystem();
    void WriteMouseSystem(const MouseSystemSettings& settings);

    std::vector<CorrectEntry> ReadCorrectInfo();

  private:
    std::vector<DpiStage> stages_;
    int activeStage_ = 0;
    MouseSystemSettings settings_;
    std::vector<CorrectEntry> correctEntries_;
};

} // namespace t47
