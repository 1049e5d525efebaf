// file: URIs, as clients name documents, and the paths they stand for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fsm2cpp {

// The path of a file: URI on this machine (an empty or "localhost" authority, percent escapes
// decoded); none for any other URI, or one whose path would hold a NUL byte.
std::optional<std::string> pathOfFileUri(std::string_view uri);

// The file: URI of an absolute path, with every byte outside the unreserved set and "/" escaped.
std::string fileUriOfPath(std::string_view path);

} // namespace fsm2cpp
