/*
 * Scans the document's tokens for header file names and links those that exist, each resolved
 * against the directory of the document itself. A URI that gives no file path has no such
 * directory, so it gets an empty array.
 */
#include "server/features.h"
#include "server/uri.h"

#include <filesystem>

namespace fsm2cpp {

Json documentLinks(const Request& request) {
    Json links = Json::array();
    std::optional<std::string> path = pathOfFileUri(request.uri);
    if (!path)
        return links;
    std::filesystem::path directory = std::filesystem::path(*path).parent_path();
    const DocumentIndex& index = request.snapshot.index();
    for (std::size_t number = 0; number < index.tokenCount(); ++number) {
        IndexedToken token = index.token(number);
        if (token.role != TokenRole::HEADER_FILE)
            continue;
        // An absolute name drops the directory, as the path operator does.
        std::filesystem::path file = directory / token.text;
        // With an error code the test cannot throw; a path that cannot be examined simply gets no
        // link.
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            continue;
        links.push_back({{"range", toJson(rangeOf(request.snapshot, token))},
                         {"target", fileUriOfPath(file.string())}});
    }
    return links;
}

} // namespace fsm2cpp
