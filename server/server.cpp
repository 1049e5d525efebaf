/*
 * Serves one client session over JSON-RPC. Each body that runLanguageServer reads is parsed and
 * checked in receive, then goes to handleRequest, whose Answer or thrown error becomes the reply,
 * or to handleNotification, which updates the open documents and publishes their diagnostics.
 * Flags shared by these methods keep the life cycle: before initialize, requests are refused and
 * notifications other than exit are dropped, after shutdown only exit still has an effect, and
 * finished_ ends the loop.
 */
#include "server/server.h"

#include "server/dispatch.h"
#include "server/messages.h"

#include <nlohmann/json.hpp>

namespace fsm2cpp {

// When text is set it is the whole result and value is ignored; otherwise value is sent, even when
// it is null.
struct LanguageServer::Answer {
    Json value;
    std::optional<std::string> text;
};

namespace {

// Far deeper than any message of the protocol nests.
constexpr int deepestNesting = 64;

// A missing or mistyped step on the way to the list counts as not offered, so odd parameters do
// not make initialize fail here.
bool offersUtf8(const Json& params) {
    if (!params.is_object())
        return false;
    const Json* at = &params;
    for (const char* key : {"capabilities", "general", "positionEncodings"}) {
        // The const operator[] below must not be given a missing key, so contains has to be asked
        // first. The type is tested at each step because the value just reached may be anything.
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

void LanguageServer::sendResult(const Json& id, Answer answer) {
    if (!answer.text) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(answer.value)}});
        return;
    }
    // The text is spliced in unparsed, so it must be one complete JSON value. With id 7 and text
    // [1,2] the body becomes {"jsonrpc":"2.0","id":7,"result":[1,2]}.
    std::string message = "{\"jsonrpc\":\"2.0\",\"id\":" + id.dump() + ",\"result\":";
    message.reserve(message.size() + answer.text->size() + 1);
    message.append(*answer.text).append("}");
    // This path goes round send, so it repeats both of its rules: nothing is written once the
    // session is over, and a failed write ends it.
    if (!finished_ && !send_(message))
        finished_ = true;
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
    // Tested before the other checks because the callback has dropped values by now: what is left
    // is not what the client sent, and a later check would name the wrong problem.
    if (tooDeep) {
        sendError(nullptr, INVALID_REQUEST,
                  "the message is nested deeper than " + std::to_string(deepestNesting));
        return;
    }
    // Parsing runs with exceptions turned off, so malformed text shows up as a discarded value.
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
    // An explicit null counts as an id that is present and is refused here, as is 1.5. The reply
    // carries a null id instead.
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
    // Moved, not copied, since the parameters may carry a whole document; they are not to be read
    // from message afterwards.
    Json params = message.contains("params") ? std::move(message["params"]) : Json(nullptr);
    // sendResult runs only after handleRequest has returned, so a request that throws gets an
    // error and no result.
    try {
        if (hasId)
            sendResult(id, handleRequest(method, params));
        else
            handleNotification(method, params);
    } catch (const RequestError& error) {
        // A notification has no id to answer to, so its failure is dropped without a reply, here
        // and below.
        if (hasId)
            sendError(id, error.code, error.message);
    } catch (const Json::exception& error) {
        if (hasId)
            sendError(id, INVALID_PARAMS, error.what());
    }
}

LanguageServer::Answer LanguageServer::handleRequest(const std::string& method,
                                                     const Json& params) {
    // This test comes first, so a repeated initialize gets the same error before and after
    // shutdown.
    if (method == "initialize") {
        if (initialized_)
            throw RequestError{INVALID_REQUEST, "initialize was already received"};
        return {initialize(params), std::nullopt};
    }
    if (!initialized_)
        throw RequestError{SERVER_NOT_INITIALIZED, "the first request must be initialize"};
    if (shutdownRequested_)
        throw RequestError{INVALID_REQUEST, "the server is shutting down"};
    if (method == "shutdown") {
        // Only noted here: the loop runs on until exit arrives, and exitStatus needs both for 0.
        shutdownRequested_ = true;
        return {nullptr, std::nullopt};
    }
    const Feature* feature = findFeature(method);
    if (feature == nullptr)
        throw RequestError{METHOD_NOT_FOUND, "unknown method '" + method + "'"};
    // Handled before uriOf, because a question about the whole workspace need not name a document.
    if (feature->workspaceHandler != nullptr)
        return {feature->workspaceHandler(params, documents_), std::nullopt};
    std::string uri = uriOf(params);
    auto found = documents_.find(uri);
    if (found == documents_.end()) // not open: nothing to say about it
        return {feature->answersList ? Json::array() : Json(nullptr), std::nullopt};
    // The snapshot is held for the request, whatever the handler does.
    std::shared_ptr<const Snapshot> snapshot = found->second->shared();
    Request request{params, uri, *snapshot, found->second->cache()};
    // The null only fills the place of value; sendResult passes over it because text is set.
    if (feature->textHandler != nullptr)
        return {nullptr, feature->textHandler(request)};
    return {feature->handler(request), std::nullopt};
}

