// The protocol's vocabulary as the features use it: JSON values, positions and ranges in the
// document's encoding, the error codes, and readers of a request's parameters that refuse a
// malformed one with an error answer. Only the JSON library's declarations come with it: the
// files that build or read JSON include the library itself.
#pragma once

#include "source/line_table.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace fsm2cpp {

using Json = nlohmann::json;

// The error codes of JSON-RPC and of the protocol.
enum ErrorCode {
    PARSE_ERROR = -32700,
    INVALID_REQUEST = -32600,
    METHOD_NOT_FOUND = -32601,
    INVALID_PARAMS = -32602,
    SERVER_NOT_INITIALIZED = -32002,
    REQUEST_FAILED = -32803,
};

// A request answered with an error instead of a result.
struct RequestError {
    int code;
    std::string message;
};

Json toJson(const ProtocolPosition& position);
Json toJson(const ProtocolRange& range);

// The member, or a RequestError (INVALID_PARAMS) when it is missing or of another type.
const Json& member(const Json& object, const char* name);
std::string stringMember(const Json& object, const char* name);
// The string member moved out of the object, for a text too long to copy.
std::string takeStringMember(Json& object, const char* name);
// A count from 0, clamped to INT_MAX.
int countMember(const Json& object, const char* name);

ProtocolPosition positionOf(const Json& position);
ProtocolRange rangeOf(const Json& range);
// params.textDocument.uri
std::string uriOf(const Json& params);
// textDocument.version, when it is an integer.
std::optional<long long> versionOf(const Json& textDocument);

// A Location in the document.
Json locationOf(const std::string& uri, const ProtocolRange& range);

} // namespace fsm2cpp
