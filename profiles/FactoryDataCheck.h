#pragma once
// Validation of the shipped data folder: every factory file must parse and have the shape the program
// reads (factory profiles of the four kinds, the light-effect table, the language list, the four recoil
// files), with the factory key assignments and equaliser presets of the factory tables.

#include <filesystem>
#include <string>
#include <vector>

namespace t47 {

/// One problem per line, naming the file and the place; empty when the folder is sound.
std::vector<std::string> CheckFactoryData(const std::filesystem::path& folder);

} // namespace t47
