/*
 * Turns positions and ranges into JSON and reads request parameters back out of it. The readers
 * rest on member, which throws a RequestError for an absent member; stringMember and countMember
 * add a check of the type, and positionOf, rangeOf and uriOf are built from these, so the first
 * bad member ends the reading. versionOf is the exception: it reports an unusable version as no
 * value.
 */
#include "server/protocol.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>

namespace fsm2cpp {

// Built member by member: an initializer list copies every nested value, which costs more
// than the rest of a large answer together.
Json toJson(const ProtocolPosition& position) {
    Json json = Json::object();
    json["line"] = position.line;
    json["character"] = position.character;
    return json;
}

Json toJson(const ProtocolRange& range) {
    Json json = Json::object();
    json["start"] = toJson(range.start);
    json["end"] = toJson(range.end);
    return json;
}

const Json& member(const Json& object, const char* name) {
    // Anything but an object, such as an array or null, is reported as a missing member. The
    // reference returned leads into object and lasts only as long as that member does.
    if (!object.is_object() || !object.contains(name))
        throw RequestError{INVALID_PARAMS, std::string("missing '") + name + "'"};
    return object.at(name);
}

std::string stringMember(const Json& object, const char* name) {
    const Json& value = member(object, name);
    if (!value.is_string())
        throw RequestError{INVALID_PARAMS, std::string("'") + name + "' is not a string"};
    return value.get<std::string>();
}

std::string takeStringMember(Json& object, const char* name) {
    stringMember(object, name); // refuses a missing member or one of another type
    // get_ref needs a string, which the call above has ensured; the member stays in the object,
    // its text moved out.
    return std::move(object[name].get_ref<std::string&>());
}

int countMember(const Json& object, const char* name) {
    const Json& value = member(object, name);
    // Refuses -1 and the floating-point 2.0; 3000000000 passes and, with a 32-bit int, becomes
    // 2147483647 below.
    if (!value.is_number_integer() || value.get<long long>() < 0)
        throw RequestError{INVALID_PARAMS, std::string("'") + name + "' is not a count from 0"};
    if (value.is_number_unsigned() && value.get<unsigned long long>() > INT_MAX)
        return INT_MAX;
    return int(std::min<long long>(value.get<long long>(), INT_MAX));
}

ProtocolPosition positionOf(const Json& position) {
    return {countMember(position, "line"), countMember(position, "character")};
}

ProtocolRange rangeOf(const Json& range) {
    return {positionOf(member(range, "start")), positionOf(member(range, "end"))};
}

std::string uriOf(const Json& params) {
    return stringMember(member(params, "textDocument"), "uri");
}

std::optional<long long> versionOf(const Json& textDocument) {
    // contains must come before the lookup: on a const object, [] with an absent key is undefined.
    if (textDocument.is_object() && textDocument.contains("version") &&
        textDocument["version"].is_number_integer())
        return textDocument["version"].get<long long>();
    return std::nullopt;
}

Json locationOf(const std::string& uri, const ProtocolRange& range) {
    Json location = Json::object();
    location["uri"] = uri;
    location["range"] = toJson(range);
    return location;
}

} // namespace fsm2cpp
