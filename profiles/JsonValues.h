#pragma once
// Tolerant reads of JSON values: a member of the wrong type reads as 0, false or an empty text instead of
// throwing, and numbers keep only the low bits the record holds.

#include <json/value.h>

#include <cstdint>
#include <string>

namespace t47 {

/// Integer value: integers as they are, reals truncated (and clamped), booleans 0/1, anything else 0.
std::int64_t JsonInteger(const Json::Value& value);

/// The low bits of the integer value that fit T (8, 16 or 32 bits).
template <typename T> T JsonLowBits(const Json::Value& value)
{
    return static_cast<T>(static_cast<std::uint64_t>(JsonInteger(value)));
}

/// Flags stored as integers are read as booleans: non-zero is true.
inline std::uint8_t JsonFlag(const Json::Value& value)
{
    return JsonInteger(value) != 0 ? 1 : 0;
}

/// The text of a string value, else empty.
std::string JsonText(const Json::Value& value);

/// Member of an object, or a null value when the value is no object or lacks the member. Never adds it.
const Json::Value& JsonMember(const Json::Value& object, const char* key);

/// Element of an array, or a null value when out of range or not an array.
const Json::Value& JsonElement(const Json::Value& array, int index);

/// The member as an object to write into: created or replaced when it is missing or of another type.
Json::Value& JsonObjectMember(Json::Value& object, const char* key);

/// The member as an array to write into: created or replaced when it is missing or of another type.
Json::Value& JsonArrayMember(Json::Value& object, const char* key);

/// Element index of an array as an object to write into; the array grows with null elements as needed.
Json::Value& JsonObjectElement(Json::Value& array, int index);

/// Element index of an array as an array to write into; the array grows with null elements as needed.
Json::Value& JsonArrayElement(Json::Value& array, int index);

} // namespace t47
