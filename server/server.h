// The protocol layer: the life cycle of a session, the open documents and the dispatch of each
// request and notification to its feature. Messages come in as bodies and go out through send.
#pragma once

#include "language/input.h"
#include "server/features.h"

#include <functional>
#include <optional>
#include <string>

namespace fsm2cpp {

class LanguageServer {
  public:
    // Sends one message body; false when it could not be written.
    using Send = std::function<bool(const std::string& body)>;

    LanguageServer(Send send, std::string version) : send_(std::move(send)), version_(version) {}

    void receive(const std::string& body);
    // A header block that could not be read: answered as a parse error.
    void receiveMalformedHeader(const std::string& problem);

    // After the exit notification, or once a message could not be sent: the session is over.
    bool finished() const { return finished_; }
    // 0 after shutdown and exit, 1 otherwise.
    int exitStatus() const { return shutdownRequested_ && exitReceived_ ? 0 : 1; }

  private:
    // A request's result: a value, or JSON text for one too large to build as a value first.
    struct Answer;

    Answer handleRequest(const std::string& method, const Json& params);
    // A notification's texts are moved out of its parameters.
    void handleNotification(const std::string& method, Json& params);
    Json initialize(const Json& params);
    void didOpen(Json& params);
    void didChange(Json& params);
    void didClose(const Json& params);
    void publishDiagnostics(const std::string& uri, const Snapshot& snapshot,
                            const std::optional<long long>& version);

    void sendResult(const Json& id, Answer answer);
    void sendError(const Json& id, int code, const std::string& message);
    void send(const Json& message);

    Send send_;
    std::string version_;
    PositionEncoding encoding_ = PositionEncoding::UTF16;
    bool initialized_ = false;
    bool shutdownRequested_ = false;
    bool exitReceived_ = false;
    bool finished_ = false;
    OpenDocuments documents_;
};

// Reads messages from the raw reads and answers them through send until the exit notification
// or the end of the input; returns the exit status.
int runLanguageServer(RawRead read, const LanguageServer::Send& send, const std::string& version);

} // namespace fsm2cpp
