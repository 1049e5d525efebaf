// The requests the server answers: for each method, its handler and the capability that
// announces it in the answer to initialize.
#pragma once

#include "server/features.h"

#include <string_view>

namespace fsm2cpp {

struct Feature {
    std::string_view method;
    // The handler of a request on a document, or of one on the workspace, or of one on a
    // document whose result comes as JSON text, too large to be built as a value first.
    Json (*handler)(const Request& request);
    Json (*workspaceHandler)(const Json& params, const OpenDocuments& documents);
    std::string (*textHandler)(const Request& request);
    // The member of the server's capabilities that announces the feature, and its value as
    // JSON text.
    std::string_view capability;
    std::string_view options;
    // What a request gets on a document that is not open: an empty list, or null.
    bool answersList;
};

// The feature of the method; none for a method the server does not answer.
const Feature* findFeature(std::string_view method);

// Every feature's capability, added to the capabilities.
void addFeatureCapabilities(Json& capabilities);

} // namespace fsm2cpp