void LanguageServer::handleNotification(const std::string& method, Json& params) {
    // Accepted in any state, even before initialize; without an earlier shutdown the exit status
    // is 1.
    if (method == "exit") {
        exitReceived_ = true;
        finished_ = true;
        return;
    }
    // didOpen relies on this: no document is made before initialize has settled encoding_.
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
    // UTF-16 is the protocol's default and serves a client that does not offer UTF-8. A document
    // gets the encoding when it is made, so the choice must stand for the whole session.
    encoding_ = offersUtf8(params) ? PositionEncoding::UTF8 : PositionEncoding::UTF16;
    // Change 2 is the protocol's incremental sync, which is why didChange has to read ranges.
    Json capabilities = {
        {"positionEncoding", encoding_ == PositionEncoding::UTF8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
    };
    addFeatureCapabilities(capabilities);
    return {{"capabilities", capabilities},
            {"serverInfo", {{"name", "fsm-language-server"}, {"version", version_}}}};
}

void LanguageServer::didOpen(Json& params) {
    member(params, "textDocument");
    // A mutable reference, so that the text can be moved out of the message.
    Json& textDocument = params["textDocument"];
    std::string uri = stringMember(textDocument, "uri");
    // Made before it is stored: a message without a text must leave no empty document behind.
    auto document = std::make_unique<Document>(takeStringMember(textDocument, "text"), encoding_);
    // Opening a uri that is already open replaces its document.
    Document& opened = *(documents_[uri] = std::move(document));
    publishDiagnostics(uri, opened.snapshot(), versionOf(textDocument));
}

void LanguageServer::didChange(Json& params) {
    std::string uri = uriOf(params);
    auto found = documents_.find(uri);
    if (found == documents_.end())
        return;
    const Json& changes = member(params, "contentChanges");
    if (!changes.is_array())
        return;
    // Every change is read before any is applied: a malformed one leaves the document as it was.
    std::vector<TextChange> read;
    for (const Json& change : changes) {
        TextChange next;
        // A change without a range is the protocol's way to replace the whole text.
        if (change.is_object() && change.contains("range"))
            next.range = rangeOf(change["range"]);
        next.text = stringMember(change, "text");
        read.push_back(std::move(next));
    }
    // The version before is let go of once the diagnostics of the new one are out.
    std::shared_ptr<const Snapshot> previous = found->second->change(std::move(read));
    publishDiagnostics(uri, found->second->snapshot(), versionOf(params["textDocument"]));
}

void LanguageServer::didClose(const Json& params) {
    std::string uri = uriOf(params);
    // The empty list clears what the client shows for the document. If the uri was not open,
    // nothing is erased and nothing is sent.
    if (documents_.erase(uri) > 0)
        send({{"jsonrpc", "2.0"},
              {"method", "textDocument/publishDiagnostics"},
              {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
}

void LanguageServer::publishDiagnostics(const std::string& uri, const Snapshot& snapshot,
                                        const std::optional<long long>& version) {
    Json params = Json::object();
    params["uri"] = uri;
    params["diagnostics"] = diagnosticsOf(snapshot, uri);
    // Tells the client which text the diagnostics belong to; left out when the notification gave
    // no version.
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
        // The input ended without exit, which counts as a failure even after shutdown. A malformed
        // header, in contrast, is answered and reading goes on.
        if (message.status == IncomingMessage::END)
            return 1;
        if (message.status == IncomingMessage::MALFORMED_HEADER)
            server.receiveMalformedHeader(message.problem);
        else
            server.receive(message.body);
    }
    // A failed write also leads here; exit was not received then, so the status is 1.
    return server.exitStatus();
}

} // namespace fsm2cpp
