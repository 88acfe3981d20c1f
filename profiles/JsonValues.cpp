/*
 * Reads JSON values without throwing, and gets nested members to write into. The read helpers turn
 * a missing or wrongly typed value into 0, an empty string or one shared null value, so lookups
 * can be chained. The write helpers pass each level through Ensure, which builds any missing part
 * of an object or array path.
 */
#include "profiles/JsonValues.h"

#include <cmath>
#include <limits>

namespace t47 {

namespace {

// Gives the read helpers something to return by reference that outlives the call. The local static
// is built on first use.
const Json::Value& NullValue()
{
    static const Json::Value null;
    return null;
}

// Truncates toward zero, so 3.9 gives 3 and -3.9 gives -3. NaN gives 0.
std::int64_t TruncatedReal(double real)
{
    if (std::isnan(real)) {
        return 0;
    }
    constexpr double kLowest = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    constexpr double kHighest = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    if (real <= kLowest) {
        return std::numeric_limits<std::int64_t>::min();
    }
    // The maximum converts to the double 2^63, which is above any int64, so casting it would
    // overflow. The >= test clamps it instead.
    if (real >= kHighest) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(real);
}

// A value of another type is replaced by an empty value of the wanted type, and its old content is
// lost. For example, the number 5 becomes {} when an object is wanted.
Json::Value& Ensure(Json::Value& value, Json::ValueType type)
{
    if (value.type() != type) {
        value = Json::Value(type);
    }
    return value;
}

} // namespace

std::int64_t JsonInteger(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue:
        return value.asInt64();
    case Json::uintValue:
        // The 64 bits are kept as they are, so 2^64-1 reads as -1.
        return static_cast<std::int64_t>(value.asUInt64());
    case Json::realValue:
        return TruncatedReal(value.asDouble());
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    default:
        return 0;
    }
}

std::string JsonText(const Json::Value& value)
{
    return value.isString() ? value.asString() : std::string();
}

const Json::Value& JsonMember(const Json::Value& object, const char* key)
{
    if (!object.isObject()) {
        return NullValue();
    }
    // find never inserts the member, unlike operator[].
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    return member ? *member : NullValue();
}

const Json::Value& JsonElement(const Json::Value& array, int index)
{
    if (!array.isArray() || index < 0 || static_cast<Json::ArrayIndex>(index) >= array.size()) {
        return NullValue();
    }
    return array[static_cast<Json::ArrayIndex>(index)];
}

Json::Value& JsonObjectMember(Json::Value& object, const char* key)
{
    // operator[] adds a missing key as null, and the inner Ensure turns that null into an object.
    return Ensure(Ensure(object, Json::objectValue)[key], Json::objectValue);
}

Json::Value& JsonArrayMember(Json::Value& object, const char* key)
{
    return Ensure(Ensure(object, Json::objectValue)[key], Json::arrayValue);
}

Json::Value& JsonObjectElement(Json::Value& array, int index)
{
    return Ensure(Ensure(array, Json::arrayValue)[static_cast<Json::ArrayIndex>(index)], Json::objectValue);
}

Json::Value& JsonArrayElement(Json::Value& array, int index)
{
    return Ensure(Ensure(array, Json::arrayValue)[static_cast<Json::ArrayIndex>(index)], Json::arrayValue);
}

} // namespace t47
