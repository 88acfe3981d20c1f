#include "profiles/SafeFileStem.h"

#include <algorithm>
#include <string>

namespace t47 {

bool IsSafeFileStem(std::string_view stem)
{
    if (stem.empty() || stem == "." || stem == ".." || stem.size() > kMaxFileStemBytes)
        return false;
    // Control characters are legal in Linux names but only ever come from a damaged or forged file.
    return std::none_of(stem.begin(), stem.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
    });
}

std::filesystem::path FileInFolder(const std::filesystem::path& folder, std::string_view stem,
                                   std::string_view extension)
{
    if (!IsSafeFileStem(stem))
        return {};
    return folder / (std::string(stem) + std::string(extension));
}

} // namespace t47
