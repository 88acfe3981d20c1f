/*
 * Gives each test a fresh, uniquely named folder under the system temp directory and removes it
 * with everything in it on destruction. Copying is deleted, so only one object ever removes a
 * folder. The free helpers read or write a whole file in binary and count a folder's entries.
 */
#pragma once
// A temporary folder for one test, removed with everything in it afterwards, and small file helpers.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace t47::test {

class TestFolder
{
  public:
    TestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "t47-profiles-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, which is why it gets the mutable data
        // of a local string.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TestFolder()
    {
        std::error_code error;
        // The error_code overload keeps remove_all from throwing inside a destructor.
        std::filesystem::remove_all(path_, error);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // The stream opens in truncating mode, so any earlier content is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened, the stream is in a failed state and an empty string is
    // returned.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Number of entries in a folder.
inline int CountEntries(const std::filesystem::path& folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

} // namespace t47::test
