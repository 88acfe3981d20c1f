// Checks a data folder (normally data/DefaultData) and prints one line per problem; exit status 1 when
// any is found.
#include "profiles/FactoryDataCheck.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // "--help" is a question, never the name of a folder to check.
    const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    if (help || argc != 2) {
        std::fprintf(help ? stdout : stderr, "usage: %s <data folder>\n", argv[0]);
        return help ? 0 : 2;
    }
    const auto problems = t47::CheckFactoryData(argv[1]);
    for (const auto& problem : problems) {
        std::printf("%s\n", problem.c_str());
    }
    if (problems.empty()) {
        std::printf("%s: all factory data files are sound\n", argv[1]);
    }
    return problems.empty() ? 0 : 1;
}
