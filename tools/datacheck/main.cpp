// Checks a data folder (normally data/DefaultData) and prints one line per problem; exit status 1 when
// any is found.
#include "profiles/FactoryDataCheck.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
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
