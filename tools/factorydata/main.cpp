// Writes the factory data files into a folder (normally data/DefaultData).
#include "profiles/JsonFileIO.h"
#include "tools/factorydata/FactoryDocuments.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv)
{
    // "--help" is a question, never the name of a folder to write into.
    const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    if (help || argc != 2) {
        std::fprintf(help ? stdout : stderr, "usage: %s <output folder>\n", argv[0]);
        return help ? 0 : 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    int failures = 0;
    for (const auto& [name, document] : t47::factory::AllFactoryFiles()) {
        if (!t47::writejsonFile(folder / name, document)) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
