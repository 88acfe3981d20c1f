// The update server's answer is whatever arrives over the network: the parser takes any bytes,
// and every catalogue row evaluates a parsed answer without crashing.

#include "update/UpdateAnswer.h"
#include "update/UpdateCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace t47;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::optional<UpdateAnswer> answer = ParseUpdateAnswer(body);
    if (!answer)
        return 0;
    static const std::vector<UpdateCatalogueRow> rows = UpdateCatalogue();
    for (const UpdateCatalogueRow& row : rows) {
        AvailableVersion(row, *answer);
        EvaluateAnswer(row, *answer);
        FirstPassInfo(row);
    }
    return 0;
}
