/*
 * Adds the mouse's DPI stages, option sections and correction entries to the basic profile
 * document. Reads replace per-section caches; WriteDpiStages and WriteMouseSystem go through
 * ObjectSectionForWrite, so they create sections the entry lacks. The report rate is kept in its
 * own section but travels inside MouseSystemSettings.
 */
#include "profiles/CMouseProfiledata.h"

#include "profiles/RecordJson.h"

namespace t47 {

namespace {

DpiStage ReadStage(const Json::Value& object)
{
    DpiStage stage;
    // A stage is filled from two key tables, its byte-sized and its word-sized fields;
    // WriteDpiStages writes the same two tables.
    ReadFields(object, stage, keys::kDpiStageByteKeys);
    ReadFields(object, stage, keys::kDpiStageWordKeys);
    return stage;
}

} // namespace

std::vector<DpiStage> CMouseProfiledata::ReadDpiStages()
{
    const Json::Value& section = SectionForRead(keys::kDPIStages);
    if (!section.isObject()) {
        return stages_;
    }
    // The active stage is updated even when the stage list then turns out not to be an array and
    // the cached stages are returned.
    activeStage_ = JsonLowBits<std::int32_t>(JsonMember(section, keys::kStageActive));
    const Json::Value& list = JsonMember(section, keys::kStageDPIs);
    if (!list.isArray()) {
        return stages_;
    }
    // The stages are this profile's own: a shorter profile read after a longer one must not
    // inherit the longer one's last stages (they would reach the device and the next save).
    std::vector<DpiStage> stages;
    stages.reserve(list.size());
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        stages.push_back(ReadStage(list[i]));
    }
    stages_ = std::move(stages);
    return stages_;
}

void CMouseProfiledata::WriteDpiStages(const std::vector<DpiStage>& stages)
{
    stages_ = stages;
    // Elements 0 to size-1 are overwritten; elements past the new list's end stay in the document.
    Json::Value& list = JsonArrayMember(ObjectSectionForWrite(keys::kDPIStages), keys::kStageDPIs);
    for (std::size_t i = 0; i < stages.size(); ++i) {
        Json::Value& element = JsonObjectElement(list, static_cast<int>(i));
        WriteFields(element, stages[i], keys::kDpiStageByteKeys);
        WriteFields(element, stages[i], keys::kDpiStageWordKeys);
    }
}

void CMouseProfiledata::WriteActiveDpiStage(int stage)
{
    activeStage_ = stage;
    ObjectSectionForWrite(keys::kDPIStages)[keys::kStageActive] = stage;
}

MouseSystemSettings CMouseProfiledata::ReadMouseSystem()
{
    const Json::Value& section = SectionForRead(keys::kSystemStages);
    MouseSystemSettings settings;
    if (section.isObject()) {
        ReadFields(section, settings, keys::kMouseSystemKeys);
        // The report rate is read only when the options section is an object; otherwise it keeps
        // its default.
        const Json::Value& report = SectionForRead(keys::kReportStages);
        settings.reportRate = JsonLowBits<std::uint16_t>(JsonMember(report, keys::kStageActive));
    }
    settings_ = settings;
    return settings_;
}

void CMouseProfiledata::WriteMouseSystem(const MouseSystemSettings& settings)
{
    settings_ = settings;
    WriteFields(ObjectSectionForWrite(keys::kSystemStages), settings, keys::kMouseSystemKeys);
    // Writing also creates the report section, whose active-stage member holds the rate.
    ObjectSectionForWrite(keys::kReportStages)[keys::kStageActive] = settings.reportRate;
}

std::vector<CorrectEntry> CMouseProfiledata::ReadCorrectInfo()
{
    const Json::Value& section = SectionForRead(keys::kCorrectInfo);
    std::vector<CorrectEntry> entries;
    if (section.isArray()) {
        for (const Json::Value& element : section) {
            CorrectEntry entry;
            ReadFields(element, entry, keys::kCorrectKeys);
            entry.name = JsonText(JsonMember(element, keys::kCorrectName));
            entries.push_back(entry);
        }
    }
    correctEntries_ = entries;
    return correctEntries_;
}

} // namespace t47
