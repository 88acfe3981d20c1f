#pragma once
// Where tests find the shared real-world fixtures; tests that need them skip when absent.
#include <filesystem>

namespace t47::test {

inline std::filesystem::path SharedFixtures()
{
    return std::filesystem::path(T47_SHARED_DIR) / "fixtures";
}

inline bool HaveSharedFixtures()
{
    return std::filesystem::is_directory(SharedFixtures());
}

} // namespace t47::test
