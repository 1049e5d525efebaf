#include "server/server.h"

#include "server/messages.h"

#include <climits>
#include <thread>

namespace fsm2cpp {

namespace {

// The error codes of JSON-RPC and of the protocol.
enum ErrorCode {
    PARSE_ERROR = -32700,
    INVALID_REQUEST = -32600,
    METHOD_NOT_FOUND = -32601,
    INVALID_PARAMS = -32602,
    SERVER_NOT_INITIALIZED = -32002,
    REQUEST_FAILED = -32803,
};

// Far deeper than any message of the protocol nests.
constexpr int deepestNesting = 64;

// A request that is answered with an error instead of a result.
struct RequestError {
    int code;
    std::string message;
};

const Json& member(const Json& object, const char* name) {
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

int countMember(const Json& object, const char* name) {
    const Json& value = member(object, name);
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
    if (textDocument.is_object() && textDocument.contains("version") &&
        textDocument["version"].is_number_integer())
        return textDocument["version"].get<long long>();
    return std::nullopt;
}

bool offersUtf8(const Json& params) {
    if (!params.is_object())
        return false;
    const Json* at = &params;
    for (const char* key : {"capabilities", "general", "positionEncodings"}) {
        if (!at->is_object() || !at->contains(key))
            return false;
        at = &(*at)[key];
    }
    if (!at->is_array())
        return false;
    for (const Json& encoding : *at)
        if (encoding == "utf-8")
            return true;
    return false;
}

} // namespace

void LanguageServer::send(const Json& message) {
    if (finished_)
        return;
    // Texts of the document may hold bytes that are no UTF-8; they are sent replaced.
    if (!send_(message.dump(-1, ' ', false, Json::error_handler_t::replace)))
        finished_ = true;
}

void LanguageServer::sendResult(const Json& id, Json result) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void LanguageServer::sendError(const Json& id, int code, const std::string& message) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void LanguageServer::receiveMalformedHeader(const std::string& problem) {
    sendError(nullptr, PARSE_ERROR, "malformed message header: " + problem);
}

void LanguageServer::receive(const std::string& body) {
    // Parsing is iterative, but copying or comparing a value recurses into it: a message
    // nested deeper than any the protocol sends is refused before anything touches it.
    bool tooDeep = false;
    Json message = Json::parse(
        body,
        [&tooDeep](int depth, Json::parse_event_t, Json&) {
            if (depth > deepestNesting)
                tooDeep = true;
            return !tooDeep;
        },
        false);
    if (tooDeep) {
        sendError(nullptr, INVALID_REQUEST,
                  "the message is nested deeper than " + std::to_string(deepestNesting));
        return;
    }
    if (message.is_discarded()) {
        sendError(nullptr, PARSE_ERROR, "the message body is not JSON");
        return;
    }
    if (!message.is_object()) {
        sendError(nullptr, INVALID_REQUEST, "a message must be a JSON object");
        return;
    }
    bool hasId = message.contains("id");
    Json id = hasId ? message["id"] : Json(nullptr);
    if (hasId && !id.is_number_integer() && !id.is_string()) {
        sendError(nullptr, INVALID_REQUEST, "an id must be an integer or a string");
        return;
    }
    if (!message.contains("method")) {
        if (!hasId)
            sendError(nullptr, INVALID_REQUEST, "a message without a method");
        return; // a response to a request of ours; none is ever sent
    }
    if (!message["method"].is_string()) {
        sendError(id, INVALID_REQUEST, "a method must be a string");
        return;
    }
    std::string method = message["method"].get<std::string>();
    Json params = message.contains("params") ? std::move(message["params"]) : Json(nullptr);
    try {
        if (hasId)
            sendResult(id, handleRequest(method, params));
        else
            handleNotification(method, params);
    } catch (const RequestError& error) {
        if (hasId)
            sendError(id, error.code, error.message);
    } catch (const Json::exception& error) {
        if (hasId)
            sendError(id, INVALID_PARAMS, error.what());
    }
}

Json LanguageServer::handleRequest(const std::string& method, const Json& params) {
    if (method == "initialize") {
        if (initialized_)
            throw RequestError{INVALID_REQUEST, "initialize was already received"};
        return initialize(params);
    }
    if (!initialized_)
        throw RequestError{SERVER_NOT_INITIALIZED, "the first request must be initialize"};
    if (shutdownRequested_)
        throw RequestError{INVALID_REQUEST, "the server is shutting down"};
    if (method == "shutdown") {
        shutdownRequested_ = true;
        return nullptr;
    }

    bool givesList = method == "textDocument/documentSymbol" ||
                     method == "textDocument/references" || method == "textDocument/completion" ||
                     method == "textDocument/documentLink";
    bool givesOne = method == "textDocument/definition" || method == "textDocument/prepareRename" ||
                    method == "textDocument/rename" || method == "textDocument/hover";
    if (!givesList && !givesOne)
        throw RequestError{METHOD_NOT_FOUND, "unknown method '" + method + "'"};
    std::string uri = uriOf(params);
    auto found = documents_.find(uri);
    if (found == documents_.end()) // not open: nothing to say about it
        return givesList ? Json::array() : Json(nullptr);
    return documentRequest(method, *found->second, uri, params);
}

Json LanguageServer::documentRequest(const std::string& method, Document& document,
                                     const std::string& uri, const Json& params) {
    if (method == "textDocument/documentSymbol")
        return documentSymbols(document);
    if (method == "textDocument/documentLink")
        return documentLinks(document, uri);
    ProtocolPosition position = positionOf(member(params, "position"));
    if (method == "textDocument/definition")
        return definition(document, uri, position);
    if (method == "textDocument/references") {
        bool withDeclaration = true;
        if (params.contains("context") && params["context"].is_object() &&
            params["context"].contains("includeDeclaration"))
            withDeclaration = params["context"]["includeDeclaration"] == true;
        return references(document, uri, position, withDeclaration);
    }
    if (method == "textDocument/prepareRename")
        return prepareRename(document, position);
    if (method == "textDocument/rename") {
        RenameResult renamed = rename(document, uri, position, stringMember(params, "newName"));
        if (!renamed.error.empty())
            throw RequestError{REQUEST_FAILED, renamed.error};
        return renamed.edit;
    }
    if (method == "textDocument/hover")
        return hover(document, position);
    return completion(document, position);
}

void LanguageServer::handleNotification(const std::string& method, const Json& params) {
    if (method == "exit") {
        exitReceived_ = true;
        finished_ = true;
        return;
    }
    if (!initialized_ || shutdownRequested_)
        return;
    if (method == "textDocument/didOpen")
        didOpen(params);
    else if (method == "textDocument/didChange")
        didChange(params);
    else if (method == "textDocument/didClose")
        didClose(params);
    // Any other notification ($/cancelRequest, initialized, didSave, ...) needs nothing.
}

Json LanguageServer::initialize(const Json& params) {
    initialized_ = true;
    encoding_ = offersUtf8(params) ? PositionEncoding::UTF8 : PositionEncoding::UTF16;
    Json capabilities = {
        {"positionEncoding", encoding_ == PositionEncoding::UTF8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
        {"documentSymbolProvider", true},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"renameProvider", {{"prepareProvider", true}}},
        {"hoverProvider", true},
        {"completionProvider", {{"triggerCharacters", {":"}}}},
        {"documentLinkProvider", {{"resolveProvider", false}}},
    };
    return {{"capabilities", capabilities},
            {"serverInfo", {{"name", "fsm-language-server"}, {"version", version_}}}};
}

Document* LanguageServer::documentOf(const Json& params) {
    auto found = documents_.find(uriOf(params));
    return found == documents_.end() ? nullptr : found->second.get();
}

void LanguageServer::didOpen(const Json& params) {
    const Json& textDocument = member(params, "textDocument");
    std::string uri = stringMember(textDocument, "uri");
    // Made before it is stored: a message without a text must leave no empty document behind.
    auto document = std::make_unique<Document>(stringMember(textDocument, "text"), encoding_);
    Document& opened = *(documents_[uri] = std::move(document));
    publishDiagnostics(uri, opened, versionOf(textDocument));
}

void LanguageServer::didChange(const Json& params) {
    Document* document = documentOf(params);
    if (document == nullptr)
        return;
    const Json& changes = member(params, "contentChanges");
    if (!changes.is_array())
        return;
    for (const Json& change : changes) {
        if (change.is_object() && change.contains("range"))
            document->replaceRange(rangeOf(change["range"]), stringMember(change, "text"));
        else
            document->replaceText(stringMember(change, "text"));
    }
    publishDiagnostics(uriOf(params), *document, versionOf(params["textDocument"]));
}

void LanguageServer::didClose(const Json& params) {
    std::string uri = uriOf(params);
    if (documents_.erase(uri) > 0)
        send({{"jsonrpc", "2.0"},
              {"method", "textDocument/publishDiagnostics"},
              {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
}

// Joins a thread when the scope ends, however it ends.
class JoinedThread {
  public:
    template <typename Work> explicit JoinedThread(Work work) : thread_(std::move(work)) {}
    ~JoinedThread() { thread_.join(); }
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;

  private:
    std::thread thread_;
};

void LanguageServer::publishDiagnostics(const std::string& uri, Document& document,
                                        const std::optional<long long>& version) {
    // The index of names that the requests use is built on a second thread beside fsmcheck's
    // analysis: both only read the text, and the requests that follow a change find it ready.
    JoinedThread indexing([&document] { document.index(); });
    Json params = Json::object();
    params["uri"] = uri;
    params["diagnostics"] = diagnosticsOf(document, uri);
    if (version)
        params["version"] = *version;
    Json message = Json::object();
    message["jsonrpc"] = "2.0";
    message["method"] = "textDocument/publishDiagnostics";
    message["params"] = std::move(params);
    send(message);
}

int runLanguageServer(RawRead read, const LanguageServer::Send& send, const std::string& version) {
    MessageReader reader(std::move(read));
    LanguageServer server(send, version);
    while (!server.finished()) {
        IncomingMessage message = reader.next();
        if (message.status == IncomingMessage::END)
            return 1;
        if (message.status == IncomingMessage::MALFORMED_HEADER)
            server.receiveMalformedHeader(message.problem);
        else
            server.receive(message.body);
    }
    return server.exitStatus();
}

} // namespace fsm2cpp
