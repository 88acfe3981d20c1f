#pragma once
// Reading and writing a record's fields through its key table (see ProfileKeys.h).

#include "profiles/JsonValues.h"
#include "profiles/ProfileKeys.h"

namespace t47 {

/// Fills the record's fields from the object's members: low bits kept, flags as booleans.
template <typename Record, typename Field, std::size_t N>
void ReadFields(const Json::Value& object, Record& record,
                const std::array<keys::FieldKey<Record, Field>, N>& table)
{
    for (const auto& entry : table) {
        const Json::Value& member = JsonMember(object, entry.key);
        record.*entry.field =
            entry.isFlag ? static_cast<Field>(JsonFlag(member)) : JsonLowBits<Field>(member);
    }
}

/// Writes every field of the table as an integer member of the object.
template <typename Record, typename Field, std::size_t N>
void WriteFields(Json::Value& object, const Record& record,
                 const std::array<keys::FieldKey<Record, Field>, N>& table)
{
    for (const auto& entry : table) {
        object[entry.key] = Json::Value(static_cast<Json::Int64>(record.*entry.field));
    }
}

} // namespace t47
