/*
 * Converts between file: URIs and paths byte by byte, so a path need not be valid UTF-8. Encoding
 * escapes '%' itself, so an absolute path without NUL bytes survives the round trip unchanged.
 */
#include "server/uri.h"

namespace fsm2cpp {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

} // namespace

std::optional<std::string> pathOfFileUri(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.substr(0, scheme.size()) != scheme)
        return std::nullopt;
    uri.remove_prefix(scheme.size());
    std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    std::string_view authority = uri.substr(0, slash);
    if (!authority.empty() && authority != "localhost")
        return std::nullopt;
    std::string_view encoded = uri.substr(slash);
    std::string path;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        // Looks at the raw character, so a query or fragment is cut off but an escaped "%3F" stays
        // in the path as '?'.
        if (c == '?' || c == '#')
            break;
        if (c == '%' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 &&
            hexValue(encoded[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, 'A'. An incomplete or non-hex escape is kept literally.
            c = char(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            i += 2;
        }
        if (c == '\0')
            return std::nullopt;
        path.push_back(c);
    }
    return path;
}

std::string fileUriOfPath(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char c : path) {
        // Unsigned, as a negative char would index outside the digits below; a space, 0x20,
        // becomes "%20".
        auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            uri.push_back(c);
        } else {
            uri.push_back('%');
            uri.push_back(digits[byte >> 4]);
            uri.push_back(digits[byte & 15]);
        }
    }
    return uri;
}

} // namespace fsm2cpp
