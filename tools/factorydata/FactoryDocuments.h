#pragma once
// The factory data documents, built from the factory tables and the factory defaults below.

#include <json/value.h>

#include <string>
#include <utility>
#include <vector>

namespace t47::factory {

Json::Value KeyboardProfile();
Json::Value MouseProfile();
Json::Value MousePadProfile();
Json::Value HeadsetProfile();
Json::Value DefaultLightDocument();
Json::Value LanguageDocument();
/// The factory recoil file of weapon 0 to 3.
Json::Value RecoilDocument(int weapon);

/// Every factory file: its name in DefaultData and its document.
std::vector<std::pair<std::string, Json::Value>> AllFactoryFiles();

} // namespace t47::factory
