// The language features, each a function of one document that gives the protocol's result as
// JSON. Positions come in and ranges go out in the document's position encoding.
#pragma once

#include "server/document.h"

#include <nlohmann/json.hpp>

#include <string>

namespace fsm2cpp {

using Json = nlohmann::json;

Json toJson(const ProtocolPosition& position);
Json toJson(const ProtocolRange& range);

// fsmcheck's findings as diagnostics, each note as related information in the same document.
Json diagnosticsOf(const Document& document, const std::string& uri);

// The header items, then the states as a tree in which super states hold their sub states.
Json documentSymbols(Document& document);

// The name in the first head of the state mentioned at the position; null elsewhere.
Json definition(Document& document, const std::string& uri, const ProtocolPosition& position);

// Every mention of the state, event or action at the position, the declaring head's only
// when includeDeclaration.
Json references(Document& document, const std::string& uri, const ProtocolPosition& position,
                bool includeDeclaration);

// The range and text of the name at the position when it can be renamed; null elsewhere.
Json prepareRename(Document& document, const ProtocolPosition& position);

struct RenameResult {
    Json edit;         // a WorkspaceEdit, or null when there is nothing to rename
    std::string error; // why the rename is refused; empty when it is not
};
RenameResult rename(Document& document, const std::string& uri, const ProtocolPosition& position,
                    const std::string& newName);

// A state's kind, super states and the transition taken on each event; an event's handlers.
Json hover(Document& document, const ProtocolPosition& position);

// State names where a next state, a super state or the initial state stands; the header
// keywords before the first "{".
Json completion(Document& document, const ProtocolPosition& position);

// Each Header name whose file exists beside the document, as a link to that file.
Json documentLinks(Document& document, const std::string& uri);

} // namespace fsm2cpp
