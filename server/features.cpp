#include "server/features.h"

#include "check/checker.h"
#include "server/names.h"
#include "server/uri.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace fsm2cpp {

namespace {

// The protocol's numbers for the kinds of symbol, completion item and diagnostic used here.
enum SymbolKind {
    FILE_SYMBOL = 1,
    MODULE = 2,
    CLASS = 5,
    PROPERTY = 7,
    INTERFACE = 11,
    STRING = 15
};
enum CompletionItemKind { CLASS_ITEM = 7, KEYWORD_ITEM = 14 };
enum DiagnosticSeverity { ERROR_SEVERITY = 1, WARNING_SEVERITY = 2 };

// States deeper than this in the outline are shown as children of their ancestor at this depth,
// so that a long chain of super states cannot exhaust the stack.
constexpr int deepestOutlineLevel = 64;

Json locationOf(const std::string& uri, const LineTable& lines, std::size_t begin,
                std::size_t end) {
    Json location = Json::object();
    location["uri"] = uri;
    location["range"] = toJson(lines.rangeOf(begin, end));
    return location;
}

// The name token at the position, when the position lies in the text.
const IndexedToken* nameAtPosition(Document& document, const ProtocolPosition& position) {
    if (!document.lines().contains(position))
        return nullptr;
    return document.index().nameAt(document.lines().offsetOf(position));
}

bool isRenameable(NameKind kind) {
    return kind == NameKind::STATE || kind == NameKind::EVENT || kind == NameKind::ACTION;
}

std::string codeSpan(std::string_view name) {
    return "`" + std::string(name) + "`";
}

std::string describeKind(const State& state) {
    std::string kind = isAbstract(state.kind) ? "super state" : "state";
    if (state.superState != nullptr)
        kind += ", sub state of " + codeSpan(state.superState->name->name());
    return kind;
}

// The state and its super states, nearest first; bounded, should the chain ever loop.
std::vector<const State*> chainOf(const State& state, std::size_t stateCount) {
    std::vector<const State*> chain;
    for (const State* at = &state; at != nullptr && chain.size() <= stateCount; at = at->superState)
        chain.push_back(at);
    return chain;
}

// A state's own transitions in the order written.
std::vector<const Transition*> transitionsOf(const State& state) {
    std::vector<const Transition*> written;
    for (const Transition* at = state.transitions; at != nullptr; at = at->next)
        written.push_back(at);
    std::reverse(written.begin(), written.end());
    return written;
}

std::string describeTransition(const Transition& transition) {
    std::string text =
        "`" + std::string(transition.event->name()) + "` → " + codeSpan(transition.target->name());
    std::string actions;
    for (const Action* action = transition.actions; action != nullptr; action = action->next)
        actions += (actions.empty() ? "" : ", ") + std::string(action->name->name());
    text += actions.empty() ? ", no action" : ", " + actions;
    return text;
}

std::string stateHover(const DocumentIndex& index, std::string_view name) {
    const State* state = index.model().findState(name);
    if (state == nullptr)
        return "state " + codeSpan(name) + ", never declared in a head";
    std::vector<const State*> chain = chainOf(*state, index.model().stateNames.size());
    std::string text = "**" + std::string(name) + "**: " + describeKind(*state);
    if (chain.size() > 2) {
        text += "\n\nsuper states: ";
        for (std::size_t i = 1; i < chain.size(); ++i)
            text += (i > 1 ? " → " : "") + codeSpan(chain[i]->name->name());
    }
    // For each event, the transition the generated class takes: the state's own, else that of
    // its nearest super state; the first written where one state has several.
    std::set<std::string_view> seen;
    std::string transitions;
    for (const State* owner : chain)
        for (const Transition* transition : transitionsOf(*owner)) {
            if (!seen.insert(transition->event->name()).second)
                continue;
            transitions += "\n- " + describeTransition(*transition);
            if (owner != state)
                transitions += " (from " + codeSpan(owner->name->name()) + ")";
        }
    text += transitions.empty() ? "\n\nno transitions: every event calls FSMError"
                                : "\n\non each event:" + transitions;
    return text;
}

std::string eventHover(const DocumentIndex& index, std::string_view name) {
    std::vector<const State*> handlers;
    forEachStateDepthFirst(index.model().topStates, [&](const State& state) {
        for (const Transition* at = state.transitions; at != nullptr; at = at->next)
            if (at->event->name() == name) {
                handlers.push_back(&state);
                return;
            }
    });
    std::sort(handlers.begin(), handlers.end(), [&](const State* a, const State* b) {
        return index.beginOf(*a) < index.beginOf(*b);
    });
    std::string text = "**" + std::string(name) + "**: event";
    if (handlers.empty())
        return text + ", handled by no state";
    text += ", handled by ";
    for (std::size_t i = 0; i < handlers.size(); ++i)
        text += (i > 0 ? ", " : "") + codeSpan(handlers[i]->name->name());
    return text;
}

Json headerSymbol(const HeaderItem& item, const LineTable& lines) {
    static constexpr const char* keywords[] = {"FSMName", "Context", "Initial", "Header",
                                               "Version"};
    static constexpr int kinds[] = {MODULE, CLASS, PROPERTY, FILE_SYMBOL, STRING};
    bool isVersion = item.kind == HeaderItem::VERSION;
    std::size_t begin = lines.beginOf(item.keywordPlace);
    std::size_t end = isVersion ? lines.endOf(item.keywordPlace) : lines.endOf(item.namePlace);
    const SourcePlace& selected = isVersion ? item.keywordPlace : item.namePlace;
    std::string name = item.text;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    if (name.empty())
        name = keywords[item.kind];
    return {{"name", name},
            {"detail", keywords[item.kind]},
            {"kind", kinds[item.kind]},
            {"range", toJson(lines.rangeOf(begin, end))},
            {"selectionRange", toJson(lines.rangeOf(selected))}};
}

// The states of one list, in the order written.
std::vector<const State*> inTextOrder(const DocumentIndex& index, const State* first) {
    std::vector<const State*> states;
    for (const State* at = first; at != nullptr; at = at->next)
        states.push_back(at);
    std::sort(states.begin(), states.end(), [&](const State* a, const State* b) {
        return index.beginOf(*a) < index.beginOf(*b);
    });
    return states;
}

Json stateSymbol(const DocumentIndex& index, const LineTable& lines, const State& state, int level);

Json stateSymbols(const DocumentIndex& index, const LineTable& lines, const State* first,
                  int level) {
    Json symbols = Json::array();
    if (level < deepestOutlineLevel) {
        for (const State* state : inTextOrder(index, first))
            symbols.push_back(stateSymbol(index, lines, *state, level));
        return symbols;
    }
    std::vector<const State*> all;
    forEachStateDepthFirst(first, [&](const State& state) { all.push_back(&state); });
    std::sort(all.begin(), all.end(), [&](const State* a, const State* b) {
        return index.beginOf(*a) < index.beginOf(*b);
    });
    for (const State* state : all) {
        Json symbol = stateSymbol(index, lines, *state, level);
        symbol.erase("children");
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}

Json stateSymbol(const DocumentIndex& index, const LineTable& lines, const State& state,
                 int level) {
    std::string detail = describeKind(state);
    for (char& c : detail)
        if (c == '`')
            c = '\'';
    Json symbol = Json::object();
    symbol["name"] = state.name->name();
    symbol["detail"] = std::move(detail);
    symbol["kind"] = isAbstract(state.kind) ? INTERFACE : CLASS;
    symbol["range"] = toJson(lines.rangeOf(index.blockBeginOf(state), index.blockEndOf(state)));
    symbol["selectionRange"] = toJson(lines.rangeOf(index.beginOf(state), index.endOf(state)));
    if (state.subStates != nullptr && level < deepestOutlineLevel)
        symbol["children"] = stateSymbols(index, lines, state.subStates, level + 1);
    return symbol;
}

Json completionItems(const std::vector<std::string>& labels, int kind) {
    Json items = Json::array();
    for (const std::string& label : labels) {
        Json item = Json::object();
        item["label"] = label;
        item["kind"] = kind;
        items.push_back(std::move(item));
    }
    return items;
}

// The declared states, abstract ones only when asked, in the order of their heads.
std::vector<std::string> stateNames(const DocumentIndex& index, bool abstractOnly) {
    std::vector<const State*> states;
    forEachStateDepthFirst(index.model().topStates, [&](const State& state) {
        if (!abstractOnly || isAbstract(state.kind))
            states.push_back(&state);
    });
    std::sort(states.begin(), states.end(), [&](const State* a, const State* b) {
        return index.beginOf(*a) < index.beginOf(*b);
    });
    std::vector<std::string> names;
    for (const State* state : states)
        names.emplace_back(state->name->name());
    return names;
}

} // namespace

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

Json diagnosticsOf(const Document& document, const std::string& uri) {
    CheckResult result = checkText(document.text(), CheckOptions{});
    const LineTable& lines = document.lines();
    Json diagnostics = Json::array();
    for (const Finding& finding : result.findings) {
        Json diagnostic = Json::object();
        diagnostic["range"] = toJson(lines.rangeOf(finding.place));
        diagnostic["severity"] =
            finding.severity == Severity::ERROR ? ERROR_SEVERITY : WARNING_SEVERITY;
        diagnostic["code"] = finding.code;
        diagnostic["source"] = "fsmcheck";
        diagnostic["message"] = finding.message;
        if (!finding.notes.empty()) {
            Json related = Json::array();
            for (const FindingNote& note : finding.notes) {
                Json information = Json::object();
                information["location"] =
                    locationOf(uri, lines, lines.beginOf(note.place), lines.endOf(note.place));
                information["message"] = note.message;
                related.push_back(std::move(information));
            }
            diagnostic["relatedInformation"] = std::move(related);
        }
        diagnostics.push_back(std::move(diagnostic));
    }
    return diagnostics;
}

Json documentSymbols(Document& document) {
    const DocumentIndex& index = document.index();
    const LineTable& lines = document.lines();
    Json symbols = Json::array();
    for (const HeaderItem& item : index.model().headerItems)
        symbols.push_back(headerSymbol(item, lines));
    for (Json& state : stateSymbols(index, lines, index.model().topStates, 0))
        symbols.push_back(std::move(state));
    return symbols;
}

Json definition(Document& document, const std::string& uri, const ProtocolPosition& position) {
    const IndexedToken* token = nameAtPosition(document, position);
    if (token == nullptr || nameKindOf(token->role) != NameKind::STATE)
        return nullptr;
    const DocumentIndex& index = document.index();
    const State* state = index.model().findState(token->text);
    if (state == nullptr)
        return nullptr;
    return locationOf(uri, document.lines(), index.beginOf(*state), index.endOf(*state));
}

Json references(Document& document, const std::string& uri, const ProtocolPosition& position,
                bool includeDeclaration) {
    Json locations = Json::array();
    const IndexedToken* token = nameAtPosition(document, position);
    if (token == nullptr || !isRenameable(nameKindOf(token->role)))
        return locations;
    const DocumentIndex& index = document.index();
    NameKind kind = nameKindOf(token->role);
    const State* state = kind == NameKind::STATE ? index.model().findState(token->text) : nullptr;
    for (const IndexedToken* mention : index.mentionsOf(kind, token->text)) {
        if (!includeDeclaration && state != nullptr && mention->begin == index.beginOf(*state))
            continue;
        locations.push_back(locationOf(uri, document.lines(), mention->begin, mention->end));
    }
    return locations;
}

Json prepareRename(Document& document, const ProtocolPosition& position) {
    const IndexedToken* token = nameAtPosition(document, position);
    if (token == nullptr || !isRenameable(nameKindOf(token->role)))
        return nullptr;
    return {{"range", toJson(document.lines().rangeOf(token->begin, token->end))},
            {"placeholder", std::string(token->text)}};
}

RenameResult rename(Document& document, const std::string& uri, const ProtocolPosition& position,
                    const std::string& newName) {
    RenameResult result;
    const IndexedToken* token = nameAtPosition(document, position);
    if (token == nullptr || !isRenameable(nameKindOf(token->role)))
        return result;
    const DocumentIndex& index = document.index();
    if (!index.complete()) {
        result.error = "the description does not parse past line " +
                       std::to_string(index.stopLine()) + ", so not every mention is known";
        return result;
    }
    result.error = whyNotAName(newName);
    if (!result.error.empty())
        return result;
    NameKind kind = nameKindOf(token->role);
    static constexpr const char* kindNames[] = {"", "state", "event", "action", ""};
    if (newName != token->text && !index.mentionsOf(kind, newName).empty()) {
        result.error =
            "there is already a " + std::string(kindNames[int(kind)]) + " named '" + newName + "'";
        return result;
    }
    Json edits = Json::array();
    for (const IndexedToken* mention : index.mentionsOf(kind, token->text)) {
        Json edit = Json::object();
        edit["range"] = toJson(document.lines().rangeOf(mention->begin, mention->end));
        edit["newText"] = newName;
        edits.push_back(std::move(edit));
    }
    result.edit = Json::object();
    result.edit["changes"][uri] = std::move(edits);
    return result;
}

Json hover(Document& document, const ProtocolPosition& position) {
    const IndexedToken* token = nameAtPosition(document, position);
    if (token == nullptr)
        return nullptr;
    NameKind kind = nameKindOf(token->role);
    std::string text;
    if (kind == NameKind::STATE)
        text = stateHover(document.index(), token->text);
    else if (kind == NameKind::EVENT)
        text = eventHover(document.index(), token->text);
    else
        return nullptr;
    return {{"contents", {{"kind", "markdown"}, {"value", text}}},
            {"range", toJson(document.lines().rangeOf(token->begin, token->end))}};
}

Json completion(Document& document, const ProtocolPosition& position) {
    if (!document.lines().contains(position))
        return Json::array();
    const DocumentIndex& index = document.index();
    std::size_t offset = document.lines().offsetOf(position);
    // The word being typed, if any, is replaced by the item: the context is the token before it.
    const IndexedToken* word = index.nameAt(offset);
    const IndexedToken* before = index.tokenBefore(word != nullptr ? word->begin : offset);
    int previous = before != nullptr ? before->code : 0;
    // Past a syntax error the parser took no token, so nothing tells what may stand there.
    bool known = index.complete() || offset <= index.stopOffset();
    if (offset <= index.headerEnd()) {
        if (previous == INITIAL_KW)
            return completionItems(stateNames(index, false), CLASS_ITEM);
        if (previous == FSMNAME_KW || previous == CONTEXT_KW || previous == HEADER_KW)
            return Json::array();
        return completionItems({"FSMName", "Context", "Initial", "Header", "Version"},
                               KEYWORD_ITEM);
    }
    if (!known)
        return Json::array();
    if (previous == ':')
        return completionItems(stateNames(index, true), CLASS_ITEM);
    if (before != nullptr && before->role == TokenRole::EVENT)
        return completionItems(stateNames(index, false), CLASS_ITEM);
    return Json::array();
}

Json documentLinks(Document& document, const std::string& uri) {
    Json links = Json::array();
    std::optional<std::string> path = pathOfFileUri(uri);
    if (!path)
        return links;
    std::filesystem::path directory = std::filesystem::path(*path).parent_path();
    const DocumentIndex& index = document.index();
    for (const IndexedToken& token : index.tokens()) {
        if (token.role != TokenRole::HEADER_FILE)
            continue;
        std::filesystem::path file = directory / token.text;
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            continue;
        links.push_back({{"range", toJson(document.lines().rangeOf(token.begin, token.end))},
                         {"target", fileUriOfPath(file.string())}});
    }
    return links;
}

} // namespace fsm2cpp
